#include "app/services/AccountSetList.h"
#include "db/Database.h"


namespace accountsets {

QVector<AccountSet> listSets(Database &sysDb)
{
    Rows q = sysDb.exec(QStringLiteral("SELECT FDbName, FDbPath FROM Qrx_YsyfSystem ORDER BY FID"));
    QVector<AccountSet> out;
    while (q.next())
        out << AccountSet{textOf(q.value(0)), textOf(q.value(1))};
    return out;
}

void removeSet(Database &sysDb, const QString &name)
{
    sysDb.exec(QStringLiteral("DELETE FROM Qrx_YsyfSystem WHERE FDbName = ?"), {name});
}

} // namespace accountsets
