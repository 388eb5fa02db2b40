#pragma once
// FrmGoodsAddress: the place-of-origin list "商品产地设置".
#include "goods/GoodsLookupWindow.h"

class FrmGoodsAddress : public GoodsLookupWindow {
    Q_OBJECT
public:
    explicit FrmGoodsAddress(QWidget *parent = nullptr) : GoodsLookupWindow(GoodsLookup::Address, parent) {}
};
