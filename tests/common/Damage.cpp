#include "Damage.h"

#include <QFile>

int damagePageHolding(const QString &path, const QByteArray &marker)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    QByteArray bytes = f.readAll();
    if (bytes.size() < 100)
        return 0;
    int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const qsizetype at = bytes.indexOf(marker, pageSize); // never on page 1
    if (at < 0)
        return 0;
    const qsizetype page = at / pageSize;
    bytes[page * pageSize] = char(0x07); // no b-tree page has type 7
    quint32 counter = (quint32(uchar(bytes[24])) << 24) | (quint32(uchar(bytes[25])) << 16)
                      | (quint32(uchar(bytes[26])) << 8) | quint32(uchar(bytes[27]));
    ++counter;
    for (int i = 0; i < 4; ++i)
        bytes[24 + i] = char(counter >> (24 - 8 * i));
    f.seek(0);
    f.write(bytes);
    f.close();
    return int(page) + 1;
}
