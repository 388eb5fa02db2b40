#include "widgets/RemarkBox.h"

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
    QPointer<QAbstractButton> m_ok;
};

} // namespace

void setupRemarkBox(QPlainTextEdit *box, int maxChars, QAbstractButton *ok)
{
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    box->installEventFilter(new RemarkEnterFilter(box, ok));
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxChars] {
        const QString text = box->toPlainText();
        if (text.size() <= maxChars)
            return;
        const int pos = std::min(box->textCursor().position(), maxChars);
        QSignalBlocker block(box);
        box->setPlainText(text.left(maxChars));
        QTextCursor c = box->textCursor();
        c.setPosition(pos);
        box->setTextCursor(c);
    });
}
