#pragma once
#include <QString>
#include <stdexcept>

// A failure of the books with a description fit to show the user: a database
// failure, or an amount beyond what an amount can hold (MoneyOverflow).
class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &message, bool uniqueViolation = false, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_unique(uniqueViolation),
          m_sqliteCode(sqliteCode) {}
    const QString &message() const { return m_message; }
    // True when a unique key refused the row (a duplicate code or number).
    bool isUniqueViolation() const { return m_unique; }
    // The SQLite result code of a failed statement (primary or extended); 0 when
    // the failure did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

private:
    QString m_message;
    bool m_unique;
    int m_sqliteCode;
};
