#pragma once
// DateBox: the program's date box. It shows a date as "yyyy-MM-dd" with a calendar
// popup and takes a whole typed date.
#include <QDateEdit>
#include <optional>

// A date box that takes a whole typed date: the first character typed into it starts
// a new text (Backspace and Delete edit the text in place), and the text counts when
// the user finishes it (Enter, leaving the box, Up or Down, or a window's save calling
// finishTyping()). A text that is no whole date shows the box's date again: the date
// only ever changes to a date the user typed whole, picked in the calendar or stepped
// with Up/Down, and dateChanged() is emitted once per finished date, at once for a
// step. Up/Down (and Page Up/Page Down, the wheel) step the section under the cursor;
// Tab leaves the box. Enter is left to the window (the box never presses a button
// itself).
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // A whole date as typed: "2026-12-10", "2026-1-5" (with "-", "/" or "." between
    // year, month and day) or "20261210"; blanks around it do not count. Nothing for
    // any other text or a day that does not exist.
    static std::optional<QDate> parseTyped(const QString &text);

    // Whether the box holds typed text that is not finished yet.
    bool isTyping() const { return m_typing; }
    // Finishes the typed text: a whole date within the box's range becomes the box's
    // date (true); any other text gives way to the box's date again (false). True when
    // nothing was being typed. The caller tells the user of a false.
    bool finishTyping();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Tab leaves the box, as it leaves every other box (not the next section).
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;

private:
    std::optional<QDate> typedDate(const QString &text) const;
    // finishTyping, with a tip under the box when the typed text was no date.
    void finishTypingAndTell();
    // Hands an event to the text field without the section logic of QDateEdit
    // seeing it; a fresh start replaces the whole text.
    bool typeInto(QEvent *event, bool freshStart);
    bool m_typing = false;
};

// Finishes the typing in every date box of a window before its values are used. When a
// box holds a text that is no whole date, says so, puts the focus into that box and
// returns false.
bool finishDateTyping(QWidget *window);
