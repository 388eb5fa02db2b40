#include "goods/FrmGoods.h"
#include "goods/GoodsWindows.h"

void openGoodsList(QWidget *owner)
{
    FrmGoods list(FrmGoods::Mode::Maintain, owner);
    list.exec();
}

std::optional<GoodsPick> pickGoods(QWidget *owner)
{
    FrmGoods list(FrmGoods::Mode::Pick, owner);
    list.exec();
    return list.pick();
}
