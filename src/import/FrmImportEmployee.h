#pragma once
// FrmImportEmployee: the employee import "公司员工信息导入".
#include "import/ImportWindow.h"

class FrmImportEmployee : public ImportWindow {
    Q_OBJECT
public:
    explicit FrmImportEmployee(QWidget *parent = nullptr) : ImportWindow(ImportKind::Employee, parent) {}
};
