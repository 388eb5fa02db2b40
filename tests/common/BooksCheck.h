#pragma once
// A check of stored books against themselves, for the books, settlement and kill tests.
#include <QStringList>

class Database;

namespace bookcheck {
QStringList problems(Database &db);
} // namespace bookcheck
