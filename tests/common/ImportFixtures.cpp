#include "ImportFixtures.h"
#include "TestUtil.h"

#include <QFile>
#include <QProcess>

QString makeImportFixtures(const QString &folder)
{
    const QString script = sourcePath(QStringLiteral("tests/import/fixtures/make_import_fixtures.py"));
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(script))
        return QStringLiteral("not found: ") + script;
    if (!QFile::exists(python))
        return QStringLiteral("/usr/bin/python3 is missing (python3-xlwt is installed by scripts/setup)");
    QProcess p;
    p.start(python, {script, folder});
    if (!p.waitForFinished(kPatienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("the fixture script failed (is python3-xlwt installed?): ")
               + QString::fromUtf8(p.readAllStandardError());
    return QString();
}
