#include "app/services/AccountSetList.h"
#include "db/Database.h"
#include "db/DbFile.h"

#include <QDir>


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
    if (sysDb.isReadOnly())
        throw SqlError(QStringLiteral("系统数据库“%1”是只读的（写保护），帐套列表不能修改。")
                           .arg(QDir::toNativeSeparators(sysDb.path())));
    // A set whose completion the register could not take is still named there as
    // pending: noted complete first, so that no later start removes its file as a
    // set never made once it is off the list.
    QStringList paths;
    Rows q = sysDb.exec(QStringLiteral("SELECT FDbPath FROM Qrx_YsyfSystem WHERE FDbName = ?"), {name});
    while (q.next())
        paths << textOf(q.value(0));
    q.finish();
    for (const QString &path : paths)
        dbfile::settlePending(QDir::fromNativeSeparators(path));
    sysDb.exec(QStringLiteral("DELETE FROM Qrx_YsyfSystem WHERE FDbName = ?"), {name});
}

} // namespace accountsets
