#pragma once
#include <QObject>
#include <QPointer>

class QTimer;

// A timer object: while its interval is above 0 it raises ThatTime each time
// the interval elapses. Every running timer holds one slot of the timer table
// (MTimer); a stopped timer holds none.
class CTimer : public QObject {
    Q_OBJECT
public:
    explicit CTimer(QObject *parent = nullptr);
    // Stops the timer, which frees its slot.
    ~CTimer() override;

    int Interval() const { return m_interval; }
    // Starts (> 0), restarts (another value) or stops (0 or less) the timer; the
    // same value again changes nothing. Throws ChromeError 13651 when the table
    // is full and 13652 when the timer cannot be started; the timer is then stopped.
    void setInterval(int ms);
    // Raises ThatTime.
    void PulseTimer();
    // The id of the running timer; 0 when the last start failed. Kept when the timer stops.
    int TimerID() const { return m_timerId; }

signals:
    void ThatTime();

private:
    friend struct MTimer;
    int m_interval = 0;
    int m_timerId = 0;
    QTimer *m_timer;
};

// The table of running timers: 100 slots, numbered from 1.
struct MTimer {
    static constexpr int kCapacity = 100;
    // Starts the timer's system timer and enters it in the lowest empty slot;
    // false when the system timer cannot be started. Throws 13651 when no slot
    // is empty (the system timer is stopped again first).
    static bool AddTimer(CTimer *timer);
    // Stops the timer's system timer and empties its slot; true when a slot was found.
    static bool RemoveTimer(CTimer *timer);
    // A system timer fired: the timer of the slot with that id raises ThatTime.
    static void TimerProc(int eventId);
    // The slot of a timer (1 to 100), 0 when it holds none.
    static int SlotOf(const CTimer *timer);
    // The highest slot ever filled; it never falls.
    static int HighestSlot();
};
