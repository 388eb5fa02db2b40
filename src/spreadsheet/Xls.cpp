#include "spreadsheet/Xls.h"
#include "spreadsheet/BiffBytes.h"
#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/XlsSanitize.h"
#include "db/DbFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <vector>
#include <cstring>
#include <string>
#include <string_view>

#include <freexl.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

// The writer produces a BIFF8 workbook stream ("Workbook") inside an OLE2
// compound file: the workbook globals (BOF, code page, window, fonts, cell
// formats, the Normal style, the sheet directory, the shared string table with
// its index, EOF) followed by one worksheet (BOF, dimensions, window, one
// LABELSST or NUMBER record per filled cell, EOF). Strings are stored once in
// the shared string table, as 8-bit characters when every character fits and as
// UTF-16 otherwise.

namespace xls {
namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;

constexpr int kMaxRecordData = 8224;
constexpr int kMaxCols = 256;
constexpr int kMaxCellChars = 32767;
constexpr size_t kCellBlock = size_t(1) << 20; // bytes of cell records in one block
constexpr quint16 kCellXf = 15;  // the first cell format after the 15 style formats
constexpr quint16 kMoneyXf = 16; // a cell format showing two decimals
constexpr quint16 kMoneyFormat = 164; // the first number format index free for the file's own

using Bytes = BiffBytes;

bool needsHighByte(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// Characters of a string in the given width, without header.
void appendChars(Bytes &out, const QString &s, int from, int count, bool high)
{
    for (int i = from; i < from + count; ++i) {
        const quint16 u = s.at(i).unicode();
        if (high)
            out.u16(u);
        else
            out.u8(quint8(u));
    }
}

void record(Bytes &out, quint16 type, const Bytes &body) { out.record(type, body.data); }

// ShortXLUnicodeString: 8-bit count, flags, characters.
void shortString(Bytes &out, const QString &s)
{
    const bool high = needsHighByte(s);
    out.u8(quint8(s.size()));
    out.u8(high ? 1 : 0);
    appendChars(out, s, 0, int(s.size()), high);
}

void writeBof(Bytes &out, quint16 kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0x00000041);
    b.u32(0x00000006);
    record(out, kBof, b);
}

void writeFonts(Bytes &out)
{
    // Four fonts (font index 4 does not exist in BIFF).
    for (int i = 0; i < 4; ++i) {
        Bytes b;
        b.u16(200);    // 10 points in twentieths
        b.u16(0);      // no attributes
        b.u16(0x7FFF); // automatic colour
        b.u16(400);    // normal weight
        b.u16(0);      // no super/subscript
        b.u8(0);       // no underline
        b.u8(0);       // family
        b.u8(134);     // GB2312 character set
        b.u8(0);
        shortString(b, QStringLiteral("宋体"));
        record(out, kFont, b);
    }
}

// The number format of money cells: "0.00", so that 1234.50 shows as 1234.50.
void writeFormats(Bytes &out)
{
    Bytes b;
    const QString code = QStringLiteral("0.00");
    b.u16(kMoneyFormat);
    b.u16(quint16(code.size()));
    b.u8(0); // 8-bit characters
    appendChars(b, code, 0, int(code.size()), false);
    record(out, kFormat, b);
}

void writeXfs(Bytes &out)
{
    auto xf = [&out](bool style, quint16 format = 0) {
        Bytes b;
        b.u16(0);                     // font
        b.u16(format);                // number format: 0 "General"
        b.u16(style ? 0xFFF5 : 0x0001); // style XF (locked, parent 0xFFF) or cell XF (locked, parent 0)
        b.u8(0x20);                   // bottom aligned
        b.u8(0);                      // rotation
        b.u8(0);                      // indent, shrink, direction
        b.u8(style ? 0xF4 : format ? 0x04 : 0x00); // attributes used (the number format of its own)
        b.u32(0);                     // borders
        b.u32(0);                     // border colours
        b.u16(0x20C0);                // pattern colours: automatic
        record(out, kXf, b);
    };
    for (int i = 0; i < 15; ++i)
        xf(true);
    xf(false);               // kCellXf
    xf(false, kMoneyFormat); // kMoneyXf
}

struct Pos {
    quint32 streamPos;
    quint16 recordOffset;
};

// The shared string table, split into CONTINUE records where it grows past the
// record size, and its index (EXTSST).
void writeSst(Bytes &out, const QVector<QString> &strings, quint32 totalRefs)
{
    const int unique = int(strings.size());
    // At most 128 buckets of at most 65535 strings each: beyond 8,388,480 strings the
    // index leaves the last ones out (readers find every string without it).
    const int perBucket = qBound(8, unique / 128 + 1, 0xFFFF);
    QVector<Pos> buckets;

    Bytes rec;
    quint16 recType = kSst;
    rec.u32(totalRefs);
    rec.u32(quint32(unique));
    auto flush = [&] {
        record(out, recType, rec);
        rec = Bytes();
        recType = kContinue;
    };

    for (int i = 0; i < unique; ++i) {
        const QString &s = strings[i];
        const bool high = needsHighByte(s);
        const int width = high ? 2 : 1;
        const int len = int(s.size());
        // The count and flags stay together with at least the first character.
        // A long string that would run over three records starts a new one
        // when it then fits in two: libfreexl misreads strings spread over more.
        const int bytes = 3 + len * width;
        const int room = kMaxRecordData - rec.size();
        if (room < 3 + (len > 0 ? width : 0)
            || (bytes > room + kMaxRecordData - 1 && bytes <= 2 * kMaxRecordData - 1 && rec.size() > 0))
            flush();
        if (i % perBucket == 0 && buckets.size() < 128)
            buckets.append({quint32(out.size() + 4 + rec.size()), quint16(4 + rec.size())});
        rec.u16(quint16(len));
        rec.u8(high ? 1 : 0);
        int pos = 0;
        while (pos < len) {
            int room = (kMaxRecordData - rec.size()) / width;
            if (room <= 0) {
                flush();
                rec.u8(high ? 1 : 0); // a continued string repeats its width flag
                room = (kMaxRecordData - 1) / width;
            }
            int n = qMin(room, len - pos);
            // Keep a surrogate pair in one record.
            if (n < len - pos && n > 0 && s.at(pos + n - 1).isHighSurrogate())
                --n;
            if (n <= 0) {
                flush();
                rec.u8(high ? 1 : 0);
                continue;
            }
            appendChars(rec, s, pos, n, high);
            pos += n;
        }
    }
    flush();

    Bytes ext;
    ext.u16(quint16(perBucket));
    for (const Pos &p : buckets) {
        ext.u32(p.streamPos);
        ext.u16(p.recordOffset);
        ext.u16(0);
    }
    record(out, kExtSst, ext);
}

// The compound file is put together in memory from the stream's parts as they lie
// (nothing is copied into one piece first) and written as a whole file of ours (under
// a temporary name, renamed into place), so that a failure names the file and the
// cause in Chinese, never a temporary file.
bool writeCompoundFile(const QString &path, const std::vector<QByteArrayView> &stream, QString *error)
{
    static const bool inited = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(inited);

    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(memory);
    GsfOutput *child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = child != nullptr;
    for (const QByteArrayView part : stream)
        ok = ok && gsf_output_write(child, gsf_off_t(part.size()), reinterpret_cast<const guint8 *>(part.data()));
    if (child) {
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    const auto *bytes = reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory)));
    const QByteArrayView file(bytes, ok && bytes ? qsizetype(gsf_output_size(memory)) : 0);
    bool written = false;
    if (!file.isEmpty()) {
        try {
            dbfile::writeWholeFile(path, file);
            written = true;
        } catch (const SqlError &e) {
            if (error)
                *error = e.message();
        }
    } else if (error) {
        *error = QStringLiteral("无法写入文件“%1”：内存不足").arg(QDir::toNativeSeparators(path));
    }
    g_object_unref(memory);
    return written;
}

} // namespace

namespace {

// The name of the sheet at index (from 0): the first sheet's name ("Sheet 1" when it has
// none), its number counted on ("Sheet 1", "Sheet 2", ...); a name that ends in no
// number gets one (" 2", " 3", ...).
QString sheetNameAt(const QString &first, int index)
{
    const QString name = first.isEmpty() ? QStringLiteral("Sheet 1") : first.left(31);
    if (index == 0)
        return name;
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1) >= u'0' && name.at(digits - 1) <= u'9')
        --digits;
    bool numbered = false;
    const qint64 number = name.mid(digits).toLongLong(&numbered);
    const QString base = numbered ? name.left(digits) : name + u' ';
    const QString counted = QString::number((numbered ? number : 1) + index);
    return base.left(31 - counted.size()) + counted;
}

// A byte count as the user reads it: 2GB, 500MB, 64KB.
QString sizeText(qint64 bytes)
{
    if (bytes >= 1'000'000'000 && bytes % 1'000'000'000 == 0)
        return QStringLiteral("%1GB").arg(bytes / 1'000'000'000);
    if (bytes >= 1'000'000 && bytes % 1'000'000 == 0)
        return QStringLiteral("%1MB").arg(bytes / 1'000'000);
    if (bytes >= 1000 && bytes % 1000 == 0)
        return QStringLiteral("%1KB").arg(bytes / 1000);
    return QStringLiteral("%1字节").arg(bytes);
}

// Why data that no .xls file can hold are not written: the reason, and that trying
// again does not help.
QString tooLargeForXls(qint64 maxBytes)
{
    return QStringLiteral("数据太多，超过电子表格(*.xls)文件的大小上限（%1），重试也不能导出。请缩小查询范围，分几次导出。")
        .arg(sizeText(maxBytes));
}

} // namespace

// The cells are written as they come into a buffer of cell records, their texts
// gathered into the shared string table in order of first use; the workbook is put
// together around them at the end.
struct SheetWriter::Impl {
    QString name;
    int headingRows = 0;
    qint64 maxBytes = kMaxWorkbookBytes;
    int rows = 0;    // of the current sheet
    int lastCol = 0; // of the current sheet
    QString error;
    // The cell records in order, in blocks that are never moved as they fill: a large
    // sheet is not copied over and over while it grows. Each sheet starts a block.
    std::vector<std::string> cells;
    size_t cellTotal = 0; // bytes of the cell records
    // The sheets before the current one, and where the current one starts.
    struct Part {
        size_t firstBlock = 0; // its first block of cell records
        int rows = 0;
        int lastCol = 0;
    };
    std::vector<Part> fullSheets;
    size_t sheetFirstBlock = 0;
    // The heading rows' cell records at the start of the first sheet: their bytes, the
    // texts among them and their width, known once the first row below them begins.
    size_t headingBytes = 0;
    quint32 headingRefs = 0;
    int headingWidth = 0;
    QHash<QString, quint32> index;
    QVector<QString> strings;
    qint64 stringBytes = 0; // the shared strings at most take (two bytes a character)
    quint32 refs = 0;
    // Texts that many cells share (a partner's name, a type, a date) mostly come as the
    // same QString: they are found by the address of their characters before their
    // characters are hashed. An entry holds its text, so that the address stays its own.
    struct Recent {
        QString text;
        quint32 index = 0;
    };
    std::vector<Recent> recent = std::vector<Recent>(1024);

    quint32 stringIndex(const QString &text)
    {
        Recent &r = recent[(quintptr(text.constData()) >> 4) % recent.size()];
        if (r.text.constData() == text.constData() && r.text.size() == text.size() && !text.isEmpty())
            return r.index;
        auto it = index.constFind(text);
        if (it == index.constEnd()) {
            it = index.insert(text, quint32(strings.size()));
            strings.append(text);
            stringBytes += 3 + 2 * qint64(text.size());
        }
        r.text = text;
        r.index = *it;
        return *it;
    }

    void cell(quint16 type, int column, quint16 xf, const char *value, int valueSize)
    {
        char rec[18];
        qToLittleEndian(type, rec);
        qToLittleEndian(quint16(6 + valueSize), rec + 2);
        qToLittleEndian(quint16(rows - 1), rec + 4);
        qToLittleEndian(quint16(column), rec + 6);
        qToLittleEndian(xf, rec + 8);
        std::memcpy(rec + 10, value, size_t(valueSize));
        const size_t size = size_t(10 + valueSize);
        if (cells.empty() || cells.back().size() + size > cells.back().capacity()) {
            cells.emplace_back();
            cells.back().reserve(kCellBlock);
        }
        cells.back().append(rec, size);
        cellTotal += size;
    }

    // Ends the current sheet and starts the next with the heading rows.
    void nextSheet()
    {
        fullSheets.push_back({sheetFirstBlock, rows, lastCol});
        sheetFirstBlock = cells.size();
        cells.emplace_back();
        cells.back().reserve(qMax(kCellBlock, headingBytes));
        size_t left = headingBytes;
        for (size_t b = 0; left > 0; ++b) {
            const size_t n = qMin(left, cells[b].size());
            cells.back().append(cells[b], 0, n);
            left -= n;
        }
        cellTotal += headingBytes;
        refs += headingRefs;
        rows = headingRows;
        lastCol = headingWidth;
    }

    // The blocks of cell records of sheet (from 0): from first up to before end.
    std::pair<size_t, size_t> sheetBlocks(size_t sheet) const
    {
        const size_t first = sheet < fullSheets.size() ? fullSheets[sheet].firstBlock : sheetFirstBlock;
        const size_t end = sheet + 1 < fullSheets.size() ? fullSheets[sheet + 1].firstBlock
                           : sheet < fullSheets.size()   ? sheetFirstBlock
                                                         : cells.size();
        return {first, end};
    }

    size_t sheetCellBytes(size_t sheet) const
    {
        const auto [first, end] = sheetBlocks(sheet);
        size_t n = 0;
        for (size_t b = first; b < end; ++b)
            n += cells[b].size();
        return n;
    }

    // At most the bytes of the workbook stream so far: the cell records, the strings with
    // their record headers and index, the globals and the sheets' own records.
    qint64 streamBytesAtMost() const
    {
        return qint64(cellTotal) + stringBytes + stringBytes / 1024 + 5 * qint64(strings.size()) + 16384
               + 128 * qint64(fullSheets.size() + 1);
    }

    // The workbook stream in pieces around the sheets' cell records: joints[0] (the
    // workbook globals and the first sheet's start), the first sheet's cell records,
    // joints[1] (its end and the next sheet's start), ..., joints[n] (the last sheet's
    // end); nothing when the data do not fit (error set).
    bool parts(std::vector<QByteArray> *joints, QString *error) const;

    // The workbook stream as the pieces that make it, in order: the joints with each
    // sheet's blocks of cell records between them, as they lie (nothing is copied).
    std::vector<QByteArrayView> pieces(const std::vector<QByteArray> &joints) const
    {
        std::vector<QByteArrayView> out;
        for (size_t i = 0; i + 1 < joints.size(); ++i) {
            out.emplace_back(joints[i]);
            const auto [first, end] = sheetBlocks(i);
            for (size_t b = first; b < end; ++b)
                out.emplace_back(cells[b].data(), qsizetype(cells[b].size()));
        }
        out.emplace_back(joints.back());
        return out;
    }
};

SheetWriter::SheetWriter(const QString &sheetName, int headingRows, qint64 maxBytes) : d(std::make_unique<Impl>())
{
    d->name = sheetName;
    d->headingRows = qMax(0, headingRows);
    d->maxBytes = maxBytes;
}

SheetWriter::~SheetWriter() = default;
SheetWriter::SheetWriter(SheetWriter &&) noexcept = default;
SheetWriter &SheetWriter::operator=(SheetWriter &&) noexcept = default;

bool SheetWriter::nextRow(int width)
{
    if (!d->error.isEmpty())
        return false;
    if (width > kMaxCols) {
        d->error = QStringLiteral("数据超过电子表格的列数上限（%1列），重试也不能导出。").arg(kMaxCols);
        return false;
    }
    if (d->fullSheets.empty() && d->rows == d->headingRows) {
        d->headingBytes = d->cellTotal;
        d->headingRefs = d->refs;
        d->headingWidth = d->lastCol;
    }
    if (d->rows >= kSheetRows) {
        if (d->headingRows >= kSheetRows) {
            d->error = QStringLiteral("数据超过电子表格的行数上限（%1行），重试也不能导出。").arg(kSheetRows);
            return false;
        }
        d->nextSheet();
    }
    if (d->streamBytesAtMost() > d->maxBytes) {
        d->error = tooLargeForXls(d->maxBytes);
        return false;
    }
    ++d->rows;
    d->lastCol = qMax(d->lastCol, width);
    return true;
}

void SheetWriter::text(int column, const QString &text)
{
    if (text.isEmpty() || d->rows == 0 || !d->error.isEmpty())
        return;
    ++d->refs;
    const quint32 at = d->stringIndex(text.size() > kMaxCellChars ? text.left(kMaxCellChars) : text);
    char value[4];
    qToLittleEndian(at, value);
    d->cell(kLabelSst, column, kCellXf, value, 4);
}

void SheetWriter::number(int column, double value, bool money)
{
    if (!std::isfinite(value) || d->rows == 0 || !d->error.isEmpty())
        return;
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    d->cell(kNumber, column, money ? kMoneyXf : kCellXf, bytes, 8);
}

bool SheetWriter::Impl::parts(std::vector<QByteArray> *joints, QString *why) const
{
    if (!error.isEmpty()) {
        if (why)
            *why = error;
        return false;
    }
    std::vector<Part> sheets = fullSheets;
    sheets.push_back({sheetFirstBlock, rows, lastCol});

    // Workbook globals.
    Bytes g;
    g.data.reserve(16 * qsizetype(strings.size()) + 4096);
    writeBof(g, 0x0005);
    {
        Bytes b;
        b.u16(1200); // UTF-16
        record(g, kCodePage, b);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x3A5C);
        b.u16(0x2328);
        b.u16(0x0038);
        b.u16(0); // active sheet
        b.u16(0); // first visible tab
        b.u16(1); // selected sheets
        b.u16(0x0258);
        record(g, kWindow1, b);
    }
    writeFonts(g);
    writeFormats(g);
    writeXfs(g);
    {
        Bytes b;
        b.u16(0x8000); // built-in style on XF 0
        b.u8(0);       // Normal
        b.u8(0xFF);
        record(g, kStyle, b);
    }
    std::vector<int> boundSheetAt; // where each sheet's stream offset goes
    for (size_t i = 0; i < sheets.size(); ++i) {
        boundSheetAt.push_back(g.size() + 4);
        Bytes b;
        b.u32(0); // patched below
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        shortString(b, sheetNameAt(name, int(i)));
        record(g, kBoundSheet, b);
    }
    writeSst(g, strings, refs);
    record(g, kEof, Bytes());

    // The worksheets: each starts after the one before it, its cell records between its
    // start and its end.
    joints->clear();
    std::vector<quint32> sheetAt;
    qint64 before = 0; // the bytes of the stream before the current joint
    Bytes joint = std::move(g);
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0)
            record(joint, kEof, Bytes()); // the end of the sheet before
        sheetAt.push_back(quint32(before + joint.size()));
        writeBof(joint, 0x0010);
        {
            Bytes b;
            b.u32(0);
            b.u32(quint32(sheets[i].rows));
            b.u16(0);
            b.u16(quint16(sheets[i].lastCol));
            b.u16(0);
            record(joint, kDimensions, b);
        }
        {
            Bytes b;
            // The first sheet is the one selected and shown.
            b.u16(i == 0 ? 0x06B6 : 0x00B6);
            b.u16(0);
            b.u16(0);
            b.u16(0x40);
            b.u16(0);
            b.u16(0);
            b.u16(0);
            b.u32(0);
            record(joint, kWindow2, b);
        }
        // (the sheet's cell records come here)
        before += joint.size() + qint64(sheetCellBytes(i));
        joints->push_back(std::move(joint.data));
        joint = Bytes();
    }
    record(joint, kEof, Bytes());
    // Streams below 4096 bytes would go into the compound file's small-block
    // area; some spreadsheet programs only read the workbook from full sectors.
    const qint64 size = before + joint.size();
    if (size < 4096)
        joint.data.append(QByteArray(4096 - size, '\0'));
    if (size > maxBytes) {
        joints->clear();
        if (why)
            *why = tooLargeForXls(maxBytes);
        return false;
    }
    joints->push_back(std::move(joint.data));
    for (size_t i = 0; i < sheets.size(); ++i)
        qToLittleEndian(sheetAt[i], joints->front().data() + boundSheetAt[i]);
    return true;
}

QByteArray SheetWriter::stream(QString *error) const
{
    std::vector<QByteArray> joints;
    if (!d->parts(&joints, error))
        return QByteArray();
    const std::vector<QByteArrayView> pieces = d->pieces(joints);
    qsizetype size = 0;
    for (const QByteArrayView p : pieces)
        size += p.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArrayView p : pieces)
        out += p;
    return out;
}

bool SheetWriter::write(const QString &path, QString *error) const
{
    std::vector<QByteArray> joints;
    if (!d->parts(&joints, error))
        return false;
    return writeCompoundFile(path, d->pieces(joints), error);
}

namespace {

SheetWriter writerOf(const Sheet &sheet)
{
    SheetWriter w(sheet.name, sheet.headingRows);
    for (const auto &row : sheet.rows) {
        if (!w.nextRow(int(row.size())))
            break;
        for (int c = 0; c < row.size(); ++c) {
            const Cell &cell = row[c];
            if (cell.isNumber)
                w.number(c, cell.number, cell.money);
            else
                w.text(c, cell.text);
        }
    }
    return w;
}

} // namespace

QByteArray workbookStream(const Sheet &sheet, QString *error)
{
    return writerOf(sheet).stream(error);
}

bool writeWorkbook(const QString &path, const Sheet &sheet, QString *error)
{
    return writerOf(sheet).write(path, error);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

QString describeFreexl(int rc)
{
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足，无法读取电子表格文件");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("电子表格文件中有无法识别的文字");
    // libfreexl does not always say why it stopped: its codes are not told apart.
    default: return QStringLiteral("电子表格文件中有无法读取的内容，文件可能已损坏");
    }
}

// A text as libfreexl gives it (UTF-8), a U+FEFF at its start included, which
// QString::fromUtf8 would drop.
QString cellTextOf(const char *utf8)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8));
}

} // namespace

QString numberText(double d)
{
    if (!std::isfinite(d))
        return QString();
    if (d == 0)
        return QStringLiteral("0"); // also for -0
    // The shortest digits that read back as the same double (as scientific
    // notation gives them: 1.2345678901234567e+19), written out in fixed notation
    // ("12345678901234567000", not the binary value's "12345678901234567168").
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    if (res.ec != std::errc())
        return QString();
    const std::string_view sci(buf, size_t(res.ptr - buf));
    const size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int exponent = 0;
    const char *expAt = sci.data() + e + 1;
    if (*expAt == '+')
        ++expAt;
    std::from_chars(expAt, sci.data() + sci.size(), exponent);
    const int before = exponent + 1; // digits before the point
    const int n = int(digits.size());
    std::string fixed;
    if (before <= 0)
        fixed = "0." + std::string(size_t(-before), '0') + digits;
    else if (before >= n)
        fixed = digits + std::string(size_t(before - n), '0');
    else
        fixed = digits.substr(0, size_t(before)) + "." + digits.substr(size_t(before));
    return QString::fromLatin1((negative ? "-" : "") + fixed);
}

std::optional<QString> shownText(const Cell &cell)
{
    if (cell.isBoolean)
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (cell.isNumber || (cell.isDate && !cell.format.isEmpty()))
        return formatNumber(cell.number, cell.format, cell.date1904);
    return std::nullopt;
}

std::optional<Decimal> cellDecimal(const Cell &cell)
{
    if (!cell.isNumber || cell.isBoolean)
        return std::nullopt;
    const std::optional<Decimal> d = Decimal::parse(cell.text);
    // Decimal keeps up to 18 decimals and about 30 integer digits; a value it
    // cannot hold exactly is no decimal number here.
    if (!d || d->plain() != cell.text)
        return std::nullopt;
    return d;
}

std::optional<Money> cellMoney(const Cell &cell)
{
    if (!cell.isNumber || cell.isBoolean)
        return std::nullopt;
    return Money::parse(cell.text);
}

std::optional<Sheet> readSheet(const QString &path, int index, int *sheetCount, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Sheet> {
        if (error)
            *error = why + QStringLiteral("：") + path;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("找不到文件"));
    if (!info.isFile())
        return fail(QStringLiteral("不是电子表格(*.xls)文件"));
    // The size is checked before anything is read.
    if (info.size() > detail::kMaxFileBytes)
        return fail(QStringLiteral("文件超过%1MB，不能作为电子表格读取").arg(detail::kMaxFileBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件（文件正在被其他程序使用，或没有读取权限）"));
    // A file that grew after the check is read no further than the limit and refused.
    const QByteArray bytes = file.read(qMin(file.size(), detail::kMaxFileBytes) + 1);
    file.close();

    QString why;
    const std::optional<detail::CheckedWorkbook> checked = detail::checkedWorkbookStream(bytes, &why, index);
    if (!checked)
        return fail(why);
    if (sheetCount)
        *sheetCount = checked->sheetCount;

    // libfreexl reads files by name: the checked workbook goes into a compound
    // file of our own, which is removed when reading ends.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("无法创建临时文件"));
    const QString copy = dir.filePath(QStringLiteral("book.xls"));
    if (!writeCompoundFile(copy, {QByteArrayView(checked->stream)}, &why))
        return fail(QStringLiteral("无法创建临时文件"));

    const void *handle = nullptr;
    int rc = freexl_open(QFile::encodeName(copy).constData(), &handle);
    struct Closer {
        const void *h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (rc != FREEXL_OK || !handle)
        return fail(describeFreexl(rc));
    rc = freexl_select_active_worksheet(handle, 0);
    if (rc != FREEXL_OK)
        return fail(describeFreexl(rc));

    Sheet sheet;
    sheet.hidden = checked->hidden;
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);

    unsigned int rows = 0;
    unsigned short cols = 0;
    rc = freexl_worksheet_dimensions(handle, &rows, &cols);
    if (rc != FREEXL_OK)
        return fail(describeFreexl(rc));
    if (rows > unsigned(detail::kMaxRows) || cols > detail::kMaxColumns || qint64(rows) * cols > detail::kMaxCells)
        return fail(QStringLiteral("工作表过大，不能读取"));

    int blankRows = 0; // blank rows not yet added: rows after the last filled one are left out
    for (unsigned int r = 0; r < rows; ++r) {
        QVector<Cell> row(cols);
        bool filled = false;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(handle, r, c, &v);
            if (rc != FREEXL_OK)
                return fail(describeFreexl(rc));
            Cell &cell = row[c];
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.isNumber = true;
                cell.number = v.value.int_value;
                cell.text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.isNumber = true;
                cell.number = v.value.double_value == 0 ? 0.0 : v.value.double_value;
                cell.text = numberText(cell.number);
                if (cell.text.isEmpty())
                    return fail(QStringLiteral("单元格的数值无效"));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.isDate = true;
                cell.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.text = v.value.text_value ? cellTextOf(v.value.text_value) : QString();
                break;
            default: break;
            }
            // What libfreexl cannot give: whole texts, and which numbers are logical values.
            const quint32 key = detail::cellKey(int(r), c);
            if (const auto whole = checked->texts.constFind(key); whole != checked->texts.cend()) {
                cell = Cell();
                cell.text = *whole;
            } else if (cell.isNumber && checked->booleans.contains(key)) {
                cell.isBoolean = true;
            } else if (cell.isNumber || cell.isDate) {
                if (const auto f = checked->formatted.constFind(key); f != checked->formatted.cend()) {
                    const auto own = checked->formats.constFind(f->format);
                    cell.format = own != checked->formats.cend() ? *own : builtinFormat(f->format);
                    if (cell.isDate)
                        cell.number = f->value; // libfreexl gives a date's text alone
                    cell.date1904 = checked->date1904;
                }
            }
            if (cell.isNumber || !cell.text.isEmpty())
                filled = true;
        }
        if (!filled) {
            ++blankRows;
            continue;
        }
        for (; blankRows > 0; --blankRows)
            sheet.rows.append(QVector<Cell>(cols));
        sheet.rows.append(std::move(row));
    }
    return sheet;
}

std::optional<Sheet> readFirstSheet(const QString &path, QString *error)
{
    return readSheet(path, 0, nullptr, error);
}

} // namespace xls
