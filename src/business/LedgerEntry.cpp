#include "business/BusinessWindows.h"
#include "business/FrmBusiness.h"

void openLedger(QWidget *owner)
{
    FrmBusiness w(owner);
    w.exec();
}
