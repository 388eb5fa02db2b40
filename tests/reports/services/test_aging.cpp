// The aging report: buckets, partner blocks, subtotals, the grand total and their
// styles against reference files, and the filters and sums that the files rest on.
#include "Damage.h"
#include "Generator.h"
#include "Golden.h"
#include "TestMain.h"
#include "core/Books.h"
#include "TestUtil.h"
#include "report_fixture.h"
#include "reports/services/AgingReport.h"
#include "core/ReportSpans.h"

#include <QRegularExpression>
#include <QFile>
#include <QTest>

using namespace reportfx;

namespace {

const QDate kCutOff(2024, 6, 30);

QDate aged(int days) { return kCutOff.addDays(-days); }

// Seven partners on the cut-off date 2024-06-30:
// - 东方贸易: one open document at each bucket edge (ages 0, 30, 31, 60, 61, 90, 91),
//   one dated after the cut-off (age -1), a partly settled one and a settled one;
//   receivables and payables mixed;
// - 北京华远: a subtotal of exactly 5000.00, all of it 0 to 30 days old;
// - 上海恒信: 5000.01, part of it from 1900 (an age beyond 16 bits);
// - 广州宏达 twice (C04 and C05): namesakes, their numbers interleaved;
// - ABC商行 and abc商行: names that differ only in letter case;
// - 老王's 商行: a name with an apostrophe.
void fillBooks()
{
    addCorp("C01", "东方贸易");
    addCorp("C02", "北京华远");
    addCorp("C03", "上海恒信");
    addCorp("C04", "广州宏达");
    addCorp("C05", "广州宏达");
    addCorp("C06", "ABC商行");
    addCorp("C07", "abc商行");
    addCorp("C08", "老王's 商行");
    const QString out = QStringLiteral("出货"), in = QStringLiteral("进货");
    addDoc({"YS00000006", out, "C01", aged(-1), {}, "800"});
    addDoc({"YS00000001", out, "C01", aged(0), {}, "100"});
    addDoc({"YF00000001", in, "C01", aged(30), {}, "200"});
    addDoc({"YS00000002", out, "C01", aged(31), {}, "300", "100"});
    addDoc({"YS00000003", out, "C01", aged(60), {}, "400"});
    addDoc({"YF00000002", in, "C01", aged(61), {}, "500"});
    addDoc({"YS00000004", out, "C01", aged(90), {}, "600"});
    addDoc({"YS00000005", out, "C01", aged(91), {}, "700"});
    addDoc({"YS00000007", out, "C01", aged(120), {}, "900", "900", true});
    addDoc({"YS00000010", out, "C02", aged(10), {}, "5000"});
    addDoc({"YS00000011", out, "C03", aged(100), {}, "4000"});
    addDoc({"YF00000010", in, "C03", QDate(1900, 1, 1), {}, "1000.01"});
    addDoc({"YS00000014", out, "C04", aged(3), {}, "10"});
    addDoc({"YS00000012", out, "C04", aged(5), {}, "20"});
    addDoc({"YF00000011", in, "C05", aged(70), {}, "30"});
    addDoc({"YS00000013", out, "C05", aged(45), {}, "50"});
    addDoc({"YS00000022", out, "C06", aged(1), {}, "10"});
    addDoc({"YS00000020", out, "C06", aged(2), {}, "10"});
    addDoc({"YS00000021", out, "C07", aged(3), {}, "10"});
    addDoc({"YS00000030", out, "C08", aged(15), {}, "66"});
}

// 640 documents of seven partners (namesakes and names that differ only in case among
// them), every 50th settled, with due dates (FReturnDate) of every kind:
// - YS00000001-020: no due date (NULL), first in the index;
// - YS00000021-220: one a day from 2024-01-01;
// - YS00000221-420: "2025-03-01" followed by the byte C0, which is no UTF-8;
// - YS00000421-620: "2025-03-01一", after those byte by byte (a C0 read as text and
//   written back as UTF-8 would come after these);
// - YS00000621-640: a blob, after every text.
// Each has the remark "doc-remark-N" that marks its page.
void fillManyDueDates()
{
    const QStringList names{QStringLiteral("东方贸易"), QStringLiteral("北京华远"), QStringLiteral("广州宏达"),
                            QStringLiteral("广州宏达"), QStringLiteral("ABC商行"), QStringLiteral("abc商行"),
                            QStringLiteral("老王's 商行")};
    for (int p = 0; p < names.size(); ++p)
        addCorp(QStringLiteral("C%1").arg(p + 1, 2, 10, QLatin1Char('0')), names[p]);
    Transaction tx(dataDb());
    for (int i = 1; i <= 640; ++i) {
        Doc d;
        d.number = QStringLiteral("YS%1").arg(i, 8, 10, QLatin1Char('0'));
        d.type = i % 3 == 0 ? QStringLiteral("进货") : QStringLiteral("出货");
        d.corp = QStringLiteral("C%1").arg(i % 7 + 1, 2, 10, QLatin1Char('0'));
        d.date = kCutOff.addDays(-(i % 200));
        d.amount = "12.34";
        d.finished = i % 50 == 0;
        d.settled = d.finished ? d.amount : "0";
        d.remark = QStringLiteral("doc-remark-%1").arg(i);
        addDoc(d);
    }
    const auto setDue = [](const QString &due, int first, int last) {
        dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FReturnDate = %1 WHERE FPayId BETWEEN ? AND ?").arg(due),
                      {QStringLiteral("YS%1").arg(first, 8, 10, QLatin1Char('0')),
                       QStringLiteral("YS%1").arg(last, 8, 10, QLatin1Char('0'))});
    };
    setDue(QStringLiteral("NULL"), 1, 20);
    setDue(QStringLiteral("date('2024-01-01', '+' || (CAST(substr(FPayId, 3) AS INTEGER) - 21) || ' days')"), 21, 220);
    setDue(QStringLiteral("CAST(X'323032352D30332D3031C0' AS TEXT)"), 221, 420);
    setDue(QStringLiteral("'2025-03-01一'"), 421, 620);
    setDue(QStringLiteral("X'3230323530333031'"), 621, 640);
    tx.commit();
}

// Each document of a read as one line of text, in the order read.
QStringList linesOf(const QVector<aging::OpenDocument> &documents)
{
    QStringList lines;
    for (const aging::OpenDocument &d : documents)
        lines << QStringList{d.corpCode, d.corpName, d.type, d.payId, d.payDateText, d.amount.plain()}.join(u'|');
    return lines;
}

} // namespace

class AgingReportTest : public QObject {
    Q_OBJECT
private slots:
    void ageBuckets_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("bucket");
        QTest::newRow("after the cut-off") << qint64(-1) << -1;
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("30") << qint64(30) << 0;
        QTest::newRow("31") << qint64(31) << 1;
        QTest::newRow("60") << qint64(60) << 1;
        QTest::newRow("61") << qint64(61) << 2;
        QTest::newRow("90") << qint64(90) << 2;
        QTest::newRow("91") << qint64(91) << 3;
        QTest::newRow("beyond 16 bits") << qint64(45000) << 3;
    }
    void ageBuckets()
    {
        QFETCH(qint64, age);
        QFETCH(int, bucket);
        QCOMPARE(aging::ageBucket(age), bucket);
    }

    // The reports of the fixture against their reference files.
    void golden_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("file");
        QTest::newRow("all partners") << QString() << "aging_all_partners";
        QTest::newRow("one partner") << "东方贸易" << "aging_one_partner";
        // Blanks around the name are dropped; both partners of the name are listed.
        QTest::newRow("namesakes") << " 广州宏达 " << "aging_namesakes";
    }
    void golden()
    {
        QFETCH(QString, partner);
        QFETCH(QString, file);
        TestEnv env;
        fillBooks();
        QCOMPARE(books::checkRunningTotals(env.db()), QString());
        const ReportTable report = aging::agingReport(env.db(), partner, kCutOff);
        QRX_COMPARE_GOLDEN(file, golden::reportRows(report));
    }

    // The merged partner cells found by position (the window's rows) are those that
    // reading the rows from the top finds, for any range of rows; and the documents
    // aged on another date give the report built for that date.
    void mergesByPositionAndOtherDates()
    {
        TestEnv env;
        fillBooks();
        for (const QString &partner : {QString(), QStringLiteral("广州宏达")}) {
            const auto documents = aging::queryAgingDocuments(env.db(), partner);
            const auto rows = aging::agingRows(documents, kCutOff);
            QCOMPARE(rows->merging(), ReportSource::Merging::Indexed);
            ReportTable table = aging::agingReport(env.db(), partner, kCutOff);
            ReportMergeIndex byPosition(rows.get()), scanned(&table);
            const int n = rows->rowCount();
            for (int first = 0; first < n; ++first)
                for (int last = first; last < n; ++last)
                    QCOMPARE(byPosition.overlapping(first, last), scanned.overlapping(first, last));
            for (int days : {-400, -31, 0, 45, 3650}) {
                const QDate other = kCutOff.addDays(days);
                const auto aged = aging::agingRows(documents, other);
                QCOMPARE(golden::reportRows(*aged), golden::reportRows(aging::agingReport(env.db(), partner, other)));
            }
        }
    }

    void noDocuments()
    {
        TestEnv env;
        addCorp("C01", "东方贸易");
        addDoc({"YS00000001", "出货", "C01", aged(5), {}, "100", "100", true});
        for (const QString &partner : {QString(), QStringLiteral("东方贸易")}) {
            const ReportTable report = aging::agingReport(env.db(), partner, kCutOff);
            QCOMPARE(report.rowCount(), 0);
            QRX_COMPARE_GOLDEN("aging_no_documents", golden::reportRows(report));
        }
    }

    // Which documents a partner box selects: by name (letter case ignored, as the
    // database compares names), an apostrophe taken as it is, blanks only meaning the
    // empty name.
    void partnerFilter_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("apostrophe") << "老王's 商行" << QStringList{"YS00000030"};
        QTest::newRow("letter case") << "abc商行" << QStringList{"YS00000020", "YS00000022", "YS00000021"};
        QTest::newRow("blanks only") << "   " << QStringList{};
        QTest::newRow("unknown") << "不存在" << QStringList{};
    }
    void partnerFilter()
    {
        QFETCH(QString, partner);
        QFETCH(QStringList, numbers);
        TestEnv env;
        fillBooks();
        QStringList got;
        for (const aging::OpenDocument &d : aging::queryOpenDocuments(env.db(), partner))
            got << d.payId;
        QCOMPARE(got, numbers);
        // One partner's report is one block closed by "合计：", without a grand total.
        const ReportTable report = aging::agingReport(env.db(), partner, kCutOff);
        QCOMPARE(report.rowCount(), numbers.isEmpty() ? 0 : int(numbers.size()) + 1);
        if (!numbers.isEmpty()) {
            const ReportRow &subtotal = report.rows.last();
            QCOMPARE(subtotal.cells[0].text, QStringLiteral("共%1条单据").arg(numbers.size()));
            QCOMPARE(subtotal.cells[1].text, QStringLiteral("合计："));
            QVERIFY(!subtotal.lineBelow.set && !report.rows[report.rowCount() - 2].lineBelow.set);
        }
    }

    // The grand total equals the full amounts of every open document; the age columns
    // leave out only the documents dated after the cut-off date.
    void grandTotalMatchesDocuments()
    {
        TestEnv env;
        fillBooks();
        const ReportTable report = aging::agingReport(env.db(), QString(), kCutOff);
        const ReportRow &total = report.rows.last();
        QCOMPARE(total.cells[aging::ColCorpName - 1].text, QStringLiteral("总计："));
        const Money open = Money::fromCents(
            env.value("SELECT SUM(CASE WHEN FType = '出货' THEN FYsSum ELSE FYfSum END) FROM Qrx_YsyfPay "
                      "WHERE FFinished = '0'").toLongLong());
        QCOMPARE(total.cells[aging::ColAmount - 1].money, open);
        Money aged;
        for (int c = aging::ColAge0To30; c <= aging::ColAgeOver90; ++c)
            aged += total.cells[c - 1].money;
        QCOMPARE(aged, open - Money::fromCents(80000)); // the 800.00 dated after the cut-off
    }

    // The widest of number texts: the longer, of two as long the one with more digits;
    // amounts as the grid shows them.
    void widestNumber_data()
    {
        QTest::addColumn<QStringList>("amounts"); // "#" before a text added as it is
        QTest::addColumn<QString>("widest");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("longer") << QStringList{"5000000000000", "-10000000000000", "123456789.12"}
                                << "-10,000,000,000,000.00";
        QTest::newRow("more digits") << QStringList{"-1234.56", "12345.67", "-9999.99"} << "12,345.67";
        QTest::newRow("zero") << QStringList{"0"} << "0.00";
        QTest::newRow("texts") << QStringList{"#-1.5", "#12", "1.00", "#1234"} << "1234";
    }
    void widestNumber()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, widest);
        WidestNumber w;
        for (const QString &a : amounts) {
            if (a.startsWith(u'#'))
                w.add(a.mid(1));
            else
                w.add(*Money::parse(a));
        }
        QCOMPARE(w.text(), widest);
    }

    // The report of a cut-off date notes the widest amount of each money column (in
    // bold apart), worked out from the lowest and highest amounts: the same as every
    // cell's text read.
    void widestAmountsOfTheColumns()
    {
        TestEnv env;
        fillBooks();
        addDoc({"YS00000090", "出货", "C02", aged(40), {}, "-10000000000000"});
        addDoc({"YS00000091", "出货", "C03", aged(100), {}, "5000000000000"});
        for (const QDate &cutOff : {kCutOff, kCutOff.addDays(-35), kCutOff.addDays(400)}) {
            const ReportTable report = aging::agingReport(env.db(), QString(), cutOff);
            // Texts as long and with as many digits are as wide.
            const auto shape = [](const QString &text) {
                return QPair<qsizetype, qsizetype>(text.size(), text.count(QRegularExpression(QStringLiteral("\\d"))));
            };
            for (int c = aging::ColAmount; c <= aging::ColAgeOver90; ++c) {
                WidestNumber normal, bold;
                for (const ReportRow &r : report.rows)
                    (r.cells[c - 1].bold ? bold : normal).add(r.cells[c - 1].displayText());
                QCOMPARE(shape(report.layout().columns[c - 1].widestNumber), shape(normal.text()));
                QCOMPARE(shape(report.layout().columns[c - 1].widestBoldNumber), shape(bold.text()));
            }
            QCOMPARE(report.layout().columns[aging::ColAmount - 1].widestNumber, QStringLiteral("-10,000,000,000,000.00"));
        }
    }

    // Alignment is not in the reference files: the document columns stand right, the
    // count left and the labels right.
    void alignment()
    {
        TestEnv env;
        fillBooks();
        const ReportTable report = aging::agingReport(env.db(), QStringLiteral("北京华远"), kCutOff);
        QCOMPARE(report.rowCount(), 2);
        for (int c = aging::ColType; c <= aging::ColPayDate; ++c)
            QCOMPARE(report.rows[0].cells[c - 1].align, ReportAlign::Right);
        QCOMPARE(report.rows[1].cells[aging::ColCorpCode - 1].align, ReportAlign::Left);
        QCOMPARE(report.rows[1].cells[aging::ColCorpName - 1].align, ReportAlign::Right);
    }

    // The documents are read on the set's own connection: a read inside a transaction of
    // that connection, or after the file at its path was replaced, holds what that
    // connection sees.
    void readOnlyWhatTheSetsConnectionSees()
    {
        TestEnv env;
        fillManyDueDates();
        const QStringList before = linesOf(aging::queryOpenDocuments(env.db(), QString()));
        {
            Transaction tx(env.db());
            Doc d;
            d.number = QStringLiteral("YS00009999");
            d.corp = QStringLiteral("C01");
            d.date = kCutOff;
            d.amount = "1";
            addDoc(d);
            const QStringList inside = linesOf(aging::queryOpenDocuments(env.db(), QString()));
            QCOMPARE(inside.size(), before.size() + 1);
            QVERIFY(inside.join(u'\n').contains(QStringLiteral("YS00009999")));
        } // rolled back

        // The file moved away while open, and a copy without the documents in its place.
        const QString path = env.db().path();
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        QVERIFY(QFile::copy(path + QStringLiteral(".moved"), path));
        {
            auto other = Database::openExisting(path, Database::Kind::AccountSet);
            other->exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FFinished = '1'"));
        }
        QCOMPARE(linesOf(aging::queryOpenDocuments(env.db(), QString())), before);
    }

    // A damaged page among the open documents is an error, never a shorter list.
    void aDamagedPageFailsTheRead()
    {
        TestEnv env;
        fillManyDueDates();
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-520") > 1);
        try {
            aging::queryOpenDocuments(env.db(), QString());
            QFAIL("a damaged page was read without an error");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("数据库文件已损坏")), qPrintable(e.message()));
        }
    }
};
QRX_TEST_CLASS(AgingReportTest)

#include "test_aging.moc"
