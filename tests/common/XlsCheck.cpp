#include "XlsCheck.h"
#include "TestUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
}

bool pythonHas(const QString &module)
{
    if (!QFile::exists(kPython))
        return false;
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return probe.waitForFinished(kPatienceMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

namespace xlrd {

std::optional<QVector<Sheet>> readSheets(const QString &path, QString *error)
{
    if (!pythonHas(QStringLiteral("xlrd"))) {
        *error = QStringLiteral("/usr/bin/python3 cannot import xlrd (python3-xlrd, installed by scripts/setup)");
        return std::nullopt;
    }
    const QString script = QStringLiteral(R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheets = []
for sh in book.sheets():
    rows = []
    for rx in range(sh.nrows):
        row = []
        for c in sh.row(rx):
            if c.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER):
                row.append(c.value)
            else:
                row.append(None)
        rows.append(row)
    sheets.append({"name": sh.name, "rows": rows})
sys.stdout.buffer.write(json.dumps(sheets, ensure_ascii=False).encode("utf-8"))
)PY");
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(kPatienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("xlrd failed: ") + QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    QVector<Sheet> sheets;
    for (const QJsonValue v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        sheets.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("rows")).toArray()});
    }
    return sheets;
}

} // namespace xlrd

QStringList trimmedRow(QStringList row)
{
    while (!row.isEmpty() && row.last().isEmpty())
        row.removeLast();
    return row;
}

QVector<SheetTexts> sheetTexts(const QVector<xls::Sheet> &sheets)
{
    QVector<SheetTexts> out;
    for (const xls::Sheet &sheet : sheets) {
        SheetTexts texts{sheet.name, {}};
        texts.rows.reserve(sheet.rows.size());
        for (const QVector<xls::Cell> &row : sheet.rows) {
            QStringList cells;
            for (const xls::Cell &cell : row)
                cells << (cell.isNumber ? xls::numberText(cell.number) : cell.text);
            texts.rows << trimmedRow(std::move(cells));
        }
        out << std::move(texts);
    }
    return out;
}

QVector<SheetTexts> sheetTexts(const QVector<xlrd::Sheet> &sheets)
{
    QVector<SheetTexts> out;
    for (const xlrd::Sheet &sheet : sheets) {
        SheetTexts texts{sheet.name, {}};
        texts.rows.reserve(sheet.rows.size());
        for (const QJsonValue row : sheet.rows) {
            QStringList cells;
            for (const QJsonValue cell : row.toArray())
                cells << (cell.isDouble() ? xls::numberText(cell.toDouble()) : cell.toString());
            texts.rows << trimmedRow(std::move(cells));
        }
        out << std::move(texts);
    }
    return out;
}

QString exportMismatch(const QVector<SheetTexts> &sheets, const QStringList &names, const QVector<QStringList> &headings,
                       const QVector<QStringList> &data)
{
    const qsizetype perSheet = xls::kSheetRows - headings.size();
    const qsizetype expectedSheets = qMax<qsizetype>(1, (data.size() + perSheet - 1) / perSheet);
    if (sheets.size() != expectedSheets)
        return QStringLiteral("%1 sheets, expected %2").arg(sheets.size()).arg(expectedSheets);
    qsizetype next = 0; // the first data row of the sheet
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        const SheetTexts &sheet = sheets[s];
        if (sheet.name != names.value(s))
            return QStringLiteral("sheet %1 is named \"%2\", expected \"%3\"").arg(s + 1).arg(sheet.name, names.value(s));
        const qsizetype count = qMin(perSheet, data.size() - next);
        if (sheet.rows.size() != headings.size() + count)
            return QStringLiteral("sheet %1 has %2 rows, expected %3").arg(s + 1).arg(sheet.rows.size()).arg(headings.size() + count);
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            const QStringList expected = trimmedRow(r < headings.size() ? headings[r] : data[next + r - headings.size()]);
            if (sheet.rows[r] != expected)
                return QStringLiteral("sheet %1 row %2 is [%3], expected [%4]")
                    .arg(s + 1)
                    .arg(r + 1)
                    .arg(sheet.rows[r].join(u'|'), expected.join(u'|'));
        }
        next += count;
    }
    return QString();
}

QStringList numberedSheetNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Sheet %1").arg(i);
    return names;
}

std::optional<QVector<xls::Sheet>> readAllSheets(const QString &path, QString *error)
{
    QVector<xls::Sheet> sheets;
    int count = 1;
    for (int i = 0; i < count; ++i) {
        std::optional<xls::Sheet> sheet = xls::readSheet(path, i, &count, error);
        if (!sheet)
            return std::nullopt;
        sheets.append(std::move(*sheet));
    }
    return sheets;
}
