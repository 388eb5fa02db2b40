#pragma once
#include "widgets/SheetGrid.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QTest>

// Records the object names of the windows shown while it lives. Windows named
// in refuse are closed as soon as they show (so a test that must not reach a
// window does not hang in it).
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(QStringList refuse = {}) : m_refuse(std::move(refuse)) { qApp->installEventFilter(this); }
    ~WindowWatcher() override { qApp->removeEventFilter(this); }
    bool wasShown(const QString &name) const { return m_shown.contains(name); }
    const QStringList &shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w->isWindow() && !w->objectName().isEmpty()) {
                m_shown << w->objectName();
                if (m_refuse.contains(w->objectName())) {
                    QMetaObject::invokeMethod(
                        w,
                        [w] {
                            if (auto *d = qobject_cast<QDialog *>(w))
                                d->done(QDialog::Rejected);
                            else
                                w->close();
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        return false;
    }

private:
    QStringList m_refuse;
    QStringList m_shown;
};

// A real mouse click on a visible cell of a grid (1-based).
inline void clickCell(SheetGrid *grid, int col, int row)
{
    QTableView *v = grid->view();
    const QRect r = v->visualRect(grid->model()->index(row - 1, col - 1));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}
