#include "TestUtil.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QSqlRecord>
#include <cstdio>
#include <unistd.h>

QString sourcePath(const QString &relative)
{
    QString root = qEnvironmentVariable("QRX_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(QRX_SOURCE_DIR_FALLBACK);
    return root + u'/' + relative;
}

failpoint::Hook stopAtStep(const QString &point, int pass)
{
    return [point = point.toUtf8(), passes = pass](const char *p) mutable {
        if (point.isEmpty() || point != p || --passes != 0)
            return;
        std::puts("stopped");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
}

void processPendingEvents()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Bounded, in case something posts work for ever.
    for (int round = 0; round < 100000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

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
