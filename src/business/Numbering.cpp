#include "business/Numbering.h"
#include "db/Database.h"
#include "db/Money.h"

QString nextNumber(Database &db, const QString &prefix)
{
    const bool settlement = prefix.compare(QLatin1String("JZ"), Qt::CaseInsensitive) == 0;
    const QString sql = settlement
                            ? QStringLiteral("SELECT max(FJzId) FROM Qrx_YsyfJz WHERE substr(FJzId,1,2)=? COLLATE NOCASE")
                            : QStringLiteral("SELECT max(FPayId) FROM Qrx_YsyfPay WHERE substr(FPayId,1,2)=? COLLATE NOCASE");
    const QVariant v = db.scalar(sql, {prefix});
    const QString last = v.isNull() ? QString() : v.toString().trimmed();
    if (last.isEmpty())
        return prefix + QStringLiteral("00000001");
    // The tail: from the third character on, at most 10 characters; its leading number.
    const Decimal tail = Decimal::leading(last.mid(2, 10));
    __int128 whole = tail.mantissa;
    for (int i = 0; i < tail.scale; ++i)
        whole /= 10;
    const qint64 next = qint64(whole) + 1;
    return prefix + QStringLiteral("%1").arg(next, 8, 10, QChar(u'0'));
}
