#include "Damage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

int pageSizeOf(const QByteArray &bytes)
{
    const int size = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    return size == 1 ? 65536 : size;
}

// Bumps the file's change counter and writes the bytes back.
void writeBack(QFile &f, QByteArray &bytes)
{
    quint32 counter = (quint32(uchar(bytes[24])) << 24) | (quint32(uchar(bytes[25])) << 16)
                      | (quint32(uchar(bytes[26])) << 8) | quint32(uchar(bytes[27]));
    ++counter;
    for (int i = 0; i < 4; ++i)
        bytes[24 + i] = char(counter >> (24 - 8 * i));
    f.seek(0);
    f.write(bytes);
    f.close();
}

} // namespace

int damagePageHolding(const QString &path, const QByteArray &marker)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    QByteArray bytes = f.readAll();
    if (bytes.size() < 100)
        return 0;
    const int pageSize = pageSizeOf(bytes);
    const qsizetype at = bytes.indexOf(marker, pageSize); // never on page 1
    if (at < 0)
        return 0;
    const qsizetype page = at / pageSize;
    bytes[page * pageSize] = char(0x07); // no b-tree page has type 7
    writeBack(f, bytes);
    return int(page) + 1;
}

int flipBitsInRecord(const QString &path, const QString &name, const QByteArray &pattern, int offset, quint8 mask)
{
    QList<qint64> leaves;
    const QString conn = QStringLiteral("damage-record");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf'"));
            q.addBindValue(name);
            if (q.exec())
                while (q.next())
                    leaves << q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);

    QFile f(path);
    if (leaves.isEmpty() || !f.open(QIODevice::ReadWrite))
        return 0;
    QByteArray bytes = f.readAll();
    const int pageSize = pageSizeOf(bytes);
    for (const qint64 page : leaves) {
        const qsizetype start = (page - 1) * pageSize;
        const qsizetype at = bytes.indexOf(pattern, start);
        if (at < 0 || at + pattern.size() > start + pageSize || at + offset < start || at + offset >= start + pageSize)
            continue;
        bytes[at + offset] = char(bytes[at + offset] ^ mask);
        writeBack(f, bytes);
        return int(page);
    }
    return 0;
}

int flipBitInIndex(const QString &path, const QString &indexName, const QByteArray &key)
{
    return flipBitsInRecord(path, indexName, key, int(key.size()) - 1, 0x01);
}
