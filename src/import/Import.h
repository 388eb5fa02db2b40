#pragma once
#include "import/services/ImportService.h"

class QWidget;

// Opens the import window of partners, employees or goods modally; true when rows
// were written while it was open.
bool runImport(QWidget *owner, ImportKind kind);
