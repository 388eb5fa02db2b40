#include "core/Numbering.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/SqliteRows.h"

#include <QByteArray>

namespace {

// Letter case aside as the database's NOCASE compares: ASCII letters only, byte by byte
// (UTF-8 byte order is code-point order).
char folded(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

int compareNoCase(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char x = folded(a[i]), y = folded(b[i]);
        if (x != y)
            return uchar(x) < uchar(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool hasPrefix(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && compareNoCase(text.first(prefix.size()), prefix) == 0;
}

// The greatest number with the prefix in an indexed NOCASE column: a range search on the
// column's index (prefix <= x < the prefix with its last letter raised), one step deep.
QByteArray greatestIn(Database &db, const char *table, const char *column, const QString &low, const QString &high)
{
    const QString sql = QStringLiteral("SELECT max(%2) FROM %1 WHERE %2 >= ? AND %2 < ?")
                            .arg(QLatin1String(table), QLatin1String(column));
    return textOf(db.scalar(sql, {low, high})).trimmed().toUtf8();
}

// The greatest settlement number with the prefix in the documents' lists of settlements
// (" JZ00000001 JZ00000003"). A list names settlements in the order they were saved, not
// in the order of their numbers, so every number of every list is looked at. The
// condition matches the partial index of new account sets, which then holds all there
// is to read.
QByteArray greatestListed(Database &db, const QByteArray &prefix)
{
    QByteArray best;
    SqliteRows rows(db, QStringLiteral("SELECT FJzId FROM Qrx_YsyfPay WHERE FJzId > ''"));
    while (rows.next()) {
        const QByteArrayView list = rows.utf8(0);
        qsizetype i = 0;
        const qsizetype n = list.size();
        while (i < n) {
            while (i < n && (list[i] == ' ' || list[i] == '\t'))
                ++i;
            const qsizetype start = i;
            while (i < n && list[i] != ' ' && list[i] != '\t')
                ++i;
            const QByteArrayView token = list.sliced(start, i - start);
            if (!token.isEmpty() && hasPrefix(token, prefix) && compareNoCase(token, best) > 0)
                best = token.toByteArray();
        }
    }
    return best;
}

} // namespace

QString nextNumber(Database &db, const QString &prefix)
{
    const bool settlement = prefix.compare(QLatin1String("JZ"), Qt::CaseInsensitive) == 0;
    // Bounds of the prefix's range in NOCASE order, which compares lower-case letters.
    const QString low = prefix.toLower();
    QString high = low;
    if (!high.isEmpty())
        high[high.size() - 1] = QChar(high.at(high.size() - 1).unicode() + 1);

    QList<QByteArray> found;
    if (settlement) {
        found << greatestIn(db, "Qrx_YsyfJz", "FJzId", low, high);
        found << greatestIn(db, "Qrx_YsyfJzItem", "FJzId", low, high);
        found << greatestListed(db, prefix.toUtf8());
    } else {
        found << greatestIn(db, "Qrx_YsyfPay", "FPayId", low, high);
        found << greatestIn(db, "Qrx_YsyfPayItem", "FPayId", low, high);
        found << greatestIn(db, "Qrx_YsyfJzItem", "FJzPayId", low, high);
    }
    QByteArray greatest;
    for (const QByteArray &f : found)
        if (compareNoCase(f, greatest) > 0)
            greatest = f;
    const QString last = QString::fromUtf8(greatest);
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
