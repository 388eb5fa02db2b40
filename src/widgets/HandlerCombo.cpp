#include "widgets/HandlerCombo.h"

#include <QSignalBlocker>

HandlerCombo::HandlerCombo(QWidget *parent) : QComboBox(parent) {}

void HandlerCombo::setHandlers(const QVector<employee::Handler> &handlers)
{
    const QSignalBlocker block(this);
    clear();
    for (const employee::Handler &h : handlers)
        addItem(h.name, h.code);
    setCurrentIndex(-1);
}

QString HandlerCombo::code() const { return currentIndex() >= 0 ? currentData().toString() : QString(); }

QString HandlerCombo::name() const { return currentIndex() >= 0 ? itemText(currentIndex()) : QString(); }

bool HandlerCombo::selectCode(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return false;
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).toString().trimmed().compare(c, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

int HandlerCombo::findHandler(const QString &name, const QString &preferredCode) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return -1;
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) != wanted)
            continue;
        if (found < 0)
            found = i;
        if (!preferredCode.isEmpty() && itemData(i).toString().compare(preferredCode, Qt::CaseInsensitive) == 0)
            return i;
    }
    return found;
}
