#include "import/Import.h"

#include "import/FrmImportCorp.h"
#include "import/FrmImportEmployee.h"
#include "import/FrmImportGoods.h"

#include <memory>

bool runImport(QWidget *owner, ImportKind kind)
{
    // Shown modally without an owner, as a fresh window each time; the list that
    // opened it reloads itself when this returns.
    std::unique_ptr<ImportWindow> window;
    switch (kind) {
    case ImportKind::Corp: window = std::make_unique<FrmImportCorp>(); break;
    case ImportKind::Employee: window = std::make_unique<FrmImportEmployee>(); break;
    case ImportKind::Goods: window = std::make_unique<FrmImportGoods>(); break;
    }
    window->setListWindow(owner);
    window->exec();
    return window->wroteRows();
}
