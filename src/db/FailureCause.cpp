#include "db/FailureCause.h"

#include <cerrno>
#include <sqlite3.h>

FailureCause causeOfSqlite(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FailureCause::InUse;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FailureCause::Damaged;
    case SQLITE_FULL:
        return FailureCause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return FailureCause::NoWriteRight;
    case SQLITE_CANTOPEN:
        return FailureCause::NotFound;
    case SQLITE_IOERR:
        return FailureCause::ReadWriteError;
    case SQLITE_NOMEM:
        return FailureCause::OutOfMemory;
    default:
        return FailureCause::Other;
    }
}

FailureCause causeOfErrno(int err, Access access)
{
    switch (err) {
    case EBUSY:
    case ETXTBSY:
        return FailureCause::InUse;
    case ENOSPC:
    case EDQUOT:
        return FailureCause::DiskFull;
    case EACCES:
    case EPERM:
        return access == Access::Write ? FailureCause::NoWriteRight : FailureCause::NoReadRight;
    case EROFS:
        return FailureCause::NoWriteRight;
    case ENOENT:
    case ENOTDIR:
        return FailureCause::NotFound;
    case EIO:
        return FailureCause::ReadWriteError;
    case ENOMEM:
        return FailureCause::OutOfMemory;
    default:
        return FailureCause::Other;
    }
}

QString describeCause(FailureCause cause)
{
    switch (cause) {
    case FailureCause::InUse: return QStringLiteral("正在被其他程序使用");
    case FailureCause::Damaged: return QStringLiteral("文件已损坏");
    case FailureCause::DiskFull: return QStringLiteral("磁盘空间不足");
    case FailureCause::NoWriteRight: return QStringLiteral("没有写入权限");
    case FailureCause::NoReadRight: return QStringLiteral("没有读取权限");
    case FailureCause::NotFound: return QStringLiteral("找不到文件或文件夹");
    case FailureCause::ReadWriteError: return QStringLiteral("磁盘读写错误");
    case FailureCause::OutOfMemory: return QStringLiteral("内存不足");
    case FailureCause::Other: break;
    }
    return QString();
}

QString describeSqliteCode(int resultCode)
{
    const FailureCause cause = causeOfSqlite(resultCode);
    switch (cause) {
    case FailureCause::InUse:
        return QStringLiteral("数据库文件") + describeCause(cause) + QStringLiteral("，请稍后再试");
    case FailureCause::Damaged:
        return (resultCode & 0xff) == SQLITE_NOTADB ? QStringLiteral("文件已损坏或不是数据库文件")
                                                     : QStringLiteral("数据库文件已损坏");
    case FailureCause::NoWriteRight:
        return QStringLiteral("文件是只读的或") + describeCause(cause);
    case FailureCause::NotFound:
        // SQLite cannot open the file or make its journal beside it.
        return QStringLiteral("找不到文件，或没有权限打开它");
    default:
        return describeCause(cause);
    }
}

QString describeSqliteFailure(int resultCode)
{
    const QString known = describeSqliteCode(resultCode);
    if (!known.isEmpty())
        return known;
    QString meaning;
    switch (resultCode & 0xff) {
    case SQLITE_ERROR: meaning = QStringLiteral("数据库语句执行出错"); break;
    case SQLITE_ABORT: meaning = QStringLiteral("数据库操作被中止"); break;
    case SQLITE_INTERRUPT: meaning = QStringLiteral("数据库操作被中断"); break;
    case SQLITE_PROTOCOL: meaning = QStringLiteral("数据库文件无法锁定"); break;
    case SQLITE_SCHEMA: meaning = QStringLiteral("数据库的结构已经改变"); break;
    case SQLITE_TOOBIG: meaning = QStringLiteral("数据太大，超出了数据库的限制"); break;
    case SQLITE_CONSTRAINT: meaning = QStringLiteral("数据不符合数据库的规则"); break;
    case SQLITE_MISMATCH: meaning = QStringLiteral("数据的类型不符"); break;
    case SQLITE_NOLFS: meaning = QStringLiteral("系统不支持大文件"); break;
    case SQLITE_AUTH: meaning = QStringLiteral("没有访问数据库的权限"); break;
    case SQLITE_RANGE: meaning = QStringLiteral("数据库语句的参数超出范围"); break;
    default: meaning = QStringLiteral("数据库出错"); break;
    }
    return meaning + QStringLiteral("（错误代码 %1）").arg(resultCode);
}

QString describeErrno(int err, Access access)
{
    switch (err) {
    case EROFS:
        return QStringLiteral("磁盘是只读的，") + describeCause(FailureCause::NoWriteRight);
    case ENOTDIR:
        return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("文件超过了磁盘允许的大小");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的");
    case EXDEV:
        return QStringLiteral("不能在不同的磁盘之间移动文件");
    case ELOOP:
        return QStringLiteral("路径中的链接过多（链接可能指向自己）");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("同时打开的文件过多");
    case EAGAIN:
    case EINTR:
        return QStringLiteral("操作被打断，请重试");
    case ENOLCK:
        return QStringLiteral("文件无法锁定");
    case ETIMEDOUT:
        return QStringLiteral("操作超时");
    case ESTALE:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ECONNRESET:
    case ECONNREFUSED:
        return QStringLiteral("网络连接出错，网络上的文件无法访问");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("设备不存在或没有准备好");
    case ENOSYS:
    case EOPNOTSUPP:
        return QStringLiteral("文件所在的磁盘不支持这个操作");
    case EINVAL:
        return QStringLiteral("文件名或操作无效");
    default:
        break;
    }
    const QString known = describeCause(causeOfErrno(err, access));
    if (!known.isEmpty())
        return known;
    return QStringLiteral("系统错误（错误号 %1）").arg(err);
}

int sqliteCodeOfText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    for (int code : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_FULL, SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_READONLY,
                     SQLITE_PERM, SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_NOMEM}) {
        if (text.startsWith(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive))
            return code;
    }
    return 0;
}
