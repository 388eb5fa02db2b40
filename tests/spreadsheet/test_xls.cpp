#include "TestMain.h"
#include "TestUtil.h"
#include "spreadsheet/Xls.h"
#include "widgets/SheetGrid.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

xls::Cell text(const QString &t) { return xls::Cell{t, false, 0}; }
xls::Cell number(double d, const QString &t = QString()) { return xls::Cell{t, true, d}; }

// What an independent reader (python3-xlrd) sees in a file: the sheet name and,
// per row, cells as {"t": "text"|"number"|"empty", "v": value}.
struct XlrdResult {
    bool available = false;
    QString error;
    QString sheetName;
    int sheetCount = 0;
    QJsonArray rows;
};

XlrdResult readWithXlrd(const QString &path)
{
    XlrdResult r;
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        return r;
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return r;
    r.available = true;
    const QString script = QStringLiteral(R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sh = book.sheet_by_index(0)
rows = []
for rx in range(sh.nrows):
    row = []
    for cx in range(sh.ncols):
        c = sh.cell(rx, cx)
        if c.ctype == xlrd.XL_CELL_TEXT:
            row.append({"t": "text", "v": c.value})
        elif c.ctype == xlrd.XL_CELL_NUMBER:
            row.append({"t": "number", "v": c.value})
        else:
            row.append({"t": "empty", "v": ""})
    rows.append(row)
sys.stdout.write(json.dumps({"name": sh.name, "sheets": book.nsheets, "rows": rows}))
)PY");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        r.error = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.sheetName = o.value(QStringLiteral("name")).toString();
    r.sheetCount = o.value(QStringLiteral("sheets")).toInt();
    r.rows = o.value(QStringLiteral("rows")).toArray();
    return r;
}

// Compares a sheet read back by either reader with what was written.
void compareWithFreexl(const xls::Sheet &written, const QString &path)
{
    QString error;
    const auto read = xls::readFirstSheet(path, &error);
    QVERIFY2(read.has_value(), qPrintable(error));
    QCOMPARE(read->name, written.name);
    QCOMPARE(read->rows.size(), written.rows.size());
    for (int r = 0; r < written.rows.size(); ++r)
        for (int c = 0; c < written.rows[r].size(); ++c) {
            const xls::Cell &w = written.rows[r][c];
            const xls::Cell &g = read->rows[r].value(c);
            QCOMPARE(g.isNumber, w.isNumber);
            if (w.isNumber)
                QCOMPARE(g.number, w.number);
            else
                QCOMPARE(g.text, w.text);
        }
}

void compareWithXlrd(const xls::Sheet &written, const QString &path)
{
    const XlrdResult x = readWithXlrd(path);
    if (!x.available)
        QSKIP("/usr/bin/python3 cannot import xlrd");
    QVERIFY2(x.error.isEmpty(), qPrintable(x.error));
    QCOMPARE(x.sheetCount, 1);
    QCOMPARE(x.sheetName, written.name);
    QCOMPARE(x.rows.size(), written.rows.size());
    for (int r = 0; r < written.rows.size(); ++r) {
        const QJsonArray row = x.rows[r].toArray();
        for (int c = 0; c < written.rows[r].size(); ++c) {
            const xls::Cell &w = written.rows[r][c];
            const QJsonObject g = row[c].toObject();
            if (w.isNumber) {
                QCOMPARE(g.value(QStringLiteral("t")).toString(), QStringLiteral("number"));
                QCOMPARE(g.value(QStringLiteral("v")).toDouble(), w.number);
            } else if (w.text.isEmpty()) {
                QCOMPARE(g.value(QStringLiteral("t")).toString(), QStringLiteral("empty"));
            } else {
                QCOMPARE(g.value(QStringLiteral("t")).toString(), QStringLiteral("text"));
                QCOMPARE(g.value(QStringLiteral("v")).toString(), w.text);
            }
        }
    }
}

} // namespace

class XlsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static xls::Sheet smallSheet()
    {
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        s.rows = {{text("员工编号"), text("员工姓名"), text("金额"), text("备　　注")},
                  {text("001"), text("张三"), number(1234.5), text("O'Brien \"引号\"")},
                  {text("002"), text("李四"), number(-0.01), text("")},
                  {text("003"), text("Ünïcode 王五"), number(0), text("第二行\n换行")}};
        return s;
    }

    // Many unique strings, so that the shared string table runs over several
    // CONTINUE records, with strings of both widths broken at record ends, and
    // strings longer than a whole record.
    static xls::Sheet bigSheet()
    {
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        for (int r = 0; r < 3000; ++r) {
            QVector<xls::Cell> row;
            row << text(QStringLiteral("C%1").arg(r, 5, 10, QLatin1Char('0')));
            row << text(QStringLiteral("往来单位名称很长很长的一个名字第%1号").arg(r));
            row << text(QStringLiteral("latin text that is fairly long to fill records %1").arg(r));
            row << number(r * 0.25);
            row << text(r % 7 == 0 ? QStringLiteral("重复") : QString());
            s.rows << row;
        }
        QString huge;
        for (int i = 0; i < 8000; ++i)
            huge += QChar(0x4E00 + i % 500);
        s.rows << QVector<xls::Cell>{text(huge), text(QString(16000, QLatin1Char('x'))), number(1)};
        return s;
    }

private slots:
    void chineseTextAndNumbersReadBack()
    {
        const xls::Sheet s = smallSheet();
        QString error;
        QVERIFY2(xls::writeWorkbook(path("small.xls"), s, &error), qPrintable(error));
        compareWithFreexl(s, path("small.xls"));
        compareWithXlrd(s, path("small.xls"));
    }

    void largeStringTableReadsBack()
    {
        const xls::Sheet s = bigSheet();
        QString error;
        QVERIFY2(xls::writeWorkbook(path("big.xls"), s, &error), qPrintable(error));
        compareWithFreexl(s, path("big.xls"));
        compareWithXlrd(s, path("big.xls"));
    }

    void overwritesAnExistingFile()
    {
        QFile f(path("old.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'z'));
        f.close();
        const xls::Sheet s = smallSheet();
        QVERIFY(xls::writeWorkbook(path("old.xls"), s));
        compareWithFreexl(s, path("old.xls"));
    }

    void failuresAreReported()
    {
        QString error;
        QVERIFY(!xls::writeWorkbook(path("no/such/folder/x.xls"), smallSheet(), &error));
        QVERIFY(!error.isEmpty());

        xls::Sheet tooLong;
        tooLong.name = QStringLiteral("Sheet 1");
        tooLong.rows.resize(65537);
        error.clear();
        QVERIFY(!xls::writeWorkbook(path("toolong.xls"), tooLong, &error));
        QVERIFY(error.contains(QStringLiteral("65536")));
        QVERIFY(!QFile::exists(path("toolong.xls")));

        error.clear();
        QVERIFY(!xls::readFirstSheet(path("missing.xls"), &error));
        QVERIFY(error.contains(QStringLiteral("找不到文件")));

        QFile f(path("notxls.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is plain text, not a workbook");
        f.close();
        error.clear();
        QVERIFY(!xls::readFirstSheet(path("notxls.xls"), &error));
        QVERIFY(!error.isEmpty());
    }

    void readerStopsAtTheLastFilledRow()
    {
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        s.rows = {{text("A1"), text("")}, {text(""), text("")}, {text(""), number(7)}, {text(""), text("")},
                  {text(""), text("")}};
        QVERIFY(xls::writeWorkbook(path("trail.xls"), s));
        const auto read = xls::readFirstSheet(path("trail.xls"));
        QVERIFY(read);
        QCOMPARE(read->rows.size(), 3);
        QCOMPARE(read->rows[0][0].text, QStringLiteral("A1"));
        QCOMPARE(read->rows[1][0].text, QString());
        QVERIFY(read->rows[2][1].isNumber);
        QCOMPARE(read->rows[2][1].text, QStringLiteral("7"));

        xls::Sheet empty;
        empty.name = QStringLiteral("Sheet 1");
        QVERIFY(xls::writeWorkbook(path("empty.xls"), empty));
        const auto none = xls::readFirstSheet(path("empty.xls"));
        QVERIFY(none);
        QCOMPARE(none->rows.size(), 0);
    }

    void gridExportWritesAmountsAsNumbers()
    {
        SheetGrid grid;
        grid.SetColumnCount(3);
        grid.SetHeaderText(1, QStringLiteral("单位名称"));
        grid.SetHeaderText(2, QStringLiteral("期初金额"));
        grid.SetHeaderText(3, QStringLiteral("数量"));
        grid.SetCellType(2, CellType::Money);
        grid.SetCellType(3, CellType::Number);
        grid.SetRowCount(50);
        grid.SetBlockText(1, 1, QStringLiteral("华东公司\t-1234.50\t3"));
        grid.SetBlockText(1, 2, QStringLiteral("华北公司\t\t0.5"));
        QString error;
        QVERIFY2(grid.ExportToSheetFile(path("grid.xls"), QStringLiteral("Sheet 1"), &error), qPrintable(error));
        xls::Sheet expected;
        expected.name = QStringLiteral("Sheet 1");
        expected.rows = {{text("单位名称"), text("期初金额"), text("数量")},
                         {text("华东公司"), number(-1234.5), number(3)},
                         {text("华北公司"), text(""), number(0.5)}};
        compareWithFreexl(expected, path("grid.xls"));
        compareWithXlrd(expected, path("grid.xls"));
    }
};
QRX_TEST_CLASS(XlsTest)

#include "test_xls.moc"
