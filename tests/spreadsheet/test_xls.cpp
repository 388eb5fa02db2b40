/*
 * Writes .xls workbooks, reads them back and checks how numbers show in their number formats.
 * Sheet values or grid contents go through a writer into a temporary folder and come back through
 * the program's reader or through xlrd, to be compared cell by cell or, for unchanged bytes, by
 * digest. The reader tests start from the other end: workbooks made by a Python script, or good
 * files with a few bytes patched, must give exact texts or a refusal with a certain message. Tests
 * of one class share a folder, and the reader's fixtures have to be there before its tests run.
 * The number format tests need no file.
 */
#include "TestMain.h"
#include "TestUtil.h"
#include "XlsCheck.h"
#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/Xls.h"
#include "core/Report.h"
#include "widgets/SheetGrid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <limits>
#include <sys/stat.h>

namespace {

xls::Cell text(const QString &t) { return xls::Cell{t, false, 0}; }
// The text is left empty by default. The reader fills in a text of its own for a number, "7" for
// 7, so number cells are compared by value and not by text.
xls::Cell number(double d, const QString &t = QString()) { return xls::Cell{t, true, d}; }

// What a cell shows as the sheet shows it; "<none>" for nothing.
QString shownOf(const xls::Cell &cell) { return xls::shownText(cell).value_or(QStringLiteral("<none>")); }

// Compares a sheet read back by either reader with what was written.
void compareWithFreexl(const xls::Sheet &written, const QString &path)
{
    // The QtTest macros return from the function they stand in, so a failure here ends this helper
    // while the calling test runs on with the failure recorded.
    QString error;
    const auto read = xls::readFirstSheet(path, &error);
    QVERIFY2(read.has_value(), qPrintable(error));
    QCOMPARE(read->name, written.name);
    // The reader drops empty rows at the end of a sheet, so a sheet passed here has to end in a
    // row with a filled cell; otherwise the counts differ though nothing was lost.
    QCOMPARE(read->rows.size(), written.rows.size());
    for (int r = 0; r < written.rows.size(); ++r)
        for (int c = 0; c < written.rows[r].size(); ++c) {
            const xls::Cell &w = written.rows[r][c];
            // value() gives a default cell where the row read is shorter than the row written, so
            // a missing cell at the end of a row counts as an empty text instead of running past
            // the row.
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
    // The same comparison through xlrd, which shares no code with our reader: a mistake made alike
    // in our writer and reader would cancel out in the other helper but shows here.
    QString error;
    const auto sheets = xlrd::readSheets(path, &error);
    QVERIFY2(sheets, qPrintable(error));
    // These sheets fit on one sheet of the file, so a second one would mean rows were split or a
    // stray sheet was added.
    QCOMPARE(sheets->size(), 1);
    const xlrd::Sheet &x = sheets->first();
    QCOMPARE(x.name, written.name);
    QCOMPARE(x.rows.size(), written.rows.size());
    for (int r = 0; r < written.rows.size(); ++r) {
        const QJsonArray row = x.rows[r].toArray();
        for (int c = 0; c < written.rows[r].size(); ++c) {
            const xls::Cell &w = written.rows[r][c];
            // An index past the end gives an undefined value, which is neither null, a number nor
            // a string. A row that is too short therefore fails here, even where the written cell
            // was empty.
            const QJsonValue g = row[c];
            if (w.isNumber) {
                QVERIFY(g.isDouble());
                QCOMPARE(g.toDouble(), w.number);
            } else if (w.text.isEmpty()) {
                // An empty text has to come back as no value at all, not as a string of length
                // zero.
                QVERIFY(g.isNull());
            } else {
                QVERIFY(g.isString());
                QCOMPARE(g.toString(), w.text);
            }
        }
    }
}

} // namespace

class XlsTest : public QObject {
    Q_OBJECT
private:
    // One folder for the test functions of this object, removed with it. Files stay there between
    // tests, so a test that expects a file to be absent needs a name no other test writes.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static xls::Sheet smallSheet()
    {
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        // Each cell stands for something that can get lost: "001" its zeros if taken for a number,
        // the wide blank inside a heading, quotation marks, an empty text, Latin letters with
        // accents beside Chinese ones, a line break. The last row is filled, so the row count
        // survives the reader's trimming.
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
        // Three texts per row differ from row to row, which makes 9,000 unique strings. The
        // numbers are quarters, which a double holds exactly. writtenBytesStayTheSame takes a
        // digest of this sheet, so any change to its contents changes that digest too.
        for (int r = 0; r < 3000; ++r) {
            QVector<xls::Cell> row;
            row << text(QStringLiteral("C%1").arg(r, 5, 10, QLatin1Char('0')));
            row << text(QStringLiteral("往来单位名称很长很长的一个名字第%1号").arg(r));
            row << text(QStringLiteral("latin text that is fairly long to fill records %1").arg(r));
            row << number(r * 0.25);
            // The same text in 429 of the 3,000 rows (0, 7, 14 up to 2996), so that the string
            // table also has an entry that many cells refer to; the other rows have an empty text
            // here.
            row << text(r % 7 == 0 ? QStringLiteral("重复") : QString());
            s.rows << row;
        }
        QString huge;
        // 8,000 characters of 16 bits and, below, 16,000 of 8 bits: both take 16,000 bytes, about
        // twice what one record of this format can hold, so each has to be continued at least once
        // whatever comes before it.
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

    // A file is replaced whole and keeps its mode; a new one gets the usual mode of a
    // new file; no temporary file stays beside them.
    void overwritesAnExistingFile()
    {
        // The old file is 100,000 bytes of one letter with mode 0640. Under the common umask 022 a
        // new file would get 0644, so the check of the permissions can tell a kept mode from a
        // fresh one.
        QFile f(path("old.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'z'));
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const xls::Sheet s = smallSheet();
        QVERIFY(xls::writeWorkbook(path("old.xls"), s));
        compareWithFreexl(s, path("old.xls"));
        // Qt reports the rights of the running user beside those of the owner, hence ReadUser and
        // WriteUser in the expected value although only owner and group bits were set.
        QCOMPARE(QFileInfo(path("old.xls")).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
        // The mask can be read only by setting another one, so it is put back at once. It belongs
        // to the whole process: a file created between the two calls would get mode 0666.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QVERIFY(xls::writeWorkbook(path("new.xls"), s));
        QFile::Permissions expected = QFile::ReadUser | QFile::WriteUser;
        // Builds the mode a new file gets from 0666 less the mask. With umask 022 the bits 0020
        // and 0002 drop out, which leaves read and write for the owner and read for group and
        // others (0644). Execute bits are not in the list, so a file that has one fails.
        for (const auto &[bit, permission] : std::initializer_list<std::pair<mode_t, QFile::Permissions>>{
                 {0400, QFile::ReadOwner}, {0200, QFile::WriteOwner}, {0040, QFile::ReadGroup},
                 {0020, QFile::WriteGroup}, {0004, QFile::ReadOther}, {0002, QFile::WriteOther}})
            if (!(mask & bit))
                expected |= permission;
        QCOMPARE(QFileInfo(path("new.xls")).permissions(), expected);
        // QDir::Hidden is needed because names that begin with a dot are otherwise left out of the
        // list, and a leftover ".gsf" file would go unnoticed.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tmp", ".gsf*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A file the user write-protected (0444) is not exported over, root or not: the
    // export writes a file of its own and renames it into place, which the folder's
    // rights alone would allow; the refusal is said, and the file stays as it was.
    void exportOverAWriteProtectedFileIsRefused_data()
    {
        // The three ways to write a file, each with its own branch in the test. They must give the
        // same refusal, so a new way of exporting belongs here as a further row.
        QTest::addColumn<QString>("way");
        QTest::newRow("workbook") << "workbook";
        QTest::newRow("sheet written row by row") << "rows";
        QTest::newRow("grid") << "grid";
    }
    void exportOverAWriteProtectedFileIsRefused()
    {
        QFETCH(QString, way);
        const QString file = path(QStringLiteral("protected-%1.xls").arg(way));
        const QByteArray old("the user's own sheet, kept");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        // The mode is set after the contents are written and the file is closed. It has no write
        // bit for anyone, so the refusal has to come from the mode and not from who runs the test:
        // root could write to the file all the same.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        QString error;
        // Starts as true, so that the check below passes only if the export itself returned false.
        bool written = true;
        if (way == "workbook") {
            written = xls::writeWorkbook(file, smallSheet(), &error);
        } else if (way == "rows") {
            // The row-by-row writer is used in this order: nextRow with the number of cells, then
            // the texts of that row by column from 0, and write at the end.
            xls::SheetWriter w(QStringLiteral("Sheet 1"));
            QVERIFY(w.nextRow(1));
            w.text(0, QStringLiteral("新数据"));
            written = w.write(file, &error);
        } else {
            SheetGrid grid;
            grid.SetColumnCount(1);
            grid.SetRowCount(50);
            grid.SetText(1, 1, QStringLiteral("新数据"));
            written = grid.ExportToSheetFile(file, QStringLiteral("Sheet 1"), &error);
        }
        QVERIFY(!written);
        // The message has to give the reason and, in the next check, the path, since the user sees
        // nothing but this text.
        QVERIFY2(error.contains(QStringLiteral("原有的文件是只读的（写保护），不能替换")), qPrintable(error));
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Checks the bits of the file's mode only. WriteUser is left out because it tells what the
        // running user may do, which for root can differ from the mode.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tmp", ".gsf*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void failuresAreReported()
    {
        QString error;
        QVERIFY(!xls::writeWorkbook(path("no/such/folder/x.xls"), smallSheet(), &error));
        QVERIFY(!error.isEmpty());

        xls::Sheet tooWide;
        // The first row is narrow and the second has 257 cells, one more than a sheet can hold, so
        // the width has to be checked for further rows and not just for the first.
        tooWide.rows = {{text("a")}, QVector<xls::Cell>(257, text("b"))};
        // Cleared before each further call, so that a message left by an earlier failure cannot
        // satisfy the next check.
        error.clear();
        QVERIFY(!xls::writeWorkbook(path("toowide.xls"), tooWide, &error));
        QVERIFY(error.contains(QStringLiteral("256")));
        // The refusal must leave no file behind, not even an empty or partly written one.
        QVERIFY(!QFile::exists(path("toowide.xls")));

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

    // Rows beyond a sheet's 65,536 go onto further sheets of the same file, each starting
    // with the heading rows again and named after the first: every row once, in order,
    // as the program's reader and xlrd read them.
    void rowsBeyondASheetGoOnFurtherSheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("headingRows");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("withXlrd");
        const QString first = QStringLiteral("Sheet 1");
        // Heading rows count towards the 65,536 rows of a sheet: 1 + 65,535 fills it exactly, so
        // there must be no second sheet.
        QTest::newRow("a full sheet") << first << 1 << 65535 << QStringList{first} << false;
        QTest::newRow("one row beyond") << first << 1 << 65536 << numberedSheetNames(2) << false;
        // The headings are repeated on each sheet and take their room there: the first sheet holds
        // 2 + 65,534 rows, and the one data row left goes under two headings on the second.
        QTest::newRow("two heading rows") << first << 2 << 65535 << numberedSheetNames(2) << false;
        // Without headings the first sheet takes 65,536 data rows and the second starts directly
        // with the last one.
        QTest::newRow("no heading") << first << 0 << 65537 << numberedSheetNames(2) << false;
        // The number at the end of the name is counted up as a number, 9 to 10, not as a single
        // digit.
        QTest::newRow("a name ending in 9") << QStringLiteral("Sheet 9") << 1 << 65536
                                            << QStringList{QStringLiteral("Sheet 9"), QStringLiteral("Sheet 10")} << false;
        // Two sheets hold 2 × 65,535 = 131,070 data rows below their heading, so 131,071 puts one
        // row on a third. A name without a number gets " 2" and " 3" added. Among these rows it is
        // the one that xlrd reads as well.
        QTest::newRow("three sheets, a name without a number")
            << QStringLiteral("明细") << 1 << 131071
            << QStringList{QStringLiteral("明细"), QStringLiteral("明细 2"), QStringLiteral("明细 3")} << true;
    }
    void rowsBeyondASheetGoOnFurtherSheets()
    {
        QFETCH(QString, name);
        QFETCH(int, headingRows);
        QFETCH(int, dataRows);
        QFETCH(QStringList, names);
        QFETCH(bool, withXlrd);
        xls::Sheet s;
        s.name = name;
        s.headingRows = headingRows;
        // The expected texts are gathered beside the cells as they are made, headings apart from
        // data, because the comparison expects the headings again on each sheet but each data row
        // once.
        QVector<QStringList> headings, data;
        for (int r = 0; r < headingRows; ++r) {
            headings << QStringList{QStringLiteral("编号%1").arg(r), QStringLiteral("金额"), QStringLiteral("备注")};
            s.rows << QVector<xls::Cell>{text(headings[r][0]), text(headings[r][1]), text(headings[r][2])};
        }
        for (int r = 0; r < dataRows; ++r) {
            // Steps of a quarter from -1000 on are exact in a double, so the text read back equals
            // numberText of the same value: row 0 gives "-1000", row 1 "-999.75".
            const double amount = r * 0.25 - 1000;
            data << QStringList{QStringLiteral("第%1行").arg(r), xls::numberText(amount), r % 3 ? QStringLiteral("重复") : QString()};
            // The first cell is filled in each row, so no row at the end is trimmed away; the
            // third is empty in every third row. The amount carries no text, so what is read back
            // must come from the number.
            s.rows << QVector<xls::Cell>{text(data[r][0]), xls::Cell{QString(), true, amount, false, true}, text(data[r][2])};
        }
        const QString file = path(QStringLiteral("sheets.xls"));
        QString error;
        QVERIFY2(xls::writeWorkbook(file, s, &error), qPrintable(error));
        const auto ours = readAllSheets(file, &error);
        QVERIFY2(ours, qPrintable(error));
        // The result is empty when sheet names, headings and data agree, and otherwise says what
        // differs; the same check serves for both readers.
        QString mismatch = exportMismatch(sheetTexts(*ours), names, headings, data);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        if (withXlrd) {
            const auto theirs = xlrd::readSheets(file, &error);
            QVERIFY2(theirs, qPrintable(error));
            mismatch = exportMismatch(sheetTexts(*theirs), names, headings, data);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }

    // A grid's export: the rows beyond the first sheet go onto "Sheet 2" under the column
    // headings; hidden columns stay out and amounts are numbers there too.
    void gridRowsBeyondASheetGoOnFurtherSheets()
    {
        SheetGrid grid;
        grid.SetColumnCount(3);
        grid.SetHeaderText(1, QStringLiteral("单位名称"));
        grid.SetHeaderText(2, QStringLiteral("隐藏"));
        grid.SetHeaderText(3, QStringLiteral("期初金额"));
        grid.SetColumnHidden(2, true);
        grid.SetCellType(3, CellType::Money);
        QVector<QStringList> rows, data;
        // 65,536 rows and one heading row make one row more than a sheet holds, so exactly the
        // last row lands on the second sheet.
        for (int r = 0; r < 65536; ++r) {
            rows << QStringList{QStringLiteral("单位%1").arg(r), QStringLiteral("x"), QStringLiteral("%1.50").arg(r)};
            // The hidden column is missing from the expected row, and the amount has the text of a
            // number: the grid's "3.50" comes back as "3.5".
            data << QStringList{rows[r][0], xls::numberText(r + 0.5)};
        }
        grid.SetRows(rows);
        const QString file = path(QStringLiteral("grid-sheets.xls"));
        QString error;
        QVERIFY2(grid.ExportToSheetFile(file, QStringLiteral("Sheet 1"), &error), qPrintable(error));
        const auto ours = readAllSheets(file, &error);
        QVERIFY2(ours, qPrintable(error));
        // Second sheet, first row under the heading, second column of the file. That is column 3
        // of the grid, because the hidden column 2 takes no place in the export.
        QVERIFY((*ours)[1].rows[1][1].isNumber);
        const QString mismatch = exportMismatch(sheetTexts(*ours), numberedSheetNames(2),
                                                {{QStringLiteral("单位名称"), QStringLiteral("期初金额")}}, data);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // Data beyond the size an .xls file can have are refused in words that say why and
    // that trying again does not help; a file of that name stays as it was. The size is
    // known as the rows come (the rows beyond it are not held), and at the end.
    void tooLargeForAnXlsFile_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cellsPerRow");
        QTest::addColumn<int>("textLength");
        // Two texts of 20 characters, 16 bits each, make 80 bytes a row, so the limit of 100,000
        // bytes is reached after some 1,250 rows at the latest and nextRow has to refuse long
        // before row 20,000.
        QTest::newRow("many rows") << 20000 << 2 << 20;
        // About 200,000 characters in a single row. No further nextRow follows that could refuse,
        // so here the size is noticed at the end, by write.
        QTest::newRow("one wide row of long texts") << 1 << 200 << 1000;
    }
    void tooLargeForAnXlsFile()
    {
        QFETCH(int, rows);
        QFETCH(int, cellsPerRow);
        QFETCH(int, textLength);
        const QString file = path(QStringLiteral("too-large.xls"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();
        // The last argument is the size limit in bytes, set low here so that little data is enough
        // to pass it; the message below names it as 100KB.
        xls::SheetWriter w(QStringLiteral("Sheet 1"), 1, 100'000);
        QVERIFY(w.nextRow(1));
        w.text(0, QStringLiteral("标题"));
        int written = 0;
        // nextRow is asked only while rows are left, and its false ends the loop. Only rows that
        // were accepted and filled are counted. No text is like another, "3-1-" and padding for
        // row 3, cell 1, so sharing equal strings cannot keep the data small.
        for (int r = 0; r < rows && w.nextRow(cellsPerRow); ++r, ++written)
            for (int c = 0; c < cellsPerRow; ++c)
                w.text(c, QStringLiteral("%1-%2-").arg(r).arg(c).leftJustified(textLength, u'字'));
        QVERIFY(written < 20000);
        QString error;
        QVERIFY(!w.write(file, &error));
        QCOMPARE(error, QStringLiteral("数据太多，超过电子表格(*.xls)文件的大小上限（100KB），重试也不能导出。"
                                       "请缩小查询范围，分几次导出。"));
        // After the refusal the writer gives no bytes either, so a caller that takes the stream
        // instead of a file gets no cut workbook.
        QVERIFY(w.stream().isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("kept"));
    }

    void readerStopsAtTheLastFilledRow()
    {
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        // Five rows are written, and the last filled cell is the 7 in the third. The empty second
        // row stays, because a filled one follows it; the two at the end go, which leaves three.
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
        // A sheet without rows is a success with no rows, different from a failure, which gives no
        // sheet at all.
        const auto none = xls::readFirstSheet(path("empty.xls"));
        QVERIFY(none);
        QCOMPARE(none->rows.size(), 0);
    }

    // The bytes the writer gives stay as they are: the workbook of the sheet with a
    // large string table, and a report written by the grid (two heading rows with spans,
    // a hidden column, money, integers, dates, texts and empty cells).
    void writtenBytesStayTheSame()
    {
        xls::Sheet s = bigSheet();
        // Infinity has no decimal text and is not read back in this test; its place in the digest
        // only keeps the way it is written from changing unnoticed. The last cell adds an amount
        // beside plain numbers.
        s.rows << QVector<xls::Cell>{number(std::numeric_limits<double>::infinity()), text("末行"),
                                     xls::Cell{QString(), true, 1234.5, false, true}};
        const auto sha = [](const QByteArray &bytes) {
            return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        };
        // A digest tells that a byte changed but not which one. When it differs, the comparisons
        // with both readers show whether the contents are still right; a change of the output that
        // is meant needs a new digest here.
        QCOMPARE(sha(xls::workbookStream(s)), QStringLiteral("2378aba27955ba475675497d699c77286504300f0dc0a444736a5ce092f2b6ba"));

        auto report = std::make_shared<ReportTable>();
        report->layoutData.columns = {{10, false}, {10, true}, {10, false}, {10, false}, {10, false}};
        // The numbers after a heading are the columns and rows it spans. The first row covers 2 +
        // 1 + 2 = 5 columns. Its middle heading reaches down into the second row, so that row
        // lists four headings, for columns 1, 2, 4 and 5.
        report->layoutData.headingRows = {{{QStringLiteral("单据"), 2, 1}, {QStringLiteral("金额"), 1, 2},
                                           {QStringLiteral("其他"), 2, 1}},
                                          {{QStringLiteral("编号")}, {QStringLiteral("隐藏")}, {QStringLiteral("日期")},
                                           {QStringLiteral("数量")}}};
        // The rows mix repeated and changing values: 40 different numbers in the first column,
        // amounts from -999.99 (row 0) that turn positive at row 9 (111.06), no date in each fifth
        // row, and an empty text instead of the integer in each third.
        for (int r = 0; r < 300; ++r) {
            ReportRow row;
            row.cells = {ReportCell::ofText(QStringLiteral("YS%1").arg(r % 40, 8, 10, QLatin1Char('0'))),
                         ReportCell::ofText(QStringLiteral("不导出")),
                         ReportCell::ofMoney(Money::fromCents(r * 12345 - 99999)),
                         r % 5 == 0 ? ReportCell() : ReportCell::ofDate(QDate(2024, 1, 1).addDays(r % 17)),
                         r % 3 == 0 ? ReportCell::ofText(QString()) : ReportCell::ofInteger(r - 150)};
            report->rows << row;
        }
        SheetGrid grid;
        grid.SetReport(report);
        QString error;
        QVERIFY2(grid.ExportToSheetFile(path("report.xls"), QStringLiteral("Sheet 1"), &error), qPrintable(error));
        QFile file(path("report.xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(sha(file.readAll()), QStringLiteral("51acec0d9ce09c6faadbfe39b63ff705dc8f6c5e5fde16c38cfef5745ae3072a"));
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
        // A block is text with tabs between the cells, put in at a column and a row, in that
        // order: the next call has the same column and row 2.
        grid.SetBlockText(1, 1, QStringLiteral("华东公司\t-1234.50\t3"));
        grid.SetBlockText(1, 2, QStringLiteral("华北公司\t\t0.5"));
        QString error;
        QVERIFY2(grid.ExportToSheetFile(path("grid.xls"), QStringLiteral("Sheet 1"), &error), qPrintable(error));
        xls::Sheet expected;
        expected.name = QStringLiteral("Sheet 1");
        // The grid has 50 rows, but both readers must find just the heading and the two filled
        // ones. The empty amount in the second row stays an empty cell and does not become 0.
        expected.rows = {{text("单位名称"), text("期初金额"), text("数量")},
                         {text("华东公司"), number(-1234.5), number(3)},
                         {text("华北公司"), text(""), number(0.5)}};
        compareWithFreexl(expected, path("grid.xls"));
        compareWithXlrd(expected, path("grid.xls"));
    }
};
QRX_TEST_CLASS(XlsTest)

// Money keeps its two decimals in spreadsheet programs: money cells are numbers with the
// number format "0.00"; other numbers stay "General" and text stays text.
class XlsMoneyFormatTest : public QObject {
    Q_OBJECT
private slots:
    void moneyCellsShowTwoDecimals()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("money.xls"));
        SheetGrid grid;
        grid.SetColumnCount(3);
        grid.SetHeaderText(1, QStringLiteral("名称"));
        grid.SetHeaderText(2, QStringLiteral("金额"));
        grid.SetHeaderText(3, QStringLiteral("数量"));
        grid.SetCellType(2, CellType::Money);
        grid.SetCellType(3, CellType::Number);
        grid.SetRows({{QStringLiteral("甲"), QStringLiteral("1234.50"), QStringLiteral("3")},
                      {QStringLiteral("乙"), QStringLiteral("0.00"), QStringLiteral("2.5")}});
        QVERIFY(grid.ExportToSheetFile(path, QStringLiteral("Sheet 1")));
        // Checked before the script runs, so that a missing module is reported as such and not as
        // an odd exit code or missing output.
        QVERIFY2(pythonHas(QStringLiteral("xlrd")), "/usr/bin/python3 cannot import xlrd (scripts/setup installs it)");
        QProcess p;
        // The script prints one line for each row and joins its cells by "|", each as type, value
        // and number format. The formats have to be asked for when the workbook is opened; without
        // formatting_info xlrd does not keep them for the cells.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
for rx in range(sh.nrows):
    cells = []
    for cx in range(sh.ncols):
        c = sh.cell(rx, cx)
        fmt = book.format_map[book.xf_list[c.xf_index].format_key].format_str
        cells.append("%s:%s:%s" % (c.ctype, c.value, fmt))
    print("|".join(cells))
)PY"),
                 path});
        QVERIFY(p.waitForFinished(kPatienceMs));
        QCOMPARE(p.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // ctype 1 text, 2 number.
        QCOMPARE(lines[1], QStringLiteral("1:甲:General|2:1234.5:0.00|2:3.0:General"));
        // An amount of zero is still a number with two decimals, not an empty cell. xlrd gives
        // numbers as Python floats, which is why 0 prints as 0.0 and, in the line above, 3 as 3.0.
        QCOMPARE(lines[2], QStringLiteral("1:乙:General|2:0.0:0.00|2:2.5:General"));
    }
};
QRX_TEST_CLASS(XlsMoneyFormatTest)

namespace {

// Runs fixtures/make_fixtures.py (python3-xlwt, an independent .xls writer) with
// the output folder as its argument; empty on success, otherwise what went wrong.
QString runXlwt(const QString &script, const QString &folder)
{
    // The checks go from the cause to the effect: module, script, then the run itself. Each has
    // its own message, so a machine that is not set up can be told from a script that fails.
    if (!pythonHas(QStringLiteral("xlwt")))
        return QStringLiteral("/usr/bin/python3 cannot import xlwt (python3-xlwt, installed by scripts/setup)");
    if (!QFileInfo::exists(script))
        return QStringLiteral("not found: ") + script;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script, folder});
    // The exit code means something only after a normal end, so a timeout and a crash are ruled
    // out before it is looked at. What the script wrote to its error output goes into the message.
    if (!p.waitForFinished(kPatienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("xlwt script failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString();
}


xls::Cell blankCell() { return xls::Cell{}; }

// A workbook of one number cell written by our writer, whose cell record is then
// moved to (row, col): the writer itself puts no cell beyond a sheet's limits.
QString numberAt(const QString &path, int row, int col)
{
    // An empty string is returned on success, otherwise the step that failed, so the calling test
    // can show it.
    xls::Sheet s;
    s.name = QStringLiteral("Sheet 1");
    s.rows = {{number(98765.4321)}};
    if (!xls::writeWorkbook(path, s))
        return QStringLiteral("write failed");
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return QStringLiteral("open failed");
    QByteArray data = f.readAll();
    // The length is given because the bytes contain zeros: without it the string would end at the
    // first one and the search would look for three bytes only.
    QByteArray record("\x03\x02\x0E\x00\x00\x00\x00\x00", 8); // NUMBER, 14 bytes, row 0, col 0
    const qsizetype at = data.indexOf(record);
    // The pattern has to occur exactly once. If it turned up a second time, in other data, it
    // would not be certain that the cell is what gets changed.
    if (at < 0 || data.indexOf(record, at + 1) >= 0)
        return QStringLiteral("cell record not found once");
    // The row stands 4 bytes and the column 6 bytes into the record, after its type and length.
    // Row 65535 and column 2 become FF FF 02 00. The size of the file does not change, so nothing
    // else in the container has to move.
    qToLittleEndian(quint16(row), data.data() + at + 4);
    qToLittleEndian(quint16(col), data.data() + at + 6);
    // Reading left the position at the end; without going back the patched workbook would be added
    // after the old one.
    f.seek(0);
    f.write(data);
    return QString();
}

} // namespace

// The reader as the import of partners, employees and goods uses it.
class XlsReaderTest : public QObject {
    Q_OBJECT
private:
    // The Python script fills this folder once, and the tests add files of their own. Those must
    // not take the name of a fixture that another test reads, such as "cells.xls".
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // QtTest calls this before the other tests of the class and does not run them if it fails, so
    // a missing Python module gives one clear failure instead of one for each fixture.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString failure = runXlwt(sourcePath(QStringLiteral("tests/spreadsheet/fixtures/make_fixtures.py")), m_dir.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void xlwtCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<bool>("isDate");
        // Row and column count from 0, so row 1 and column 0 mean A2. The expected text is the
        // plain value and not what the sheet shows: the number in the grouped money format is
        // "1234567.891", without separators. Dates have their own mark and are not numbers.
        QTest::newRow("chinese text") << 0 << 1 << "单位名称" << false << false;
        QTest::newRow("leading zeros stay") << 1 << 0 << "007" << false << false;
        QTest::newRow("three-decimal money") << 1 << 2 << "12.345" << true << false;
        QTest::newRow("long phone number") << 1 << 3 << "13800138000" << true << false;
        QTest::newRow("date") << 1 << 4 << "2024-02-29" << false << true;
        QTest::newRow("text keeps its blanks") << 1 << 5 << " abc " << false << false;
        QTest::newRow("whole number without decimals") << 2 << 0 << "7" << true << false;
        QTest::newRow("accented and chinese") << 2 << 1 << "Ünïcode 李四" << false << false;
        QTest::newRow("negative") << 2 << 2 << "-2.5" << true << false;
        QTest::newRow("phone as text") << 2 << 3 << "021-12345678" << false << false;
        QTest::newRow("date and time") << 2 << 4 << "2023-12-31 23:59:58" << false << true;
        QTest::newRow("a tenth") << 2 << 5 << "0.1" << true << false;
        QTest::newRow("blank row") << 3 << 0 << "" << false << false;
        QTest::newRow("empty text") << 4 << 1 << "" << false << false;
        QTest::newRow("grouped money format") << 4 << 2 << "1234567.891" << true << false;
        QTest::newRow("phone in a digit format") << 4 << 3 << "13800138000" << true << false;
        QTest::newRow("time") << 4 << 4 << "08:30:00" << false << true;
        QTest::newRow("long text") << 4 << 5 << QString(300, QLatin1Char('x')) << false << false;
        QTest::newRow("blank cell") << 5 << 0 << "" << false << false;
        QTest::newRow("large number in fixed notation") << 5 << 5 << "1000000000000000000000" << true << false;
    }

    void xlwtCells()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(bool, isDate);
        QString error;
        const auto sheet = xls::readFirstSheet(path("cells.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        // A cell that is not there reads as a default cell. The rows that expect an empty text
        // therefore hold whether the file has a blank record at that place or none.
        const xls::Cell &cell = sheet->rows.value(row).value(col);
        QCOMPARE(cell.text, text);
        QCOMPARE(cell.isNumber, isNumber);
        QCOMPARE(cell.isDate, isDate);
        // The text of a number must lead back to the same number, so an import that works with the
        // text loses nothing.
        if (isNumber)
            QCOMPARE(cell.number, text.toDouble());
    }

    void firstSheetUpToItsLastFilledRow()
    {
        QString error;
        const auto sheet = xls::readFirstSheet(path("cells.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->name, QStringLiteral("往来单位"));
        // Rows 1 to 6; the formatted blank cells below and the second sheet are not read.
        QCOMPARE(sheet->rows.size(), 6);
        // Rows are filled up to a common width, so code that reads a fixed column need not check
        // the length of each row.
        for (const auto &row : sheet->rows)
            QCOMPARE(row.size(), 6);
        QCOMPARE(sheet->rows[5][1].text, QStringLiteral("末行"));

        // The first sheet counts even if it is empty: the result has its name and no rows, and no
        // other sheet is taken in its place.
        const auto empty = xls::readFirstSheet(path("empty-first.xls"), &error);
        QVERIFY2(empty, qPrintable(error));
        QCOMPARE(empty->name, QStringLiteral("Empty"));
        QCOMPARE(empty->rows.size(), 0);
    }

    void writerNumbersReadBackWithTheirText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("7") << 7.0 << "7";
        QTest::newRow("phone") << 13800138000.0 << "13800138000";
        QTest::newRow("three decimals") << 12.345 << "12.345";
        QTest::newRow("binary-inexact") << 2.675 << "2.675";
        QTest::newRow("negative cents") << -1234.56 << "-1234.56";
        QTest::newRow("small") << 0.0000001 << "0.0000001";
        // The shortest digits that lead back to the same double are 12345678901234567, and zeros
        // fill the places after them. The digits 890 of the literal are beyond what a double
        // keeps.
        QTest::newRow("beyond 15 digits") << 12345678901234567890.0 << "12345678901234567000";
        // The sign of a negative zero does not show in the text; the comparison of the values
        // holds because -0.0 equals 0.0.
        QTest::newRow("negative zero") << -0.0 << "0";
    }

    void writerNumbersReadBackWithTheirText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The text is checked on the bare function first and then after a round through a file, so
        // a failure tells whether the conversion or the file is at fault.
        QCOMPARE(xls::numberText(value), text);
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        s.rows = {{xls::Cell{QStringLiteral("007"), false, 0}, number(value)}};
        QVERIFY(xls::writeWorkbook(path("number.xls"), s));
        QString error;
        const auto read = xls::readFirstSheet(path("number.xls"), &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->rows.value(0).value(0).text, QStringLiteral("007"));
        const xls::Cell cell = read->rows.value(0).value(1);
        QVERIFY(cell.isNumber);
        QCOMPARE(cell.text, text);
        QCOMPARE(cell.number, value);
    }

    void moneyOfANumberCell_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("decimal"); // empty: none
        QTest::addColumn<QString>("money");   // empty: none
        // Rounding goes by the decimal text and not by the stored binary value: 2.675 is held as a
        // little less than that, which would give 2.67, but must become 2.68. Halves go away from
        // zero, so -0.005 becomes -0.01.
        QTest::newRow("half a cent up") << 12.345 << "12.345" << "12.35";
        QTest::newRow("stored below the half") << 2.675 << "2.675" << "2.68";
        QTest::newRow("negative half away from zero") << -0.005 << "-0.005" << "-0.01";
        QTest::newRow("whole") << 13800138000.0 << "13800138000" << "13800138000.00";
        // The two results fail apart from each other. 1e20 fits a decimal but not an amount of
        // money; 1e-20 has too many places for a decimal but is still an amount, 0.00.
        QTest::newRow("beyond money") << 1e20 << "100000000000000000000" << "";
        QTest::newRow("beyond decimal") << 1e40 << "" << "";
        QTest::newRow("too many decimals for decimal") << 1e-20 << "" << "0.00";
    }

    void moneyOfANumberCell()
    {
        QFETCH(double, value);
        QFETCH(QString, decimal);
        QFETCH(QString, money);
        const xls::Cell cell{xls::numberText(value), true, value};
        const auto d = xls::cellDecimal(cell);
        // A missing value is turned into an empty string, which is how the data rows write "none".
        QCOMPARE(d ? d->plain() : QString(), decimal);
        const auto m = xls::cellMoney(cell);
        QCOMPARE(m ? m->format() : QString(), money);
        // A text cell is no amount, whatever it reads like.
        const xls::Cell textCell{QStringLiteral("12.345"), false, 0};
        QVERIFY(!xls::cellDecimal(textCell));
        QVERIFY(!xls::cellMoney(textCell));
        QVERIFY(!xls::cellMoney(blankCell()));
    }

    // Texts come whole: a NUL inside, texts beyond what libfreexl reads (up to the
    // format's 32,767 characters), control characters, a U+FEFF at the start; TRUE and
    // FALSE are logical values.
    void wholeTextsAndLogicalValues()
    {
        QString error;
        const auto sheet = xls::readFirstSheet(path("texts.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->rows.size(), 2);
        const QVector<xls::Cell> &r1 = sheet->rows[0];
        const QVector<xls::Cell> &r2 = sheet->rows[1];
        QCOMPARE(r1[0].text, QStringLiteral("A") + QChar(0) + QStringLiteral("B"));
        // A text that is a single NUL has length 1 and must not be taken for an empty cell.
        QCOMPARE(r1[1].text, QString(QChar(0)));
        QVERIFY(!r1[1].isNumber);
        QCOMPARE(r1[2].text, QStringLiteral("制表\t换行\n回车\r"));
        QCOMPARE(r1[5].text, QStringLiteral("\uFEFF前")); // kept, though it shows nothing
        // A logical value is marked as a number too, with 1 or 0 as its value. Code that looks for
        // amounts cannot go by isNumber alone; cellMoney has to turn it away.
        for (int c : {3, 4}) {
            QVERIFY(r1[c].isBoolean);
            QVERIFY(r1[c].isNumber);
            QVERIFY(!xls::cellMoney(r1[c]));
        }
        QCOMPARE(r1[3].number, 1.0);
        QCOMPARE(r1[4].number, 0.0);
        QVERIFY(!r2[0].isBoolean); // a number is no logical value
        QCOMPARE(r2[0].text, QString(20000, u'x'));
        QCOMPARE(r2[1].text, QString(9000, u'长'));
        QCOMPARE(r2[2].text, QString(32767, u'y'));
        QCOMPARE(r2[3].text, QString(16000, u'z'));

        // Our own writer's file reads back as whole.
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        // 32,767 characters of 16 bits take almost 64 KB, so this text runs over many records. The
        // NUL at the end of the next one would be lost wherever a text is handled as ending at its
        // first zero.
        s.rows = {{text(QString(32767, u'长')), text(QStringLiteral("a") + QChar(0)), text(QString(20000, u'q'))},
                  {number(1), text(QString(QChar(0)))}};
        QVERIFY2(xls::writeWorkbook(path("long.xls"), s, &error), qPrintable(error));
        compareWithFreexl(s, path("long.xls"));
    }

    // A BIFF5 text with a NUL inside, in the file's code page (936), comes whole too.
    void biff5TextWithANul()
    {
        QFile fixture(sourcePath(QStringLiteral("tests/spreadsheet/fixtures/biff5-cp936.xls")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray bytes = fixture.readAll();
        // The text record of cell A2, "007": its middle character becomes a NUL.
        const QByteArray record = QByteArray::fromHex("04020b000100000016000300") + "007";
        const qsizetype at = bytes.indexOf(record);
        QVERIFY(at > 0);
        // A second match would leave open which of the two is cell A2.
        QCOMPARE(bytes.indexOf(record, at + 1), -1);
        bytes[at + record.size() - 2] = '\0';
        QFile patched(path("biff5-nul.xls"));
        QVERIFY(patched.open(QIODevice::WriteOnly | QIODevice::Truncate));
        patched.write(bytes);
        patched.close();
        QString error;
        const auto sheet = xls::readFirstSheet(path("biff5-nul.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->rows[1][0].text, QStringLiteral("0") + QChar(0) + QStringLiteral("7"));
        // The next cell checks that the reader still stands at the right place after the NUL and
        // still decodes the code page.
        QCOMPARE(sheet->rows[1][1].text, QStringLiteral("华东公司"));
    }

    void biff5WithCodePage936()
    {
        // Made by tests/spreadsheet/fixtures/make_biff5.sh (xlwt, then gnumeric's ssconvert).
        const QString file = sourcePath(QStringLiteral("tests/spreadsheet/fixtures/biff5-cp936.xls"));
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QString error;
        // Texts in this older format are bytes in the file's code page and not Unicode, the name
        // of the sheet included. Numbers, dates and an empty row between filled ones must read
        // just as in the newer format.
        const auto sheet = xls::readFirstSheet(file, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->name, QStringLiteral("往来单位"));
        QCOMPARE(sheet->rows.size(), 4);
        QCOMPARE(sheet->rows[0][1].text, QStringLiteral("单位名称"));
        QCOMPARE(sheet->rows[1][0].text, QStringLiteral("007"));
        QCOMPARE(sheet->rows[1][1].text, QStringLiteral("华东公司"));
        QCOMPARE(sheet->rows[1][2].text, QStringLiteral("12.345"));
        QCOMPARE(sheet->rows[1][3].text, QStringLiteral("13800138000"));
        QCOMPARE(sheet->rows[1][4].text, QStringLiteral("2024-02-29"));
        QVERIFY(sheet->rows[1][4].isDate);
        QCOMPARE(sheet->rows[2][0].text, QString());
        QCOMPARE(sheet->rows[3][1].text, QStringLiteral("北京贸易有限公司"));
        QCOMPARE(sheet->rows[3][3].text, QStringLiteral("010-88886666"));
    }

    void unreadableFilesAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // a part of the error
        // Some of these files are written in the test below, others come from the fixture script,
        // and "missing.xls" must never be written by anything. The messages name the cell as the
        // user sees it, with rows counted from 1 and columns as letters.
        QTest::newRow("missing") << "missing.xls" << "找不到文件";
        QTest::newRow("text file") << "text.xls" << "不是有效的电子表格";
        QTest::newRow("empty file") << "empty.xls" << "空";
        QTest::newRow("xlsx renamed") << "book.xlsx.xls" << "xlsx";
        QTest::newRow("cut inside the container") << "cut-early.xls" << "已损坏";
        QTest::newRow("cut in the workbook data") << "cut-late.xls" << "已损坏";
        QTest::newRow("garbage after the signature") << "garbage.xls" << "已损坏";
        QTest::newRow("root entry with a sibling") << "root-sibling.xls" << "已损坏";
        QTest::newRow("a folder") << "folder.xls" << "不是电子表格";
        QTest::newRow("formula") << "formula.xls" << "第一个工作表的第2行A列是公式";
        QTest::newRow("error value") << "error.xls" << "第一个工作表的第3行B列是错误值";
        QTest::newRow("date beyond year 9999") << "far-date.xls" << "第一个工作表的第1行A列的日期超出范围";
        QTest::newRow("larger than 64 MiB") << "huge.xls" << "64MB";
        QTest::newRow("more than 256 columns") << "wide.xls" << "256列";
        QTest::newRow("more than 4194304 cells") << "vast.xls" << "单元格过多";
    }

    void unreadableFilesAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        auto write = [this](const QString &name, const QByteArray &data) {
            QFile f(path(name));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
        };
        xls::Sheet s;
        s.name = QStringLiteral("Sheet 1");
        for (int r = 0; r < 200; ++r)
            s.rows.append({text(QStringLiteral("编号%1").arg(r)), number(r * 1.5)});
        // A good workbook is the base for the damaged ones. As it is whole before it is cut or
        // patched, the refusal can come only from the damage. The files are made again for each
        // data row, and then one of them is read.
        QVERIFY(xls::writeWorkbook(path("good.xls"), s));
        QFile good(path("good.xls"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray whole = good.readAll();

        write("text.xls", "单位编号,单位名称\n001,华东公司\n");
        write("empty.xls", QByteArray());
        // The container's header takes the first 512 bytes, so 600 bytes end inside the first
        // sector after it.
        write("cut-early.xls", whole.left(600));
        // Takes away the last four sectors of 512 bytes; the header stays as it was, so the file
        // still looks like a workbook at its start.
        write("cut-late.xls", whole.left(whole.size() - 2048));
        // The 8 bytes of the signature stay, so the file passes for a container and has to be
        // refused by what follows.
        write("garbage.xls", whole.left(8) + QByteArray(4000, '\x5A'));
        QByteArray sibling = whole; // the directory's first entry (the root) gets a neighbour
        // The header names the directory's first sector at 0x30. Sectors are counted after the
        // header, so sector n starts at (n + 1) × 512: sector 3 at byte 2048. The root is the
        // first entry there, and its left neighbour is stored 0x44 bytes in.
        const qsizetype root = (qsizetype(qFromLittleEndian<quint32>(whole.constData() + 0x30)) + 1) * 512;
        qToLittleEndian(quint32(1), sibling.data() + root + 0x44);
        write("root-sibling.xls", sibling);
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.xls"));
        {
            QFile huge(path("huge.xls"));
            QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file starts with a whole good workbook and is one byte over the limit, so its
            // size is the only reason to refuse it.
            QVERIFY(huge.write(whole) == whole.size());
            QVERIFY(huge.resize(64 * 1024 * 1024 + 1)); // sparse: nothing to parse in time
        }
        // Column 300 is past the 256 columns of a sheet; the row is 0, so the number of cells is
        // not what gets it refused.
        QString failure = numberAt(path("wide.xls"), 0, 300);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The last cell a sheet can have, so row and column are both allowed. The limit counts the
        // whole rectangle up to it, 65,536 × 256 = 16,777,216 cells, though only one is filled.
        failure = numberAt(path("vast.xls"), 65535, 255);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QString error;
        const auto sheet = xls::readFirstSheet(path(file), &error);
        QVERIFY(!sheet);
        QVERIFY2(error.contains(message), qPrintable(error));
        // The path stands at the end of each message, so the text before it can be shown or
        // searched by itself.
        QVERIFY2(error.endsWith(path(file)), qPrintable(error));
    }

    // Damaged files that the fuzzer found (kept in fuzz/corpus, where the fuzz run
    // replays them on a build that stops at any read past a record) are refused.
    void fuzzFindingsAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // a part of the error
        for (const char *name : {"text-record-8-bytes-1.xls", "text-record-8-bytes-2.xls", "text-record-8-bytes-3.xls"})
            QTest::newRow(name) << name << "已损坏（文字记录）";
    }
    void fuzzFindingsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString input = sourcePath(QStringLiteral("fuzz/corpus/") + file);
        // Without this check a corpus file that was moved would fail with the message for a
        // missing file and look like a change in the reader.
        QVERIFY2(QFileInfo::exists(input), qPrintable(input));
        QString error;
        QVERIFY(!xls::readFirstSheet(input, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // A number, date or time reads with its number format, so that it shows as the sheet
    // shows it: leading zeros and literal text, decimals, percent, dates, General; texts
    // show nothing of the kind, logical values TRUE or FALSE, a fraction (a format not
    // understood) nothing.
    void numbersShownAsTheSheetShowsThem_data()
    {
        QTest::addColumn<int>("row"); // in zero-formats.xls (fixtures/make_fixtures.py)
        QTest::addColumn<QString>("shown"); // "<none>": no shown text
        // Each pair is the shown text and then the name of the test row. The place in this list is
        // the row in the fixture, so both have to be kept in the same order: a pair put in here
        // needs a row at the same place there.
        const QVector<std::pair<const char *, const char *>> rows{
            {"0007", "7 in 0000"}, {"12345", "more digits than zeros"}, {"0008", "7.5 rounded"},
            {"-0007", "negative"}, {"0000", "-0.4 rounds to 0"}, {"1000", "999.5 carries"},
            {"07", "two zeros"}, {"C007", "quoted prefix"}, {"C007", "escaped prefix"},
            {"138-0013-8000", "phone format"}, {"020000", "padding blank after"}, {"编号0042号", "chinese text"},
            {"7", "a single zero"}, {"7.00", "two decimals"}, {"7", "grouped"}, {"0007", "two sections"},
            {"0007", "colour"}, {"7", "General"}, {"7", "text format"}, {"1000000000000000", "10^15"},
            {"123456789012345", "15 digits"}, {"03", "quoted zero and a zero"}, {"<none>", "text in 0000"},
            {"TRUE", "logical value"}, {"2024-02-29", "date"}, {"03.50", "00.00"}, {"50%", "percent"},
            {"2026/12/1", "yyyy/m/d"}, {"0.3", "0.1+0.2 in General"}, {"1,234,567.89", "#,##0.00"},
            {"6:00 PM", "h:mm AM/PM"}, {"2026年12月1日 12:00", "chinese date and time"}, {"<none>", "fraction"},
            {"1.23457E+11", "12 digits in General"}};
        for (int r = 0; r < rows.size(); ++r)
            QTest::newRow(rows[r].second) << r << QString::fromUtf8(rows[r].first);
    }
    void numbersShownAsTheSheetShowsThem()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        QString error;
        const auto sheet = xls::readFirstSheet(path("zero-formats.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        const xls::Cell &cell = sheet->rows.value(row).value(0);
        // Numbers and dates carry the format the file gives them (column B).
        QCOMPARE(cell.format, (cell.isNumber && !cell.isBoolean) || cell.isDate ? sheet->rows[row][1].text : QString());
        QCOMPARE(shownOf(cell), shown);
        // The text of a number stays its shortest decimal text.
        if (cell.isNumber && !cell.isBoolean)
            QCOMPARE(cell.text, xls::numberText(cell.number));
    }

    // A workbook that counts its days from 1904 shows its dates as the sheet does.
    void datesOfThe1904System()
    {
        QString error;
        const auto sheet = xls::readFirstSheet(path("dates-1904.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        // The text of a date is always year-month-day, whatever its format; the line below it
        // checks the format's own form. The next row is day 0, which in this system is 1 January
        // 1904 itself.
        QCOMPARE(sheet->rows[0][0].text, QStringLiteral("2026-12-01"));
        QCOMPARE(shownOf(sheet->rows[0][0]), QStringLiteral("2026/12/1"));
        QCOMPARE(shownOf(sheet->rows[1][0]), QStringLiteral("1904-01-01"));
        QCOMPARE(shownOf(sheet->rows[2][0]), QStringLiteral("1.5")); // a number stays a number
    }

    // The same in an Excel 5.0/95 file: its format texts are in the file's code page.
    void biff5NumberShownWithLeadingZeros()
    {
        QFile fixture(sourcePath(QStringLiteral("tests/spreadsheet/fixtures/biff5-cp936.xls")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray bytes = fixture.readAll();
        // Number format 41 becomes "No."000-0000-0000 (its record keeps its length), the
        // unused cell format 24 takes it, and the phone number in D2 that cell format.
        const QByteArray format41 = QByteArray::fromHex("1e042a002900") + "\x27";
        // The pattern ends with 0x27, the old text length of 39: with 2 bytes for the number and 1
        // for the length it makes up the 42 bytes of the record.
        const qsizetype f = bytes.indexOf(format41);
        QVERIFY(f > 0);
        const QByteArray zeros("\"No.\"000-0000-0000");
        // The new text has 18 characters, which its length byte now says. They replace the first
        // 18 of the old 39, and the 21 left over stay in the record behind the end of the text, so
        // no byte after it moves.
        bytes[f + 6] = char(zeros.size());
        bytes.replace(f + 7, zeros.size(), zeros);
        const QByteArray phone = QByteArray::fromHex("03020e000100030015");
        const qsizetype d2 = bytes.indexOf(phone);
        QVERIFY(d2 > 0);
        // Byte 8 is the low byte of the cell format's index, after type, length, row and column.
        // It was 21 (0x15) and becomes 24.
        bytes[d2 + 8] = char(24);
        // The 25th cell format record of the workbook globals, from their first record on.
        qsizetype at = bytes.indexOf(QByteArray::fromHex("0908080000050500"));
        QVERIFY(at > 0);
        qsizetype xf = -1;
        // Goes from record to record by their lengths, because the bytes E0 00 can also occur
        // inside a record's data, where a plain search would stop. seen goes up only at a cell
        // format record, so the test for 24 meets the 25th.
        for (int seen = 0; xf < 0 && at + 4 <= bytes.size();) {
            const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at);
            if (type == 0x00E0 && seen++ == 24)
                xf = at;
            // Ends the search with a failure if the globals hold fewer than 25 cell formats; going
            // on would lead into the records of the sheets.
            QVERIFY(type != 0x000A); // the end of the globals
            at += 4 + qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        }
        QVERIFY(xf > 0);
        // The number format stands 6 bytes into the record, after type, length and font. That it
        // is 0 before the change confirms that the walk has come to the cell format expected.
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + xf + 6), quint16(0)); // General before
        qToLittleEndian(quint16(41), bytes.data() + xf + 6);
        QFile patched(path("biff5-zeros.xls"));
        QVERIFY(patched.open(QIODevice::WriteOnly | QIODevice::Truncate));
        patched.write(bytes);
        patched.close();
        QString error;
        const auto sheet = xls::readFirstSheet(path("biff5-zeros.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->rows[1][3].text, QStringLiteral("13800138000"));
        QCOMPARE(shownOf(sheet->rows[1][3]), QStringLiteral("No.138-0013-8000"));
        QCOMPARE(sheet->rows[1][3].format, QStringLiteral("\"No.\"000-0000-0000"));
        // The date beside the phone number keeps its value, so the patch has touched just the one
        // cell.
        QCOMPARE(sheet->rows[1][4].text, QStringLiteral("2024-02-29"));
    }

    void theLastRowOfTheFormatIsRead()
    {
        // Row 65535, counted from 0, is the last a sheet has. With three columns the rectangle is
        // 196,608 cells, far below the limit that refuses "vast.xls".
        const QString failure = numberAt(path("last-row.xls"), 65535, 2);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QString error;
        const auto sheet = xls::readFirstSheet(path("last-row.xls"), &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->rows.size(), 65536);
        QCOMPARE(sheet->rows.last().size(), 3);
        QCOMPARE(sheet->rows.last()[2].text, QStringLiteral("98765.4321"));
        // The rows before the single filled one are there with empty cells, so an index into the
        // result is the row in the sheet.
        QCOMPARE(sheet->rows.first()[0].text, QString());
    }
};
QRX_TEST_CLASS(XlsReaderTest)

// Numbers as a spreadsheet shows them in a number format, format by format.
class NumberFormatTest : public QObject {
    Q_OBJECT
private slots:
    void shownAsTheSheetShowsThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("shown"); // "<none>": not shown here
        // Turns the texts from UTF-8 and puts the date system last with a default, as few rows
        // need it; the order of the stream has to follow the columns above.
        auto row = [](const char *name, double value, const char *format, const char *shown, bool date1904 = false) {
            QTest::newRow(name) << value << QString::fromUtf8(format) << date1904 << QString::fromUtf8(shown);
        };
        // Zeros, decimals, thousands, percent.
        row("zeros and decimals", 3.5, "00.00", "03.50");
        row("percent", 0.5, "0%", "50%");
        // The value is multiplied by 100 before it is rounded: 12.345 becomes 12.35.
        row("percent with decimals", 0.12345, "0.00%", "12.35%");
        row("thousands", 1234567.891, "#,##0.00", "1,234,567.89");
        row("thousands, few digits", 5, "#,##0", "5");
        row("thousands, zero", 0, "#,##0", "0");
        // A comma after the last digit place divides by a thousand: 1,234.567 is rounded to 1,235.
        row("thousands scaled", 1234567, "#,##0,", "1,235");
        row("half away from zero", 2.675, "0.00", "2.68");
        row("negative half", -2.5, "0", "-3");
        // 1.005 is held as slightly less than that and would round down to 1.00. Taking 15 digits
        // first gives back 1.005, and the half then goes up.
        row("15 digits kept, not the binary value", 1.005, "0.00", "1.01");
        row("negative, one section", -1234.5, "#,##0.00", "-1,234.50");
        // A section for negative numbers gets the value without its sign, so the brackets, or a
        // minus in the section itself, are all that marks it. With a single section the minus is
        // added.
        row("negative section", -1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)");
        row("zero section", 0, "0.00;-0.00;\"零\"", "零");
        row("empty zero section", 0, "0;-0;", "");
        // The minus goes when no digit other than zero is left after rounding.
        row("negative shown as zero", -0.004, "0.00", "0.00");
        row("optional decimals", 3.5, "#.##", "3.5");
        // "#" leaves out a zero, but the point stays as soon as the format has one. "?" puts a
        // blank in the zero's place, as in the row after the next.
        row("optional decimals, whole", 3, "#.##", "3.");
        row("blank decimals", 3.5, "0.0?", "3.5 ");
        row("no integer places", 3.5, ".00", "3.50");
        row("below one, no integer places", 0.5, ".00", ".50");
        row("more digits than places", 12345, "00", "12345");
        // Literal text, paddings, colours, currency.
        row("quoted", 7, "\"C\"000", "C007");
        row("escaped", 7, "\\C000", "C007");
        row("phone", 13800138000, "000-0000-0000", "138-0013-8000");
        row("chinese text", 1234.5, "0.00\"元\"", "1234.50元");
        // "_" and the character after it stand for a gap on the sheet, and "*" for a fill up to
        // the cell's width. Neither gives text here, unlike the blank from "?".
        row("padding", 20000, "000000_ ", "020000");
        row("fill", 5, "* 0", "5");
        row("colour", -7, "0;[Red]-0", "-7");
        row("currency", 1234.5, "[$¥-804]#,##0.00", "¥1,234.50");
        row("General in a section", 7, "\"No.\"General", "No.7");
        row("text format", 7, "@", "7");
        row("built-in currency, negative", -5, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00", "¥-5.00");
        row("built-in accounting", 1234.5, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ", "1,234.50");
        // Scientific notation.
        row("scientific", 123456, "0.00E+00", "1.23E+05");
        row("scientific, small", 0.000123, "0.00E+00", "1.23E-04");
        // Rounding can add a digit: 9.999 becomes 10.00, so the exponent goes up by one and the
        // digits become 1.00.
        row("scientific, carry", 9.999, "0.00E+00", "1.00E+01");
        // Three places before the point keep the exponent a multiple of 3: 12345 is 12.345 × 10^3,
        // shown with one decimal.
        row("engineering", 12345, "##0.0E+0", "12.3E+3");
        // General: at most 11 characters, scientific beyond.
        row("General, 0.1+0.2", 0.1 + 0.2, "General", "0.3");
        row("General, ten digits", 3.14159265358979, "General", "3.141592654");
        row("General, 11 digits", 12345678901, "General", "12345678901");
        row("General, 12 digits", 123456789012, "General", "1.23457E+11");
        row("General, decimals that fit", 1234567.891, "General", "1234567.891");
        // Eleven characters with the zero and the point leave nine decimals. Rounding to fit comes
        // before a change to scientific notation, which is for values too long or too small.
        row("General, below one", 0.1234567891234, "General", "0.123456789");
        row("General, small that fits", 0.00001234, "General", "0.00001234");
        row("General, tiny", 1e-10, "General", "1E-10");
        row("General, 10^15", 1e15, "General", "1E+15");
        // An empty format counts as General.
        row("General, negative", -0.5, "", "-0.5");
        // Dates and times.
        row("date", 46357, "yyyy/m/d", "2026/12/1");
        row("date, padded", 46357, "yyyy-mm-dd", "2026-12-01");
        row("date, two-digit year", 46357, "yy.m.d", "26.12.1");
        row("chinese date", 46357, "yyyy\"年\"m\"月\"d\"日\"", "2026年12月1日");
        row("month and day names", 46357, "mmmm dddd aaaa aaa mmm ddd", "十二月 星期二 星期二 二 12月 周二");
        row("english names", 46357, "[$-409]mmmm dddd mmm ddd", "December Tuesday Dec Tue");
        row("date and time", 46357.75, "yyyy-mm-dd hh:mm:ss", "2026-12-01 18:00:00");
        // "m" is the month or the minute, depending on what stands beside it: minutes after an
        // hour or before seconds, and otherwise the month. 5 / 1440 of a day is five minutes.
        row("minutes after hours", 0.5 + 5.0 / 1440, "h:mm", "12:05");
        row("month before the year", 46357, "mm/yyyy", "12/2026");
        row("minutes before seconds", 125.0 / 86400, "mm:ss", "02:05");
        row("twelve hours", 0.75, "h:mm AM/PM", "6:00 PM");
        row("twelve hours, midnight", 0, "h:mm a/p", "12:00 a");
        row("chinese half days", 0.375, "上午/下午h\"时\"mm\"分\"", "上午9时00分");
        row("fraction of seconds", 1.2345 / 86400, "mm:ss.00", "00:01.23");
        // The time rounds to 24:00:00 and is shown as 0:00:00, since hours without brackets stay
        // within a day.
        row("rounded to the second", 0.999999999, "h:mm:ss", "0:00:00");
        // A part that the format leaves out is cut and not rounded in: 10:29:40 stays 10:29.
        row("minutes not rounded up", (10 * 3600 + 29 * 60 + 40) / 86400.0, "h:mm", "10:29");
        // Brackets count the whole time instead of the time of day: 1.5 days are 36 hours or, in
        // the next row, 2,160 minutes.
        row("elapsed hours", 1.5, "[h]:mm:ss", "36:00:00");
        row("elapsed minutes", 1.5, "[mm]", "2160");
        row("built-in date", 46357, "yyyy/m/d h:mm", "2026/12/1 0:00");
        // The 1900 system counts a 29 February 1900, which the calendar does not have. Day 60 has
        // to show it, so that day 61 and those after it fall on the right date; a plain calendar
        // calculation would fail on days 60 and 0.
        row("29 February 1900", 60, "yyyy-mm-dd", "1900-02-29");
        row("1 March 1900", 61, "yyyy-mm-dd", "1900-03-01");
        row("day 0", 0, "yyyy-mm-dd", "1900-01-00");
        row("1904 system", 0, "yyyy-mm-dd", "1904-01-01", true);
        // The two systems lie 1,462 days apart: 44895 + 1462 = 46357, the date used in the rows
        // above.
        row("1904 system, a later date", 44895, "yyyy/m/d", "2026/12/1", true);
        row("negative date", -1, "yyyy-mm-dd", "<none>");
        row("after 9999", 3000000, "yyyy-mm-dd", "<none>");
        // Not understood.
        row("fraction", 0.5, "# ?/?", "<none>");
        row("condition", 5, "[>100]0;0", "<none>");
        row("chinese numerals", 5, "[DBNum1]0", "<none>");
        row("unclosed quote", 5, "0\"元", "<none>");
        // 256 characters, one over the limit. The row is added directly because its format is
        // built as a QString, which the helper above does not take.
        QTest::newRow("longer than a spreadsheet allows") << 7.0 << QString(256, u'0') << false << "<none>";
    }
    void shownAsTheSheetShowsThem()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(bool, date1904);
        QFETCH(QString, shown);
        QCOMPARE(xls::formatNumber(value, format, date1904).value_or(QStringLiteral("<none>")), shown);
    }

    // The built-in formats that workbooks name by number alone.
    void builtinFormats()
    {
        QCOMPARE(xls::builtinFormat(0), QStringLiteral("General"));
        QCOMPARE(xls::builtinFormat(9), QStringLiteral("0%"));
        QCOMPARE(xls::builtinFormat(14), QStringLiteral("yyyy/m/d"));
        QCOMPARE(xls::builtinFormat(31), QStringLiteral("yyyy\"年\"m\"月\"d\"日\""));
        QCOMPARE(xls::builtinFormat(49), QStringLiteral("@"));
        // A number without a built-in format gives an empty string, so the caller has to look for
        // the format in the workbook itself.
        QCOMPARE(xls::builtinFormat(164), QString());
        // Every built-in format of a number reads (the fractions excepted).
        for (int i = 0; i <= 49; ++i) {
            const QString f = xls::builtinFormat(i);
            // Numbers with no built-in format are skipped, and so are 12 and 13, the two
            // fractions. The value is a day within the years allowed plus a quarter of a day, so
            // number, date and time formats alike have something to show.
            if (!f.isEmpty() && i != 12 && i != 13)
                QVERIFY2(xls::formatNumber(46357.25, f), qPrintable(f));
        }
    }
};
QRX_TEST_CLASS(NumberFormatTest)

#include "test_xls.moc"
