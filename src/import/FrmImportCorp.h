#pragma once
// FrmImportCorp: the partner import "往来单位信息导入".
#include "import/ImportWindow.h"

class FrmImportCorp : public ImportWindow {
    Q_OBJECT
public:
    explicit FrmImportCorp(QWidget *parent = nullptr) : ImportWindow(ImportKind::Corp, parent) {}
};
