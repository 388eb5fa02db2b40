#pragma once
#include "masterdata/services/EmployeeService.h"

#include <QComboBox>

// The chooser of a handler (an employee) in the partner, document and settlement
// entry windows: the names in the order given, each with its employee code as item
// data. Nothing is chosen after a fill.
class HandlerCombo : public QComboBox {
    Q_OBJECT
public:
    explicit HandlerCombo(QWidget *parent = nullptr);

    void setHandlers(const QVector<employee::Handler> &handlers);

    // Code and name of the chosen entry; empty when none is chosen.
    QString code() const;
    QString name() const;

    // Chooses the entry of an employee code (letter case and blanks ignored); false
    // and no change when none has it.
    bool selectCode(const QString &code);
    // The entry of a name: the one with preferredCode when its name matches, else the
    // first of that name; -1 when no entry has the name.
    int findHandler(const QString &name, const QString &preferredCode = QString()) const;
};
