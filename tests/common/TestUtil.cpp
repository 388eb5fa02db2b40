#include "TestUtil.h"

#include <QDir>
#include <QSqlRecord>

TestEnv::TestEnv()
{
    resetAppState(m_dir.path());
    AppState &s = appState();
    QDir().mkpath(m_dir.path() + QStringLiteral("/QrxData"));
    Database::createAccountSet(s.paths.defaultAccountSet());
    Database::createSystemDatabase(s.paths.systemDatabase(), s.paths.defaultAccountSet());
    s.sysDb = Database::openExisting(s.paths.systemDatabase(), Database::Kind::System);
    s.dataDb = Database::openExisting(s.paths.defaultAccountSet(), Database::Kind::AccountSet);
    s.currentDbPath = s.paths.defaultAccountSet();
    s.operatorCode = QStringLiteral("001");
    s.operatorName = QStringLiteral("管理员");
    s.operatorRights = QStringLiteral("111111");
    loadSystemSettings();
#ifndef QRX_TEST_ENGINE
    m_prompts = std::make_unique<ScriptedPrompts>();
#endif
}

TestEnv::~TestEnv()
{
#ifndef QRX_TEST_ENGINE
    m_prompts.reset();
#endif
    resetAppState();
}

QVariant TestEnv::value(const QString &sql, const QVariantList &binds)
{
    return dataDb().scalar(sql, binds);
}

QVector<QStringList> TestEnv::rows(const QString &sql, const QVariantList &binds)
{
    Rows q = dataDb().exec(sql, binds);
    QVector<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row;
    }
    return out;
}

int TestEnv::count(const QString &table, const QString &where, const QVariantList &binds)
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return dataDb().scalar(sql, binds).toInt();
}
