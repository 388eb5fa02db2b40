#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

AppPaths::AppPaths(const QString &root)
    : m_root(root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : root)
{
    m_root = QDir(m_root).absolutePath();
}

QString AppPaths::systemDatabase() const { return m_root + QStringLiteral("/SYSDB.mdb"); }
QString AppPaths::defaultAccountSet() const { return m_root + QStringLiteral("/QrxData/Qrxdata.mdb"); }
QString AppPaths::backupFolder() const { return m_root + QStringLiteral("/Backup"); }
QString AppPaths::instanceLock() const { return m_root + QStringLiteral("/qrx.lock"); }
QString AppPaths::tempRegister() const { return m_root + QStringLiteral("/qrxtemp.lst"); }

QString AppPaths::restoreSafetyCopy(const QString &yyyymmdd, int n) const
{
    return m_root + QStringLiteral("/qrxsysBack") + yyyymmdd + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
           + QStringLiteral(".mdb");
}

bool AppPaths::isRestoreSafetyCopy(const QString &path) const
{
    static const QRegularExpression name(QStringLiteral("^qrxsysBack[0-9]{8}(-[0-9]+)?\\.mdb$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    if (!name.match(info.fileName()).hasMatch())
        return false;
    // The folder after links and "..", as the data folder's.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(m_root).canonicalFilePath();
    return !folder.isEmpty() && folder == root;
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

bool restrictToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    const mode_t mode = st.st_mode & 07777;
    const mode_t ownerOnly = mode & ~mode_t(S_IRWXG | S_IRWXO);
    return ownerOnly == mode || ::chmod(name.constData(), ownerOnly) == 0;
}

void protectDataFolder(const AppPaths &paths)
{
    for (const QString &folder : {paths.root(), QFileInfo(paths.defaultAccountSet()).absolutePath(), paths.backupFolder()})
        if (QFileInfo(folder).isDir())
            restrictToOwner(folder);
    for (const QString &file : {paths.systemDatabase(), paths.defaultAccountSet()})
        if (QFileInfo(file).isFile())
            restrictToOwner(file);
}
