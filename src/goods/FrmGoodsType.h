#pragma once
// FrmGoodsType: the goods category list "商品类别设置".
#include "goods/GoodsLookupWindow.h"

class FrmGoodsType : public GoodsLookupWindow {
    Q_OBJECT
public:
    explicit FrmGoodsType(QWidget *parent = nullptr) : GoodsLookupWindow(GoodsLookup::Type, parent) {}
};
