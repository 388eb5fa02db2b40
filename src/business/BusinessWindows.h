#pragma once
#include <QString>

class QComboBox;
class QWidget;

// The partner ledger "业务办理", modal, owned by owner.
void openLedger(QWidget *owner);
// The settlement window for one partner; true when a settlement was saved.
bool openSettlement(QWidget *owner, const QString &corpCode, const QString &corpName);
// A stored receivable or payable document in its entry window, for browsing only
// (nothing can be saved there). False when no such document is stored.
bool openDocumentBrowse(QWidget *owner, const QString &number);
// The paired handler lists of the entry and settlement windows: the visible names and
// the hidden codes of the employee table, ordered by name and trimmed, entry i of both
// one employee; nothing is selected in either. Throws SqlError.
void fillHandlerLists(QComboBox *names, QComboBox *codes);
