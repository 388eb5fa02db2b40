#include "widgets/PickBox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class PickBoxFilter : public QObject {
public:
    PickBoxFilter(QLineEdit *box, std::function<void()> pick) : QObject(box), m_pick(std::move(pick)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            // The box takes its click first; the picker opens after it.
            QMetaObject::invokeMethod(this, [this] { m_pick(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::InputMethod) {
            // Text from an input method is never taken either; what it commits picks.
            if (!static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
                m_pick();
            return true;
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter, Escape, Backspace and Delete have a text too; Tab moves on.
            if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && !key->text().isEmpty()) {
                m_pick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pick;
};

} // namespace

void setupPickBox(QLineEdit *box, std::function<void()> pick)
{
    // Read-only also keeps out a paste and a drop.
    box->setReadOnly(true);
    box->installEventFilter(new PickBoxFilter(box, std::move(pick)));
}
