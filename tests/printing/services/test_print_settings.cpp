/*
 * Tests how print settings are stored in Qrx_YsyfPrint, how a stored margin becomes twips, and
 * which print sources exist. The database tests each set up a TestEnv, change the table by SQL or
 * SavePrintSettings, and read the result back through LoadPrintSettings. Snapshots of the whole
 * table show whether a save reached beyond its own row. The margin and source tests need no
 * database.
 */
#include "TestMain.h"
#include "TestUtil.h"
#include "printing/services/PrintSettings.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Every row of Qrx_YsyfPrint as text, NULL shown as "<null>".
QStringList allRows(Database &db)
{
    // Sorted as text, 10 would come before 2. The cast puts type n at index n - 1, on which the
    // removal of a row by index relies.
    Rows q = db.exec(QStringLiteral("SELECT FPrintType, FPrintMarginLeft, FPrintMarginRight, FPrintMarginTop, "
                                         "FPrintMarginBottom, FPrintOrientation, FPrintZoom FROM Qrx_YsyfPrint "
                                         "ORDER BY CAST(FPrintType AS INTEGER)"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        // The bound has to match the number of columns selected above.
        for (int i = 0; i < 7; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << cells.join(u'|');
    }
    return rows;
}

// Gives all six values a text, so none of them is NULL; a test that needs NULL has to get it
// another way.
PrintSettings settings(int type, const char *l, const char *r, const char *t, const char *b, const char *o,
                       const char *z)
{
    PrintSettings s;
    s.FPrintType = type;
    s.FPrintMarginLeft = QString::fromUtf8(l);
    s.FPrintMarginRight = QString::fromUtf8(r);
    s.FPrintMarginTop = QString::fromUtf8(t);
    s.FPrintMarginBottom = QString::fromUtf8(b);
    s.FPrintOrientation = QString::fromUtf8(o);
    s.FPrintZoom = QString::fromUtf8(z);
    return s;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data".
class PrintSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void saveThenLoadTouchesOnlyItsRow_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("1") << 1;
        QTest::newRow("7") << 7;
        // 10 begins with the digit of type 1, so a save or load that matched by prefix would mix
        // up the two rows.
        QTest::newRow("10, two digits") << 10;
    }
    void saveThenLoadTouchesOnlyItsRow()
    {
        QFETCH(int, source);
        TestEnv env;
        // Taken before the save, to be compared with the rows afterwards.
        QStringList before = allRows(env.db());
        QCOMPARE(before.size(), 10);
        SavePrintSettings(env.db(), settings(source, "0.25", "0.75", "1.00", "9.99", "0", "9"));
        const PrintSettings s = LoadPrintSettings(env.db(), source);
        QCOMPARE(s.FPrintType, source);
        QCOMPARE(*s.FPrintMarginLeft, QStringLiteral("0.25"));
        QCOMPARE(*s.FPrintMarginRight, QStringLiteral("0.75"));
        QCOMPARE(*s.FPrintMarginTop, QStringLiteral("1.00"));
        QCOMPARE(*s.FPrintMarginBottom, QStringLiteral("9.99"));
        QCOMPARE(*s.FPrintOrientation, QStringLiteral("0"));
        QCOMPARE(*s.FPrintZoom, QStringLiteral("9"));
        // the other nine rows are as they were
        const QStringList after = allRows(env.db());
        QCOMPARE(after.size(), 10);
        // Drops the saved row from both lists, index 9 for source 10, so that the remaining nine
        // must be equal in content and order.
        before.removeAt(source - 1);
        QStringList others = after;
        others.removeAt(source - 1);
        QCOMPARE(others, before);
        // "1" and "10" are different rows
        if (source == 10)
            QCOMPARE(*LoadPrintSettings(env.db(), 1).FPrintMarginLeft, QStringLiteral("0.50"));
    }

    // Sends NULL values and a quote through a load, a save and a second load. If the value were
    // pasted into the SQL, the quote would end the literal early.
    void nullsStayNullAndTextIsBound()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPrint SET FPrintMarginLeft = NULL, FPrintZoom = NULL "
                                     "WHERE FPrintType = '4'"));
        PrintSettings s = LoadPrintSettings(env.db(), 4);
        // NULL arrives as an empty optional, which is different from an optional holding an empty
        // text.
        QVERIFY(!s.FPrintMarginLeft);
        QVERIFY(!s.FPrintZoom);
        QCOMPARE(*s.FPrintMarginRight, QStringLiteral("0.50"));
        // a quote in a value is stored as it is
        s.FPrintMarginTop = QStringLiteral("1'0");
        SavePrintSettings(env.db(), s);
        const PrintSettings again = LoadPrintSettings(env.db(), 4);
        QVERIFY(!again.FPrintMarginLeft);
        QVERIFY(!again.FPrintZoom);
        QCOMPARE(*again.FPrintMarginTop, QStringLiteral("1'0"));
        // Still ten rows: the save changed the existing row and did not add a second one.
        QCOMPARE(env.count(QStringLiteral("Qrx_YsyfPrint")), 10);
    }

    // A missing row is no error for loading: the result carries the type asked for and six empty
    // values. Saving then has to create the row.
    void missingRowReadsEmptyAndIsInsertedOnSave()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("DELETE FROM Qrx_YsyfPrint WHERE FPrintType = '3'"));
        const PrintSettings empty = LoadPrintSettings(env.db(), 3);
        QCOMPARE(empty.FPrintType, 3);
        QVERIFY(!empty.FPrintMarginLeft && !empty.FPrintMarginRight && !empty.FPrintMarginTop
                && !empty.FPrintMarginBottom && !empty.FPrintOrientation && !empty.FPrintZoom);
        SavePrintSettings(env.db(), settings(3, "1.00", "1.00", "0.50", "0.50", "1", "2"));
        QCOMPARE(env.count(QStringLiteral("Qrx_YsyfPrint"), QStringLiteral("FPrintType = '3'")), 1);
        QCOMPARE(*LoadPrintSettings(env.db(), 3).FPrintZoom, QStringLiteral("2"));
        // Back from nine rows to ten, so the save inserted exactly one.
        QCOMPARE(env.count(QStringLiteral("Qrx_YsyfPrint")), 10);
    }

    // Margins are stored as text in inches, and one inch is 1440 twips: 1.50 gives 2160 and 9.99
    // gives 14385.6. Text without a leading number counts as 0.
    void marginTwips_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid = NULL
        QTest::addColumn<double>("twips");
        QTest::newRow("1.50") << QVariant("1.50") << 2160.0;
        QTest::newRow("0.50") << QVariant("0.50") << 720.0;
        QTest::newRow("9.99") << QVariant("9.99") << 14385.6;
        QTest::newRow("NULL") << QVariant() << 0.0;
        QTest::newRow("not a number") << QVariant("abc") << 0.0;
        // The blank in front is skipped and reading stops at the unit, leaving 1.25 * 1440 = 1800.
        QTest::newRow("leading number") << QVariant(" 1.25in") << 1800.0;
        QTest::newRow("half-typed box") << QVariant("1.") << 1440.0;
        QTest::newRow("empty") << QVariant("") << 0.0;
    }
    void marginTwips()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, twips);
        // Only an invalid variant becomes an empty optional; the "empty" row is valid and passes
        // an empty text, so both cases are covered.
        const std::optional<QString> v = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        // The leading colons pick the global function; inside the class the bare name would mean
        // this test slot. QCOMPARE allows for rounding between doubles.
        QCOMPARE(::marginTwips(v), twips);
    }

    // Sources 1 to 7 have a preview window, 8 to 10 are known but have none, and numbers outside 1
    // to 10 give no info.
    void printSources()
    {
        const char *titles[] = {"往业单位业务统计分析报表", "进出商品统计报表", "到期提醒报表", "帐龄分析报表",
                                "往来单位报表", "员工报表", "商品资料报表"};
        const char *previews[] = {"FrmStatNoPayPrintPreview", "FrmStatGoodsPrintPreview", "FrmAlertYsyfPrintPreview",
                                  "FrmAnalysisPrintPreview",  "FrmCorpPrintPreview",      "FrmEmployeePrintPreview",
                                  "FrmGoodsPrintPreview"};
        // Sources count from 1 and the arrays from 0, hence n - 1; both arrays must keep the order
        // of the sources.
        for (int n = 1; n <= 7; ++n) {
            const auto info = printSourceInfo(n);
            QVERIFY(info);
            QCOMPARE(info->title, QString::fromUtf8(titles[n - 1]));
            QCOMPARE(info->previewName, QString::fromLatin1(previews[n - 1]));
            // The job is named like the title except for source 7, whose job name is shorter than
            // its title.
            QCOMPARE(info->jobName, n == 7 ? QStringLiteral("商品资料") : info->title);
            QVERIFY(hasPreviewWindow(n));
        }
        for (int n : {8, 9, 10}) {
            QVERIFY(printSourceInfo(n));
            QVERIFY(!hasPreviewWindow(n));
        }
        // The numbers just outside either end of the range.
        QVERIFY(!printSourceInfo(0));
        QVERIFY(!printSourceInfo(11));
    }
};
QRX_TEST_CLASS(PrintSettingsTest)

#include "test_print_settings.moc"
