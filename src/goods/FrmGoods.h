#pragma once
// FrmGoods: the goods list "商品资料设置", and the goods picker "选择商品资料".
#include "goods/services/GoodsService.h"
#include "widgets/ListWindow.h"

#include <optional>

class QComboBox;
class QLineEdit;

// The goods list "商品资料设置": the one place where goods are added, modified,
// deleted, printed, exported and imported. In pick mode ("选择商品资料") it is the
// goods picker: the chosen row is kept as the window's result and the window closes.
struct GoodsPick {
    QString code;    // FGoodsCode
    QString name;    // FGoodsName
    QString type;    // FGoodsType (category)
    QString address; // FGoodsAdd (place of origin)
    QString unit;    // FGoodsUnit
};

class FrmGoods : public ListWindow {
    Q_OBJECT
public:
    explicit FrmGoods(Mode mode, QWidget *owner = nullptr);

    // The goods chosen in pick mode; nothing until a pick closes the window.
    std::optional<GoodsPick> pick() const;
    // The nine list cells of a goods record; the two prices empty when zero, else "0.00".
    static QStringList rowCells(const GoodsRecord &g);
    // The column of Qrx_YsyfGoods that the filter text searches.
    const QString &filterColumn() const { return m_filterColumn; }

protected:
    QVector<QStringList> listRows() override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;

private:
    void conditionChosen(const QString &text);
    void runFilter();

    QComboBox *m_conditions;
    QLineEdit *m_filterText;
    QString m_filterColumn;
    // The cells of every goods record in the table's own order, as an emptied filter
    // shows them; read once and kept until the list is loaded again.
    std::optional<QVector<QStringList>> m_unfiltered;
};

// The goods list in maintain mode ("商品资料").
void openGoodsList(QWidget *owner);
// The goods list in pick mode; the chosen goods, or nothing when cancelled.
std::optional<GoodsPick> pickGoods(QWidget *owner);
