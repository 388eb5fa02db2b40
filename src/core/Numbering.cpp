#include "core/Numbering.h"
#include "db/Database.h"
#include "db/Money.h"

QString nextNumber(Database &db, const QString &prefix)
{
    const bool settlement = prefix.compare(QLatin1String("JZ"), Qt::CaseInsensitive) == 0;
    const QString sql = settlement
                            ? QStringLiteral("SELECT max(FJzId) FROM Qrx_YsyfJz WHERE substr(FJzId,1,2)=? COLLATE NOCASE")
                            : QStringLiteral("SELECT max(FPayId) FROM Qrx_YsyfPay WHERE substr(FPayId,1,2)=? COLLATE NOCASE");
    const QVariant v = db.scalar(sql, {prefix});
    const QString last = textOf(v).trimmed();
    if (last.isEmpty())
        return prefix + QStringLiteral("00000001");
    // The tail: from the third character on, at most 10 characters; its leading number
    // plus one, rounded half away from zero to a whole number (a hand-typed "YS1.5"
    // gives "YS00000003"), written with at least eight digits after the sign.
    const Decimal tail = Decimal::leading(last.mid(2, 10));
    __int128 unit = 1;
    for (int i = 0; i < tail.scale; ++i)
        unit *= 10;
    const __int128 value = tail.mantissa + unit;
    __int128 whole = value / unit;
    const __int128 rest = value % unit;
    if (2 * (rest < 0 ? -rest : rest) >= unit)
        whole += value < 0 ? -1 : 1;
    const qint64 next = qint64(whole);
    const QString digits = QStringLiteral("%1").arg(next < 0 ? -next : next, 8, 10, QChar(u'0'));
    return prefix + (next < 0 ? QStringLiteral("-") : QString()) + digits;
}
