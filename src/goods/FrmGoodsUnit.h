#pragma once
// FrmGoodsUnit: the unit list "商品计量单位设置".
#include "goods/GoodsLookupWindow.h"

class FrmGoodsUnit : public GoodsLookupWindow {
    Q_OBJECT
public:
    explicit FrmGoodsUnit(QWidget *parent = nullptr) : GoodsLookupWindow(GoodsLookup::Unit, parent) {}
};
