#pragma once
#include <QString>
#include <stdexcept>

// An error of the window chrome's services: the service's code ORed with
// 0x80040000 as the number, "<program>.WindowProc" as the source, and a
// description.
class ChromeError : public std::runtime_error {
public:
    ChromeError(int code, const QString &description);

    int code() const { return m_code; }
    // The code ORed with 0x80040000, as a signed 32-bit value.
    qint32 number() const { return qint32(quint32(m_code) | 0x80040000u); }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

    // The event-hook service's codes.
    static constexpr int CantSubclass = 13081;
    static constexpr int AlreadyHandled = 13082;
    static constexpr int InvalidWindow = 13083;
    static constexpr int ExternalWindow = 13084;
    // The timers' codes.
    static constexpr int TooManyTimers = 13651;
    static constexpr int CantCreateTimer = 13652;

private:
    int m_code;
    QString m_source;
    QString m_description;
};

// "<program>.WindowProc": the executable's name without extension.
QString chromeErrorSource();
