#include "masterdata/MasterDataWindows.h"

void openEmployeeList(QWidget *) {}
