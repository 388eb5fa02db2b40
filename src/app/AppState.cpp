/*
 * Holds the program's one AppState, made at first use, and gives access to the open account set
 * through it. resetAppState replaces the whole object, so references taken from appState() before
 * it must not be used afterwards.
 */
#include "app/AppState.h"
#include "widgets/Prompt.h"

namespace {
std::unique_ptr<AppState> g_state;
}

AppState &appState()
{
    if (!g_state)
        g_state = std::make_unique<AppState>();
    return *g_state;
}

// Throws SqlError both when there is no database object and when it is closed.
Database &dataDb()
{
    AppState &s = appState();
    if (!s.dataDb || !s.dataDb->isOpen())
        throw SqlError(QStringLiteral("没有打开的帐套。"));
    return *s.dataDb;
}

void resetAppState(const QString &dataRoot)
{
    g_state = std::make_unique<AppState>();
    g_state->paths = AppPaths(dataRoot);
}

void loadSystemSettings()
{
    AppState &s = appState();
    // Only the row with the lowest FID counts. An error, a missing account set included, is shown
    // and not passed on; fields assigned before it keep their new values.
    try {
        QSqlQuery q = dataDb().exec(
            QStringLiteral("SELECT FCorpName, FShowItem, FIsConnectNet, FSoftVer FROM Qrx_YsyfSystem ORDER BY FID"));
        if (!q.next())
            throw SqlError(QStringLiteral("帐套的系统设置记录不存在。"));
        s.corpName = q.value(0).isNull() ? QString() : q.value(0).toString();
        s.showItem = q.value(1).isNull() ? QString() : q.value(1).toString();
        if (q.value(2).isNull())
            throw SqlError(QStringLiteral("系统设置中的联网状态为空。"));
        s.isConnectNet = q.value(2).toInt() != 0;
        s.softVer = q.value(3).isNull() ? QString() : q.value(3).toString();
    } catch (const SqlError &e) {
        prompts().error(e.message());
    }
}
