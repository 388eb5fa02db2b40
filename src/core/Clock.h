#pragma once
#include <QDate>
#include <functional>

// Where a window takes today's date from, each time it needs it: the system clock,
// or a clock that a test sets (to move past midnight).
using TodayClock = std::function<QDate()>;

inline QDate systemToday() { return QDate::currentDate(); }
