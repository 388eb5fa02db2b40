#pragma once
// FrmImportGoods: the goods import "商品信息导入".
#include "import/ImportWindow.h"

class FrmImportGoods : public ImportWindow {
    Q_OBJECT
public:
    explicit FrmImportGoods(QWidget *parent = nullptr) : ImportWindow(ImportKind::Goods, parent) {}
};
