#include "business/BusinessWindows.h"

void openLedger(QWidget *) {}
