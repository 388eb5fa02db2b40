/*
 * Gives a plain text edit a character limit and its own Enter handling. An event filter turns
 * Enter into a click on the ok button or, with Ctrl, into a line break, while a textChanged
 * handler cuts back what goes beyond the limit. Both are tied to the box and go when it goes.
 */
#include "widgets/RemarkBox.h"
#include "db/Schema.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace {

class RemarkEnterFilter : public QObject {
public:
    RemarkEnterFilter(QPlainTextEdit *box, QAbstractButton *ok) : QObject(box), m_box(box), m_ok(ok) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        if (ke->modifiers() & Qt::ControlModifier)
            m_box->insertPlainText(QStringLiteral("\n"));
        else if (m_ok)
            m_ok->click();
        return true;
    }

private:
    QPlainTextEdit *m_box;
    // The button may be destroyed before the box; this pointer then reads null and Enter is
    // swallowed without a click.
    QPointer<QAbstractButton> m_ok;
};

} // namespace

void setupRemarkBox(QPlainTextEdit *box, int maxChars, QAbstractButton *ok)
{
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    box->installEventFilter(new RemarkEnterFilter(box, ok));
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxChars] {
        // Counted as the database counts the column's characters, so that a stored
        // remark is never cut by showing it.
        const QString text = box->toPlainText();
        if (schema::characterCount(text) <= maxChars)
            return;
        // Cut by code points, not QChars, so that a surrogate pair is never split.
        const QList<uint> characters = text.toUcs4();
        const QString kept = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), maxChars);
        const int pos = std::min(box->textCursor().position(), int(kept.size()));
        // Without the blocker setPlainText would enter this handler again.
        QSignalBlocker block(box);
        box->setPlainText(kept);
        QTextCursor c = box->textCursor();
        c.setPosition(pos);
        box->setTextCursor(c);
    });
}
