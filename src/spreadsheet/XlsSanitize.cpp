#include "spreadsheet/XlsSanitize.h"
#include "spreadsheet/BiffBytes.h"

#include <QSet>
#include <QStringDecoder>
#include <QVector>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <list>
#include <vector>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

namespace xls::detail {
namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kFormula = 0x0006;

constexpr int kMaxRecord = 8224;             // the longest record libfreexl reads
constexpr int kMaxXfs = 8192;                // libfreexl's table of cell formats holds no more
constexpr quint32 kMaxStrings = 1024 * 1024; // libfreexl refuses larger string tables
constexpr double kMaxDateSerial = 2958466;   // 10000-01-01; libfreexl counts dates day by day

const QByteArray kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

struct Record {
    quint16 type = 0;
    qsizetype pos = 0; // of the record header in the stream
    QByteArrayView body;
};

quint16 u16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<quint16>(b.data() + at); }
quint32 u32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<quint32>(b.data() + at); }
double f64(QByteArrayView b, qsizetype at)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.data() + at);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// An RK number as libfreexl decodes it.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// A cell as the user finds it in the sheet: "第2行B列" (row and column from 0).
QString cellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return QStringLiteral("第%1行%2列").arg(row + 1).arg(letters);
}

// Whether the shared string table that libfreexl gets can hold the text whole: not
// with a NUL character (libfreexl's texts end there) and not beyond two records
// (libfreexl misreads a string spread over more).
bool libfreexlReadsWhole(const QString &text)
{
    bool high = false;
    for (QChar ch : text) {
        if (ch.unicode() == 0)
            return false;
        high = high || ch.unicode() > 0xFF;
    }
    return 3 + text.size() * (high ? 2 : 1) <= 2 * kMaxRecord - 16;
}

// What libfreexl takes a number format for: it looks for the letters y, m, d, h
// and s anywhere in the format text. Returns a short text of the same kind
// ("ymdh" date and time, "ymd" date, "hms" time), or nothing for other formats.
QByteArray formatKind(const QString &format)
{
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (QChar ch : format) {
        switch (ch.toLatin1()) {
        case 'Y': case 'y': ++y; break;
        case 'M': case 'm': ++m; break;
        case 'D': case 'd': ++d; break;
        case 'H': case 'h': ++h; break;
        case 'S': case 's': ++s; break;
        default: break;
        }
    }
    if (y && m && d && h)
        return "ymdh";
    if ((y && m) || (m && d))
        return "ymd";
    if ((h && m) || (m && s))
        return "hms";
    return {};
}

bool isBuiltinDateFormat(quint16 format)
{
    return (format >= 14 && format <= 22) || (format >= 45 && format <= 47);
}

using Out = BiffBytes;

class Checker {
public:
    Checker(QByteArrayView stream, int sheet) : m_in(stream), m_wanted(sheet) {}

    std::optional<CheckedWorkbook> run(QString *error)
    {
        if (split() && globals() && sheet()) {
            if (std::optional<QByteArray> stream = build())
                return CheckedWorkbook{std::move(*stream), std::move(m_texts), std::move(m_booleans),
                                       std::move(m_formatted), std::move(m_formats), m_date1904, m_sheetCount, m_hidden};
        }
        if (error)
            *error = m_error;
        return std::nullopt;
    }

private:
    struct CellRecord {
        quint16 type; // the type written out
        QByteArrayView body;
    };

    QByteArrayView m_in;
    int m_wanted = 0;     // the sheet read (from 0)
    int m_sheetCount = 0; // the sheets the workbook lists
    bool m_hidden = false; // the sheet read is hidden
    QString m_error;
    QVector<Record> m_records;
    bool m_biff8 = true;
    int m_globalsEnd = 0; // index of the globals' EOF record
    QVector<Record> m_keptGlobals;
    std::list<QByteArray> m_synthetic; // bodies of records made here (stable addresses)
    int m_sheetIndex = -1;  // index in m_keptGlobals of the sheet's entry
    quint32 m_sheetPos = 0; // where the file puts the sheet
    bool m_hasSst = false;
    QVector<QString> m_strings;
    QVector<quint16> m_xfFormats;
    QSet<quint16> m_dateFormats;
    Record m_sheetBof;
    QVector<CellRecord> m_cells;
    int m_rows = 0;
    int m_columns = 0;
    int m_codePage = 1252; // of a BIFF5 file's texts
    QHash<quint32, QString> m_texts;
    QSet<quint32> m_booleans;
    QHash<quint16, QString> m_formats; // format number -> format text
    QHash<quint32, CheckedWorkbook::FormattedNumber> m_formatted;
    bool m_date1904 = false;

    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }
    bool damaged(const QString &what) { return fail(QStringLiteral("电子表格文件已损坏（%1）").arg(what)); }
    // The sheet read, as messages name it: "第一个工作表", "第2个工作表".
    QString sheetWords() const
    {
        return m_wanted == 0 ? QStringLiteral("第一个工作表") : QStringLiteral("第%1个工作表").arg(m_wanted + 1);
    }

    bool split()
    {
        qsizetype pos = 0;
        const qsizetype n = m_in.size();
        while (pos + 4 <= n) {
            const quint16 type = u16(m_in, pos);
            const quint16 size = u16(m_in, pos + 2);
            if (type == 0 && size == 0)
                break; // the rest is padding
            if (size > kMaxRecord)
                return damaged(QStringLiteral("记录过长"));
            if (pos + 4 + size > n)
                return damaged(QStringLiteral("数据不完整"));
            m_records.append({type, pos, m_in.sliced(pos + 4, size)});
            pos += 4 + size;
        }
        if (m_records.isEmpty() || m_records[0].type != kBof || m_records[0].body.size() < 4)
            return fail(QStringLiteral("文件不是有效的电子表格(*.xls)文件"));
        const quint16 version = u16(m_records[0].body, 0);
        if (version == 0x0600)
            m_biff8 = true;
        else if (version == 0x0500)
            m_biff8 = false;
        else
            return fail(QStringLiteral("不支持这种版本的电子表格文件，请在Excel中另存为“Excel 97-2003 工作簿(*.xls)”后再试"));
        if (u16(m_records[0].body, 2) != 0x0005)
            return fail(QStringLiteral("文件不是有效的电子表格(*.xls)文件"));
        return true;
    }

    // A BIFF8 string header at `at` of a record: the character count is read by the
    // caller; returns the offset of the first character, or -1 when the header
    // runs past the record.
    static qsizetype stringStart(QByteArrayView body, qsizetype flagsAt)
    {
        if (flagsAt >= body.size())
            return -1;
        const quint8 flags = quint8(body[flagsAt]);
        qsizetype at = flagsAt + 1;
        if (flags & 0x08)
            at += 2;
        if (flags & 0x04)
            at += 4;
        return at <= body.size() ? at : -1;
    }

    bool globals()
    {
        int sheets = 0;
        int i = 1;
        for (; i < m_records.size(); ++i) {
            const Record &r = m_records[i];
            const QByteArrayView b = r.body;
            if (r.type == kEof)
                break;
            switch (r.type) {
            case kFilePass:
                return fail(QStringLiteral("文件设有打开密码，请先在Excel中取消密码保护再试"));
            case kCodePage:
                // Texts of BIFF8 files are Unicode; only BIFF5 files need their code page.
                if (b.size() < 2)
                    return damaged(QStringLiteral("代码页记录"));
                if (!m_biff8) {
                    m_codePage = u16(b, 0);
                    m_keptGlobals.append(r);
                }
                break;
            case kDateMode:
                if (b.size() < 2)
                    return damaged(QStringLiteral("日期系统记录"));
                m_date1904 = u16(b, 0) == 1;
                m_keptGlobals.append(r);
                break;
            case kFormat: {
                if (!m_biff8) {
                    if (!biff5Format(r))
                        return false;
                    break;
                }
                if (b.size() < 5)
                    return damaged(QStringLiteral("数字格式记录"));
                const quint16 len = u16(b, 2);
                const qsizetype at = stringStart(b, 4);
                const int width = (quint8(b[4]) & 0x01) ? 2 : 1;
                if (len == 0 || at < 0 || at + qsizetype(len) * width > b.size())
                    return damaged(QStringLiteral("数字格式记录"));
                QString text;
                for (int k = 0; k < len; ++k)
                    text += QChar(width == 2 ? u16(b, at + 2 * k) : quint8(b[at + k]));
                if (!formatKind(text).isEmpty())
                    m_dateFormats.insert(u16(b, 0));
                m_formats.insert(u16(b, 0), text); // a later record of the same number holds
                m_keptGlobals.append(r);
                break;
            }
            case kXf:
                if (b.size() < 4)
                    return damaged(QStringLiteral("单元格格式记录"));
                if (m_xfFormats.size() >= kMaxXfs)
                    return damaged(QStringLiteral("单元格格式过多"));
                m_xfFormats.append(u16(b, 2));
                m_keptGlobals.append(r);
                break;
            case kBoundSheet: {
                if (b.size() < 8)
                    return damaged(QStringLiteral("工作表记录"));
                const int len = quint8(b[6]);
                const qsizetype end = m_biff8 ? 8 + qsizetype(len) * (quint8(b[7]) == 0 ? 1 : 2) : 7 + len;
                if (len == 0 || end > b.size())
                    return damaged(QStringLiteral("工作表名称"));
                if (sheets++ == m_wanted) {
                    m_sheetPos = u32(b, 0);
                    m_hidden = (quint8(b[4]) & 0x03) != 0; // 1 hidden, 2 very hidden
                    m_sheetIndex = int(m_keptGlobals.size());
                    m_keptGlobals.append(r);
                }
                break;
            }
            case kSst: {
                if (!m_biff8)
                    break;
                if (m_hasSst)
                    return damaged(QStringLiteral("共享字符串表重复"));
                m_hasSst = true;
                QVector<QByteArrayView> parts{b};
                while (i + 1 < m_records.size() && m_records[i + 1].type == kContinue)
                    parts.append(m_records[++i].body);
                if (!readStrings(parts))
                    return false;
                Record placeholder = r;
                m_keptGlobals.append(placeholder);
                break;
            }
            default:
                break; // fonts, styles, names, window settings ... are not needed
            }
        }
        if (i >= m_records.size())
            return damaged(QStringLiteral("数据不完整"));
        m_globalsEnd = i;
        m_sheetCount = sheets;
        if (sheets == 0)
            return fail(QStringLiteral("电子表格文件中没有工作表"));
        if (m_sheetIndex < 0)
            return fail(QStringLiteral("电子表格文件中没有%1").arg(sheetWords()));
        return true;
    }

    // libfreexl reads a BIFF5 number format from one byte too far: it takes the
    // first character for the length. So a BIFF5 format is only told by kind:
    // a date, date-and-time or time format goes out as a short made-up text of
    // that kind, laid out so that libfreexl reads it whole; other formats are
    // left out (libfreexl only looks for dates and times in them).
    bool biff5Format(const Record &r)
    {
        const QByteArrayView b = r.body;
        if (b.size() < 3 || 3 + quint8(b[2]) > b.size())
            return damaged(QStringLiteral("数字格式记录"));
        // The format's text in the file's code page; one that does not decode is taken
        // for General.
        const std::optional<QString> text = codePageText(b.sliced(3, quint8(b[2])));
        if (text)
            m_formats.insert(u16(b, 0), *text);
        else
            m_formats.remove(u16(b, 0));
        QString ascii; // what libfreexl takes the format for: the letters of dates and times
        for (int k = 0; k < quint8(b[2]); ++k)
            ascii += QChar(quint8(b[3 + k]) < 0x80 ? quint8(b[3 + k]) : 0);
        const QByteArray kind = formatKind(ascii);
        if (kind.isEmpty())
            return true;
        QByteArray body;
        body.append(b.data(), 2); // the format's number
        body.append(char(kind.size() + 1));
        body.append(char(kind.size() + 1)); // read by libfreexl as the length
        body.append(kind);
        m_synthetic.push_back(body);
        m_dateFormats.insert(u16(b, 0));
        m_keptGlobals.append(Record{kFormat, r.pos, QByteArrayView(m_synthetic.back())});
        return true;
    }

    // The shared string table, read as the format describes it: a string whose
    // characters go on in the next record starts that record with a new flags byte;
    // formatting runs and phonetic data are skipped, wherever they end.
    bool readStrings(const QVector<QByteArrayView> &parts)
    {
        if (parts[0].size() < 8)
            return damaged(QStringLiteral("共享字符串表"));
        const quint32 count = u32(parts[0], 4);
        if (count > kMaxStrings)
            return damaged(QStringLiteral("共享字符串过多"));
        int part = 0;
        qsizetype pos = 8;
        // Raw bytes across record ends.
        auto read = [&](qsizetype n, char *to) -> bool {
            while (n > 0) {
                if (pos >= parts[part].size()) {
                    if (part + 1 >= parts.size())
                        return false;
                    ++part;
                    pos = 0;
                    continue;
                }
                const qsizetype take = qMin(n, parts[part].size() - pos);
                if (to) {
                    std::memcpy(to, parts[part].data() + pos, size_t(take));
                    to += take;
                }
                pos += take;
                n -= take;
            }
            return true;
        };
        m_strings.reserve(int(qMin<quint32>(count, 65536)));
        for (quint32 k = 0; k < count; ++k) {
            char head[3];
            if (!read(3, head))
                return damaged(QStringLiteral("共享字符串表不完整"));
            const quint16 chars = qFromLittleEndian<quint16>(head);
            quint8 flags = quint8(head[2]);
            quint32 skip = 0;
            if (flags & 0x08) {
                char runs[2];
                if (!read(2, runs))
                    return damaged(QStringLiteral("共享字符串表不完整"));
                skip += 4u * qFromLittleEndian<quint16>(runs);
            }
            if (flags & 0x04) {
                char ext[4];
                if (!read(4, ext))
                    return damaged(QStringLiteral("共享字符串表不完整"));
                const quint32 extSize = qFromLittleEndian<quint32>(ext);
                if (extSize > quint32(m_in.size()))
                    return damaged(QStringLiteral("共享字符串表"));
                skip += extSize;
            }
            bool high = flags & 0x01;
            QString text;
            text.reserve(chars);
            int left = chars;
            while (left > 0) {
                if (pos >= parts[part].size()) {
                    if (part + 1 >= parts.size())
                        return damaged(QStringLiteral("共享字符串表不完整"));
                    ++part;
                    pos = 0;
                    if (parts[part].isEmpty())
                        return damaged(QStringLiteral("共享字符串表"));
                    high = quint8(parts[part][0]) & 0x01;
                    pos = 1;
                    continue;
                }
                const qsizetype avail = parts[part].size() - pos;
                const int n = int(qMin<qsizetype>(left, high ? avail / 2 : avail));
                if (n == 0)
                    return damaged(QStringLiteral("共享字符串表"));
                const char *p = parts[part].data() + pos;
                for (int c = 0; c < n; ++c)
                    text += QChar(high ? qFromLittleEndian<quint16>(p + 2 * c) : quint8(p[c]));
                pos += qsizetype(n) * (high ? 2 : 1);
                left -= n;
            }
            if (!read(skip, nullptr))
                return damaged(QStringLiteral("共享字符串表不完整"));
            for (int c = 0; c < text.size(); ++c) {
                const QChar ch = text.at(c);
                if (ch.isHighSurrogate() && c + 1 < text.size() && text.at(c + 1).isLowSurrogate()) {
                    ++c;
                    continue;
                }
                if (ch.isSurrogate())
                    return damaged(QStringLiteral("文字中有无效字符"));
            }
            m_strings.append(text);
        }
        return true;
    }

    // A text stored in its cell record (LABEL): one with a NUL character is kept whole
    // here, since libfreexl would end it at the NUL. BIFF5 texts are in the file's code page.
    bool labelText(QByteArrayView chars, int width, int row, int col)
    {
        if (width == 2) {
            QString text;
            for (qsizetype k = 0; k + 1 < chars.size(); k += 2)
                text += QChar(qFromLittleEndian<quint16>(chars.data() + k));
            if (text.contains(QChar(0)))
                m_texts.insert(cellKey(row, col), text);
            return true;
        }
        if (!chars.contains('\0'))
            return true;
        if (m_biff8) {
            m_texts.insert(cellKey(row, col), QString::fromLatin1(chars.data(), chars.size()));
            return true;
        }
        const std::optional<QString> text = codePageText(chars);
        if (!text)
            return fail(QStringLiteral("%1的%2的文字中有空字符（NUL），不能读取").arg(sheetWords(), cellName(row, col)));
        m_texts.insert(cellKey(row, col), *text);
        return true;
    }

    // 8-bit text of a BIFF5 file in its code page; nothing when it does not decode.
    std::optional<QString> codePageText(QByteArrayView chars) const
    {
        const QByteArray codec = m_codePage == 1200 ? QByteArray("UTF-16LE") : "CP" + QByteArray::number(m_codePage);
        QStringDecoder decode(codec.constData());
        const QString text = decode.isValid() ? decode.decode(chars) : QString();
        if (!decode.isValid() || decode.hasError())
            return std::nullopt;
        return text;
    }

    bool isDateCell(quint16 xf) const
    {
        if (xf >= m_xfFormats.size())
            return false;
        const quint16 format = m_xfFormats[xf];
        return isBuiltinDateFormat(format) || m_dateFormats.contains(format);
    }

    bool checkNumber(double v, quint16 xf, int row, int col)
    {
        if (!std::isfinite(v))
            return damaged(QStringLiteral("%1的数值无效").arg(cellName(row, col)));
        if (isDateCell(xf) && !(v >= 0 && v < kMaxDateSerial))
            return fail(QStringLiteral("%1的%2的日期超出范围").arg(sheetWords(), cellName(row, col)));
        if (xf < m_xfFormats.size() && m_xfFormats[xf] != 0)
            m_formatted.insert(cellKey(row, col), {m_xfFormats[xf], v});
        return true;
    }

    bool sheet()
    {
        int k = m_globalsEnd + 1;
        while (k < m_records.size() && !(m_records[k].pos == qsizetype(m_sheetPos) && m_records[k].type == kBof))
            ++k;
        if (k >= m_records.size() || m_records[k].body.size() < 4)
            return damaged(QStringLiteral("找不到%1的数据").arg(sheetWords()));
        m_sheetBof = m_records[k];
        int depth = 0;
        int lastRow = -1, lastCol = -1;
        for (++k;; ++k) {
            if (k >= m_records.size())
                return damaged(QStringLiteral("数据不完整"));
            const Record &r = m_records[k];
            if (r.type == kBof) {
                ++depth; // an embedded chart: left out
                continue;
            }
            if (r.type == kEof) {
                if (depth == 0)
                    break;
                --depth;
                continue;
            }
            if (depth > 0)
                continue;
            const QByteArrayView b = r.body;
            int row = 0, first = 0, last = 0;
            quint16 type = r.type;
            switch (r.type) {
            case kFormula:
                if (b.size() >= 4)
                    return fail(QStringLiteral("%1的%2是公式，请在Excel中把公式转换成数值（复制后“选择性粘贴”为数值）再试")
                                    .arg(sheetWords(), cellName(u16(b, 0), u16(b, 2))));
                return damaged(QStringLiteral("公式记录"));
            case kNumber:
                if (b.size() < 14)
                    return damaged(QStringLiteral("数值记录"));
                row = u16(b, 0);
                first = last = u16(b, 2);
                if (last < kMaxColumns && !checkNumber(f64(b, 6), u16(b, 4), row, first))
                    return false;
                break;
            case kRk:
                if (b.size() < 10)
                    return damaged(QStringLiteral("数值记录"));
                row = u16(b, 0);
                first = last = u16(b, 2);
                if (last < kMaxColumns && !checkNumber(rkValue(u32(b, 6)), u16(b, 4), row, first))
                    return false;
                break;
            case kMulRk: {
                if (b.size() < 6)
                    return damaged(QStringLiteral("数值记录"));
                row = u16(b, 0);
                first = u16(b, 2);
                int n = 0;
                for (qsizetype off = 4; off + 6 < b.size(); off += 6, ++n)
                    if (first + n < kMaxColumns && !checkNumber(rkValue(u32(b, off + 2)), u16(b, off), row, first + n))
                        return false;
                if (n == 0)
                    continue;
                last = first + n - 1;
                break;
            }
            case kBoolErr:
                if (b.size() < 8)
                    return damaged(QStringLiteral("逻辑值记录"));
                row = u16(b, 0);
                first = last = u16(b, 2);
                if (b[7] != 0)
                    return fail(QStringLiteral("%1的%2是错误值，请改正后再试").arg(sheetWords(), cellName(row, first)));
                if (first < kMaxColumns)
                    m_booleans.insert(cellKey(row, first));
                break;
            case kLabel:
            case kRString: {
                // A formatted text (RSTRING) starts as a plain text record does.
                type = kLabel;
                if (b.size() < 8)
                    return damaged(QStringLiteral("文字记录"));
                row = u16(b, 0);
                first = last = u16(b, 2);
                const quint16 len = u16(b, 6);
                if (len == 0)
                    continue; // empty text: a blank cell
                // BIFF8 puts a flags byte before the characters; a record that ends
                // before it is damaged.
                const qsizetype at = m_biff8 ? stringStart(b, 8) : 8;
                if (at < 0)
                    return damaged(QStringLiteral("文字记录"));
                const int width = m_biff8 && (quint8(b[8]) & 0x01) ? 2 : 1;
                if (at + qsizetype(len) * width > b.size())
                    return damaged(QStringLiteral("文字记录"));
                if (first < kMaxColumns && !labelText(b.sliced(at, qsizetype(len) * width), width, row, first))
                    return false;
                break;
            }
            case kLabelSst: {
                if (!m_biff8)
                    continue;
                if (b.size() < 10)
                    return damaged(QStringLiteral("文字记录"));
                row = u16(b, 0);
                first = last = u16(b, 2);
                const quint32 index = u32(b, 6);
                if (index >= quint32(m_strings.size()))
                    return damaged(QStringLiteral("%1的文字不在共享字符串表中").arg(cellName(row, first)));
                const QString &text = m_strings[int(index)];
                if (text.isEmpty())
                    continue;
                if (first < kMaxColumns && !libfreexlReadsWhole(text))
                    m_texts.insert(cellKey(row, first), text);
                break;
            }
            default:
                continue; // blanks, row and column settings, comments ...
            }
            if (last >= kMaxColumns)
                return fail(QStringLiteral("工作表超过%1列，不能读取").arg(kMaxColumns));
            if (!m_biff8 && row >= 0xFFFF)
                return fail(QStringLiteral("工作表的行数过多，不能读取"));
            lastRow = qMax(lastRow, row);
            lastCol = qMax(lastCol, last);
            m_cells.append({type, b});
        }
        m_rows = lastRow + 1;
        m_columns = lastCol + 1;
        if (m_rows > kMaxRows)
            return fail(QStringLiteral("工作表超过%1行，不能读取").arg(kMaxRows));
        if (qint64(m_rows) * m_columns > kMaxCells)
            return fail(QStringLiteral("工作表的单元格过多（超过%1个），不能读取").arg(kMaxCells));

        // Two records for one cell: libfreexl would keep the last and lose track of the first.
        std::vector<bool> seen(size_t(m_rows) * size_t(m_columns));
        for (const CellRecord &c : m_cells) {
            const int row = u16(c.body, 0);
            const int first = u16(c.body, 2);
            int n = 1;
            if (c.type == kMulRk) {
                n = 0;
                for (qsizetype off = 4; off + 6 < c.body.size(); off += 6)
                    ++n;
            }
            for (int col = first; col < first + n; ++col) {
                const size_t at = size_t(row) * size_t(m_columns) + size_t(col);
                if (seen[at])
                    return damaged(QStringLiteral("%1的单元格重复").arg(cellName(row, col)));
                seen[at] = true;
            }
        }
        return true;
    }

    // A shared string table in the plain form that libfreexl reads correctly: every
    // string whole in one record, or, when longer than a record, in two.
    bool writeStrings(Out &out)
    {
        Out rec;
        quint16 type = kSst;
        rec.u32(quint32(m_strings.size()));
        rec.u32(quint32(m_strings.size()));
        int headerSize = 8;
        auto flush = [&] {
            out.record(type, rec.data);
            rec.data.clear();
            type = kContinue;
            headerSize = 0;
        };
        for (const QString &stored : m_strings) {
            // An empty string is not allowed there; cells that show it are left out. A
            // text that libfreexl cannot read whole gets a stand-in: the reader takes the
            // cell's text from CheckedWorkbook::texts.
            const QString s = stored.isEmpty() || !libfreexlReadsWhole(stored) ? QStringLiteral(" ") : stored;
            bool high = false;
            for (QChar ch : s)
                high = high || ch.unicode() > 0xFF;
            const int width = high ? 2 : 1;
            const qsizetype len = s.size();
            auto chars = [&](qsizetype from, qsizetype count) {
                for (qsizetype c = from; c < from + count; ++c) {
                    if (high)
                        rec.u16(s.at(c).unicode());
                    else
                        rec.u8(quint8(s.at(c).unicode()));
                }
            };
            if (3 + len * width > kMaxRecord - rec.data.size() && rec.data.size() > headerSize)
                flush();
            const qsizetype room = kMaxRecord - rec.data.size();
            rec.u16(quint16(len));
            rec.u8(high ? 1 : 0);
            if (3 + len * width <= room) {
                chars(0, len);
                continue;
            }
            const qsizetype firstPart = (room - 3) / width;
            if (1 + (len - firstPart) * width > kMaxRecord)
                return fail(QStringLiteral("单元格的文字太长，不能读取"));
            chars(0, firstPart);
            flush();
            rec.u8(high ? 1 : 0);
            chars(firstPart, len - firstPart);
        }
        flush();
        return true;
    }

    std::optional<QByteArray> build()
    {
        Out out;
        out.record(kBof, m_records[0].body);
        qsizetype sheetPosAt = -1;
        for (int k = 0; k < m_keptGlobals.size(); ++k) {
            const Record &r = m_keptGlobals[k];
            if (r.type == kSst) {
                if (!writeStrings(out))
                    return std::nullopt;
            } else {
                if (k == m_sheetIndex)
                    sheetPosAt = out.data.size() + 4;
                out.record(r.type, r.body);
            }
        }
        out.record(kEof, {});
        qToLittleEndian(quint32(out.data.size()), out.data.data() + sheetPosAt);

        out.record(kBof, m_sheetBof.body);
        Out dim;
        if (m_biff8) {
            dim.u32(0);
            dim.u32(quint32(m_rows));
        } else {
            dim.u16(0);
            dim.u16(quint16(m_rows));
        }
        dim.u16(0);
        dim.u16(quint16(m_columns));
        dim.u16(0);
        out.record(kDimensions, dim.data);
        for (const CellRecord &c : m_cells)
            out.record(c.type, c.body);
        out.record(kEof, {});
        // libfreexl reads streams below 4096 bytes from the compound file's small-block
        // area; a full-size stream keeps it on the plain path. The zeros end the records.
        if (out.data.size() < 4096)
            out.data.append(QByteArray(4096 - out.data.size(), '\0'));
        return out.data;
    }
};

QString gsfFailure(GError *err)
{
    if (err)
        g_error_free(err);
    return QStringLiteral("电子表格文件已损坏（文件结构无效）");
}

} // namespace

std::optional<CheckedWorkbook> checkedWorkbookStream(const QByteArray &file, QString *error, int sheet)
{
    auto fail = [&](const QString &why) -> std::optional<CheckedWorkbook> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (file.isEmpty())
        return fail(QStringLiteral("文件是空的，不是电子表格(*.xls)文件"));
    if (file.size() > kMaxFileBytes)
        return fail(QStringLiteral("文件超过%1MB，不能作为电子表格读取").arg(kMaxFileBytes / (1024 * 1024)));
    if (file.startsWith("PK\x03\x04"))
        return fail(QStringLiteral("这是Excel 2007及以后版本的工作簿(*.xlsx)，请在Excel中另存为“Excel 97-2003 工作簿(*.xls)”后再试"));
    if (!file.startsWith(kOle2Magic))
        return fail(QStringLiteral("文件不是有效的电子表格(*.xls)文件"));

    // libgsf keeps no track of directory entries hung beside the root entry and
    // leaks them; the format allows none there.
    {
        if (file.size() < 512)
            return fail(QStringLiteral("电子表格文件已损坏（文件结构无效）"));
        const int shift = qFromLittleEndian<quint16>(file.constData() + 0x1E);
        if (shift != 9 && shift != 12)
            return fail(QStringLiteral("电子表格文件已损坏（文件结构无效）"));
        const qint64 root = (qint64(qFromLittleEndian<quint32>(file.constData() + 0x30)) + 1) << shift;
        if (root + 128 > file.size() || qFromLittleEndian<quint32>(file.constData() + root + 0x44) != 0xFFFFFFFFu
            || qFromLittleEndian<quint32>(file.constData() + root + 0x48) != 0xFFFFFFFFu)
            return fail(QStringLiteral("电子表格文件已损坏（文件结构无效）"));
    }

    static const bool inited = [] {
        gsf_init();
        // libgsf reports the broken structure of a damaged file as critical
        // warnings on the console before it fails; the caller gets the failure.
        const auto quiet = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
        g_log_set_handler("libgsf:msole", quiet, [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        g_log_set_handler("libgsf", quiet, [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        return true;
    }();
    Q_UNUSED(inited);

    GsfInput *source = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    if (!source)
        return fail(QStringLiteral("内存不足，无法读取电子表格文件"));
    GError *err = nullptr;
    GsfInfile *ole = gsf_infile_msole_new(source, &err);
    g_object_unref(source);
    if (!ole)
        return fail(gsfFailure(err));
    if (err)
        g_error_free(err);

    GsfInput *book = gsf_infile_child_by_name(ole, "Workbook");
    if (!book)
        book = gsf_infile_child_by_name(ole, "Book");
    g_object_unref(ole);
    if (!book)
        return fail(QStringLiteral("文件不是有效的电子表格(*.xls)文件（没有工作簿数据）"));
    const gsf_off_t size = gsf_input_size(book);
    QByteArray stream;
    if (size >= 4 && size <= file.size()) {
        stream.resize(qsizetype(size));
        if (!gsf_input_read(book, size, reinterpret_cast<guint8 *>(stream.data())))
            stream.clear();
    }
    g_object_unref(book);
    if (stream.isEmpty())
        return fail(QStringLiteral("电子表格文件已损坏（工作簿数据不完整）"));

    return Checker(stream, sheet).run(error);
}

} // namespace xls::detail
