#include "goods/GoodsWindows.h"

void openGoodsList(QWidget *) {}
std::optional<GoodsPick> pickGoods(QWidget *) { return std::nullopt; }
