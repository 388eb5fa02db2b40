#include "ImportFixtures.h"

#include <QFile>
#include <QProcess>

QString makeImportFixtures(const QString &folder)
{
    QString root = qEnvironmentVariable("QRX_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(QRX_SOURCE_DIR_FALLBACK);
    const QString script = root + QStringLiteral("/tests/import/fixtures/make_import_fixtures.py");
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(script))
        return QStringLiteral("not found: ") + script;
    if (!QFile::exists(python))
        return QStringLiteral("/usr/bin/python3 is missing (python3-xlwt is installed by scripts/setup)");
    QProcess p;
    p.start(python, {script, folder});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("the fixture script failed (is python3-xlwt installed?): ")
               + QString::fromUtf8(p.readAllStandardError());
    return QString();
}
