#include "business/BusinessWindows.h"

bool openSettlement(QWidget *, const QString &, const QString &) { return false; }
