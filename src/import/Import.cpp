#include "import/Import.h"

// The import window is not built yet.
bool runImport(QWidget *, ImportKind) { return false; }
