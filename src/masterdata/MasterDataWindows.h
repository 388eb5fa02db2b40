#pragma once
#include <QString>
#include <optional>

class QWidget;

// Entry points of the partner and employee windows.

struct CorpPick {
    QString code; // FCorpCode
    QString name; // FCorpName
};

// The employee list "公司员工管理", modal, owned by owner.
void openEmployeeList(QWidget *owner);
// The partner list in maintain mode ("往来单位资料").
void openCorpList(QWidget *owner);
// The partner list in pick mode ("选择往来单位"); the chosen partner, or nothing.
std::optional<CorpPick> pickCorp(QWidget *owner);
