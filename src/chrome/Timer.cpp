/*
 * Each running CTimer drives a QTimer and sits in one slot of a shared table. setInterval enters
 * and removes it through MTimer; a timeout passes its id to TimerProc, which finds the slot and
 * has that timer emit ThatTime. The table is not locked.
 */
#include "chrome/Timer.h"
#include "chrome/ChromeError.h"

#include <QTimer>
#include <array>

namespace {
// highest bounds the searches: entries from that index on were never filled, while those below it
// may be empty again.
struct Table {
    std::array<CTimer *, MTimer::kCapacity> entries{};
    int highest = 0;
};
Table &table()
{
    static Table t;
    return t;
}
} // namespace

CTimer::CTimer(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, [this] { MTimer::TimerProc(m_timer->timerId()); });
}

CTimer::~CTimer()
{
    // Without this the table would keep a pointer to a destroyed timer.
    if (m_interval > 0) {
        m_interval = 0;
        MTimer::RemoveTimer(this);
    }
}

void CTimer::setInterval(int ms)
{
    if (ms <= 0) {
        if (m_interval > 0) {
            m_interval = 0;
            MTimer::RemoveTimer(this);
        }
        return;
    }
    if (ms == m_interval)
        return;
    // Gives the slot back first, so a restart also works with a full table; the timer may land in
    // a lower slot.
    if (m_interval != 0)
        MTimer::RemoveTimer(this);
    // AddTimer starts the system timer with this value and resets it to 0 on failure.
    m_interval = ms;
    if (!MTimer::AddTimer(this))
        throw ChromeError(ChromeError::CantCreateTimer, QStringLiteral("Can't create system timer"));
}

void CTimer::PulseTimer()
{
    emit ThatTime();
}

bool MTimer::AddTimer(CTimer *timer)
{
    timer->m_timer->start(timer->m_interval);
    const int id = timer->m_timer->isActive() ? timer->m_timer->timerId() : 0;
    timer->m_timerId = qMax(0, id);
    if (timer->m_timerId == 0) {
        timer->m_timer->stop();
        timer->m_interval = 0;
        return false;
    }
    Table &t = table();
    for (int i = 0; i < kCapacity; ++i) {
        if (!t.entries[size_t(i)]) {
            t.entries[size_t(i)] = timer;
            // Counted from 1: filling entries[4] makes it at least 5.
            t.highest = qMax(t.highest, i + 1);
            return true;
        }
    }
    // No slot: the system timer must not run on without a slot.
    timer->m_timer->stop();
    timer->m_timerId = 0;
    timer->m_interval = 0;
    throw ChromeError(ChromeError::TooManyTimers, QStringLiteral("No more than 100 timers allowed"));
}

bool MTimer::RemoveTimer(CTimer *timer)
{
    Table &t = table();
    for (int i = 0; i < t.highest; ++i) {
        if (t.entries[size_t(i)] == timer) {
            timer->m_timer->stop();
            t.entries[size_t(i)] = nullptr;
            return true;
        }
    }
    return false;
}

void MTimer::TimerProc(int eventId)
{
    if (eventId <= 0)
        return;
    Table &t = table();
    for (int i = 0; i < t.highest; ++i) {
        CTimer *timer = t.entries[size_t(i)];
        // A stopped timer keeps its id but has no slot, so a reused id cannot reach it.
        if (timer && timer->m_timerId == eventId) {
            timer->PulseTimer();
            // A receiver of ThatTime may have deleted the timer, so it is not touched again.
            return;
        }
    }
}

int MTimer::SlotOf(const CTimer *timer)
{
    const Table &t = table();
    for (int i = 0; i < t.highest; ++i)
        if (t.entries[size_t(i)] == timer)
            return i + 1;
    return 0;
}

int MTimer::HighestSlot()
{
    return table().highest;
}
