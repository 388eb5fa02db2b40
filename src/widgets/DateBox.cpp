#include "widgets/DateBox.h"
#include "widgets/Prompt.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

// A character that can stand in a typed date.
bool dateCharacter(QChar c)
{
    return c.isDigit() || c == u'-' || c == u'/' || c == u'.';
}

bool startsTyping(const QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste))
        return true;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    return t.size() == 1 && dateCharacter(t.at(0));
}

// Keys that change the text where it stands.
bool editsInPlace(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->matches(QKeySequence::Cut)
           || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo);
}

// Keys that move the cursor or the selection inside the text.
bool movesInText(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return e->matches(QKeySequence::SelectAll);
    }
}

// A printable key that cannot stand in a date: typed nowhere.
bool strayCharacter(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

DateBox::DateBox(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(kFormat);
    setCalendarPopup(true);
    // The date counts when the typing is finished, not at every character.
    setKeyboardTracking(false);
    lineEdit()->installEventFilter(this);
}

std::optional<QDate> DateBox::parseTyped(const QString &text)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = compact.match(t);
    int y, mo, d;
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else {
        m = separated.match(t);
        if (!m.hasMatch())
            return std::nullopt;
        y = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        d = m.captured(4).toInt();
    }
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> DateBox::typedDate(const QString &text) const
{
    const std::optional<QDate> d = parseTyped(text);
    if (!d || *d < minimumDate() || *d > maximumDate())
        return std::nullopt;
    return d;
}

bool DateBox::finishTyping()
{
    if (!m_typing)
        return true;
    const std::optional<QDate> d = typedDate(lineEdit()->text());
    if (!d)
        return false;
    m_typing = false;
    setDate(*d);
    return true;
}

void DateBox::dropTyping()
{
    m_typing = false;
    // The box's own date again, shown as always.
    setDate(date());
    const QString shown = date().toString(kFormat);
    if (lineEdit()->text() != shown) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(shown);
    }
}

void DateBox::finishTypingAndTell()
{
    if (finishTyping() || !isVisible())
        return;
    const QString typed = lineEdit()->text().trimmed();
    const QString shown = date().toString(kFormat);
    QToolTip::showText(mapToGlobal(QPoint(0, height())),
                       typed.isEmpty() ? QStringLiteral("请输入日期，或按 Esc 恢复为 %1").arg(shown)
                                       : QStringLiteral("“%1”不是完整的日期，请改正，或按 Esc 恢复为 %2").arg(typed, shown),
                       this);
}

template <class Fn>
void DateBox::keepingTypedText(Fn step)
{
    if (!m_typing) {
        step();
        return;
    }
    QLineEdit *edit = lineEdit();
    const QString typed = edit->text();
    step();
    if (edit->text() != typed) {
        const QSignalBlocker quiet(edit);
        edit->setText(typed);
    }
}

bool DateBox::typeInto(QEvent *event, bool freshStart)
{
    QLineEdit *edit = lineEdit();
    // QDateEdit re-reads the text at every change and cursor move and would replace
    // a date typed half-way: it hears of the typing only when it is finished.
    const QSignalBlocker quiet(edit);
    if (!m_typing) {
        m_typing = true;
        if (freshStart)
            edit->selectAll();
    }
    return static_cast<QObject *>(edit)->event(event);
}

bool DateBox::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod && !isReadOnly()) {
        const auto *ime = static_cast<QInputMethodEvent *>(event);
        if (m_typing || !ime->commitString().isEmpty() || !ime->preeditString().isEmpty())
            return typeInto(event, !m_typing);
    }
    return QDateEdit::event(event);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && m_typing) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Placing the cursor or selecting inside the typed text.
            typeInto(event, false);
            return true;
        default:
            break;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The typed date counts, and that is all Enter does here: it goes on to no
        // button of the window.
        if (!isReadOnly())
            finishTypingAndTell();
        e->accept();
        emit editingFinished();
        return;
    }
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        if (m_typing) {
            dropTyping();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A step starts from the typed date, or from the box's date when the text is
        // no date.
        if (!finishTyping())
            dropTyping();
        break;
    default:
        if (startsTyping(e)) {
            typeInto(e, !m_typing);
            e->accept();
            return;
        }
        if (editsInPlace(e) || (m_typing && movesInText(e))) {
            typeInto(e, false);
            e->accept();
            return;
        }
        if (strayCharacter(e)) {
            e->accept();
            return;
        }
        break;
    }
    QDateEdit::keyPressEvent(e);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    // A whole date that replaced the text meanwhile (set by the window, picked in the
    // calendar) ends the typing.
    finishTyping();
    keepingTypedText([&] { QDateEdit::focusInEvent(event); });
    // Back in a text that is no date: typing replaces it, a click places the cursor
    // in it.
    if (m_typing)
        selectAll();
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    // A text that is no date stays as typed: the actions that read the box refuse it.
    finishTypingAndTell();
    keepingTypedText([&] { QDateEdit::focusOutEvent(event); });
}

void DateBox::wheelEvent(QWheelEvent *event)
{
    if (!finishTyping())
        dropTyping();
    QDateEdit::wheelEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    finishTypingAndTell();
    return QWidget::focusNextPrevChild(next);
}

QValidator::State DateBox::validate(QString &input, int &) const
{
    if (typedDate(input))
        return QValidator::Acceptable;
    static const QRegularExpression partial(QStringLiteral("^\\s*[0-9./\\-]{0,10}\\s*$"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

QDateTime DateBox::dateTimeFromText(const QString &text) const
{
    if (const std::optional<QDate> d = typedDate(text))
        return QDateTime(*d, time());
    return dateTime();
}

bool finishDateTyping(QWidget *window)
{
    for (DateBox *box : window->findChildren<DateBox *>()) {
        // A disabled box is read by no action (and cannot take the focus).
        if (box->finishTyping() || !box->isEnabled())
            continue;
        prompts().info(QStringLiteral("请输入完整的日期，例如 2026-12-10！"));
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}
