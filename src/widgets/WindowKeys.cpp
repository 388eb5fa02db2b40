#include "widgets/WindowKeys.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// Watches the keys that reach the window itself, that is the keys its controls
// left alone.
class KeyRules : public QObject {
public:
    KeyRules(QDialog *window, QPushButton *defaultButton, QAbstractButton *cancelButton)
        : QObject(window), m_window(window), m_default(defaultButton), m_cancel(cancelButton)
    {
        setObjectName(QStringLiteral("qrxWindowKeys"));
    }

    void plainButtons()
    {
        for (QPushButton *b : m_window->findChildren<QPushButton *>()) {
            if (b->window() != m_window)
                continue; // a window of its own
            b->setAutoDefault(false);
            b->setDefault(b == m_default);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            // Buttons made after the set-up too.
            plainButtons();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cancel)) {
            if (usable(m_cancel))
                m_cancel->click();
            key->accept();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (auto *focused = qobject_cast<QPushButton *>(m_window->focusWidget()); usable(focused))
            focused->click();
        else if (usable(m_default))
            m_default->click();
        key->accept();
        return true;
    }

private:
    static bool usable(QAbstractButton *b) { return b && b->isEnabled() && b->isVisible(); }

    QDialog *m_window;
    QPointer<QPushButton> m_default;
    QPointer<QAbstractButton> m_cancel;
};

} // namespace

void setWindowKeys(QDialog *window, QPushButton *defaultButton, QAbstractButton *cancelButton)
{
    delete window->findChild<QObject *>(QStringLiteral("qrxWindowKeys"), Qt::FindDirectChildrenOnly);
    auto *rules = new KeyRules(window, defaultButton, cancelButton);
    rules->plainButtons();
    window->installEventFilter(rules);
}
