#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <cstring>

namespace xls {

// Little-endian bytes of a BIFF workbook stream, as the writer and the reader's clean copy
// build them.
class BiffBytes {
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void raw(QByteArrayView b) { data.append(b.data(), b.size()); }
    int size() const { return int(data.size()); }
    // A record: its type, its length and its body.
    void record(quint16 type, QByteArrayView body)
    {
        u16(type);
        u16(quint16(body.size()));
        raw(body);
    }
};

} // namespace xls
