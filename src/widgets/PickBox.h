#pragma once
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

class QEvent;
class QLineEdit;
class QWidget;

// What the user typed into a pick box to open its picker, and goes on typing into it
// while the picker opens and is open: the key presses and an input method's committed
// text, in the order they came. The picker hands them on to a text box of its own.
class PickTyping : public QObject {
public:
    explicit PickTyping(QWidget *pickBox, QObject *parent = nullptr);
    ~PickTyping() override;

    // Whether any key or text has come (none when a click or Enter opened the picker
    // and nothing was typed since).
    bool hasKeys() const { return m_taken > 0; }
    // Lets the keys on their way to the pick box reach it now, while its window still
    // takes keys: a picker calls it once it is built and before it shows, since the keys
    // typed while it was being built would be dropped once its modal window stands in
    // front of the pick box's. No other input gets through meanwhile (a click, a
    // shortcut, a close), as none would while the picker is open.
    void takeKeysOnTheirWay();
    // Names the picker's box that takes the keys; they wait until forwardTo(). Keys
    // that reach that box itself while some still wait queue up behind them, so that
    // none overtakes another.
    void holdFor(QWidget *box);
    // Sends the keys typed so far to box, in order, and from then on each one that
    // reaches the pick box, while box is shown.
    void forwardTo(QWidget *box);
    // A key or an input method's text that reached the pick box (a copy is kept).
    void take(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send();

    QPointer<QWidget> m_pickBox;
    std::deque<std::unique_ptr<QEvent>> m_waiting; // not sent yet
    QPointer<QWidget> m_target;
    int m_taken = 0;
    bool m_forwarding = false;
    bool m_sending = false;
};

// A box that shows what a picker chose (a partner's name) and takes no typing, so that
// it never holds a text that no pick gave. A click in it, Enter, a key that types or
// deletes and an input method's text open the picker (pick), once the keys already on
// their way have come; those keys, and the ones that reach the box while the picker is
// open, go to the picker (typing). Other keys do what they do in any read-only box:
// Tab and the moving keys move, Ctrl+C copies, Ctrl+A selects all, Escape is the
// window's.
void setupPickBox(QLineEdit *box, std::function<void(PickTyping *typing)> pick);
