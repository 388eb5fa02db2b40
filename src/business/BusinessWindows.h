#pragma once
#include <QString>

class QWidget;

// The partner ledger "业务办理", modal, owned by owner.
void openLedger(QWidget *owner);
// The settlement window for one partner; true when a settlement was saved.
bool openSettlement(QWidget *owner, const QString &corpCode, const QString &corpName);
