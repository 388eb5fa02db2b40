#include "core/AppState.h"
#include "db/DbFile.h"

namespace {
std::unique_ptr<AppState> g_state;
}

AppState &appState()
{
    if (!g_state)
        g_state = std::make_unique<AppState>();
    return *g_state;
}

Database &dataDb()
{
    AppState &s = appState();
    if (!s.dataDb || !s.dataDb->isOpen())
        throw SqlError(QStringLiteral("没有打开的帐套。"));
    return *s.dataDb;
}

Database &systemDb()
{
    AppState &s = appState();
    if (!s.sysDb || !s.sysDb->isOpen())
        throw SqlError(QStringLiteral("系统数据库没有打开。"));
    return *s.sysDb;
}

void resetAppState(const QString &dataRoot)
{
    g_state = std::make_unique<AppState>();
    g_state->paths = AppPaths(dataRoot);
    // Start-up keeps the register of temporary files once it holds the data folder.
    dbfile::setTempRegister(QString());
}

void loadSystemSettings()
{
    AppState &s = appState();
    Rows q = dataDb().exec(
        QStringLiteral("SELECT FCorpName, FShowItem, FIsConnectNet, FSoftVer FROM Qrx_YsyfSystem ORDER BY FID"));
    if (!q.next())
        throw SqlError(QStringLiteral("帐套的系统设置记录不存在。"));
    s.corpName = textOf(q.value(0));
    s.showItem = textOf(q.value(1));
    if (q.value(2).isNull())
        throw SqlError(QStringLiteral("系统设置中的联网状态为空。"));
    s.isConnectNet = q.value(2).toInt() != 0;
    s.softVer = textOf(q.value(3));
}

void storeShowItem(Database &db, bool withLines)
{
    db.exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FShowItem=? WHERE FID=1"), {withLines ? 1 : 0});
}

void storeConnectNet(Database &db, bool online)
{
    if (db.isReadOnly())
        return;
    try {
        db.exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FIsConnectNet = ? WHERE FID = 1"), {online ? 1 : 0});
    } catch (const SqlError &e) {
        if (!isWriteRefused(e))
            throw;
    }
}
