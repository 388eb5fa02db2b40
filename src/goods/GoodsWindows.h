#pragma once
#include <QString>
#include <optional>

class QWidget;

struct GoodsPick {
    QString code;    // FGoodsCode
    QString name;    // FGoodsName
    QString type;    // FGoodsType (category)
    QString address; // FGoodsAdd (place of origin)
    QString unit;    // FGoodsUnit
};

// The goods list in maintain mode ("商品资料").
void openGoodsList(QWidget *owner);
// The goods list in pick mode; the chosen goods, or nothing when cancelled.
std::optional<GoodsPick> pickGoods(QWidget *owner);
