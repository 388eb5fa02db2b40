#pragma once
// DateBox: the program's date box. It shows a date as "yyyy-MM-dd" with a calendar
// popup and takes a whole typed date.
#include <QDateEdit>
#include <optional>

// A date box that takes a whole typed date: the first character typed into it starts
// a new text (Backspace and Delete edit the text in place), and the text counts when
// the user finishes it (Enter, leaving the box, Up or Down, or a window's action
// calling finishDateTyping()). A text that is no whole date stays in the box, also
// after the focus has left it, until the user corrects it or presses Escape (which
// shows the box's date again); while it stays, finishTyping() is false and every
// action that reads the box refuses. The date only ever changes to a date the user
// typed whole, picked in the calendar or stepped with Up/Down (which start from the
// box's date when the text is no date), or one the program sets (which replaces any
// typed text); dateChanged() is emitted once per finished date, at once for a step.
// Up/Down (and Page Up/Page Down, the wheel) step the section under the cursor; Tab
// leaves the box. Enter finishes the date and does nothing else: it presses no button
// of the window, its default button neither.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // A whole date as typed: "2026-12-10", "2026-1-5" (with "-", "/" or "." between
    // year, month and day) or "20261210"; blanks around it do not count. Nothing for
    // any other text or a day that does not exist.
    static std::optional<QDate> parseTyped(const QString &text);

    // Whether the box holds typed text that is not finished yet (also a text that is
    // no whole date, left in the box).
    bool isTyping() const { return m_typing; }
    // Finishes the typed text: a whole date within the box's range becomes the box's
    // date (true); any other text stays in the box, still typed (false). True when
    // nothing was being typed. The caller tells the user of a false.
    bool finishTyping();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Tab leaves the box, as it leaves every other box (not the next section).
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;

private:
    std::optional<QDate> typedDate(const QString &text) const;
    // finishTyping, with a tip under the box when the typed text is no date.
    void finishTypingAndTell();
    // Drops the typed text: the box shows its date again.
    void dropTyping();
    // Runs a step of QDateEdit that writes the box's date into the text, keeping the
    // text typed so far.
    template <class Fn>
    void keepingTypedText(Fn step);
    // Hands an event to the text field without the section logic of QDateEdit
    // seeing it; a fresh start replaces the whole text.
    bool typeInto(QEvent *event, bool freshStart);
    bool m_typing = false;
};

// Finishes the typing in every date box of a window before an action reads them. When
// an enabled box holds a text that is no whole date, says so, puts the focus into that
// box with its text selected and returns false: the action then does nothing.
bool finishDateTyping(QWidget *window);
