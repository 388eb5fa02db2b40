#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths::AppPaths(const QString &root)
    : m_root(root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : root)
{
    m_root = QDir(m_root).absolutePath();
}

QString AppPaths::systemDatabase() const { return m_root + QStringLiteral("/SYSDB.mdb"); }
QString AppPaths::defaultAccountSet() const { return m_root + QStringLiteral("/QrxData/Qrxdata.mdb"); }
QString AppPaths::backupFolder() const { return m_root + QStringLiteral("/Backup"); }
QString AppPaths::instanceLock() const { return m_root + QStringLiteral("/qrx.lock"); }

QString AppPaths::restoreSafetyCopy(const QString &yyyymmdd) const
{
    return m_root + QStringLiteral("/qrxsysBack") + yyyymmdd + QStringLiteral(".mdb");
}

QString AppPaths::helpFile() const
{
    const QString name = QStringLiteral("帮助.chm");
    const QString inData = m_root + u'/' + name;
    if (QFileInfo::exists(inData))
        return inData;
    const QString besideExe = QCoreApplication::applicationDirPath() + u'/' + name;
    if (QFileInfo::exists(besideExe))
        return besideExe;
    return QString();
}
