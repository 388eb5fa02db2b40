// The due-date alerts: which documents are due on a given day, their sentences, the
// filters, and the rows of the alert grid against reference files.
#include "Generator.h"
#include "Golden.h"
#include "TestMain.h"
#include "core/Books.h"
#include "TestUtil.h"
#include "report_fixture.h"
#include "db/SqliteRows.h"
#include "reports/services/DueAlerts.h"

#include <QTest>
#include <sqlite3.h>

using namespace reportfx;

Q_DECLARE_METATYPE(std::optional<DocKind>)

namespace {

const QDate kToday(2024, 3, 5);

// The steps of SQLite's machine that the statements of a connection take which read the
// alerts' rows (those that name FRemark), while it lives.
class RowReadSteps {
public:
    explicit RowReadSteps(Database &db) : m_db(sqliteConnection(db))
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_PROFILE, &RowReadSteps::profile, this);
    }
    ~RowReadSteps() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    RowReadSteps(const RowReadSteps &) = delete;
    RowReadSteps &operator=(const RowReadSteps &) = delete;
    qint64 steps() const { return m_steps; }

private:
    static int profile(unsigned, void *self, void *statement, void *)
    {
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        if (QByteArrayView(sqlite3_sql(stmt)).contains("FRemark"))
            static_cast<RowReadSteps *>(self)->m_steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
        return 0;
    }
    sqlite3 *m_db;
    qint64 m_steps = 0;
};

// Documents due on 2024-03-05, written out of number order (the list keeps the
// table's own order):
// - YS00000012: the receivable of the sentence example, due a month ago;
// - YF00000003: a payable of 5.00 due today;
// - YS00000013: due tomorrow, not listed;
// - YS00000011: settled in full long ago, never listed;
// - YF00000004: partly settled, listed with its full amount;
// - YS00000001: an opening-balance document of one of two partners named 广州宏达;
// - YS00000014: an amount of 0.00, partner name with an apostrophe;
// - YF00000005: the other 广州宏达.
void fillBooks()
{
    addCorp("C01", "东方贸易");
    addCorp("C02", "北京华远");
    addCorp("C03", "广州宏达");
    addCorp("C04", "广州宏达");
    addCorp("C05", "老王's 商行");
    const QString out = QStringLiteral("出货"), in = QStringLiteral("进货");
    addDoc({"YS00000012", out, "C01", {2024, 1, 5}, {2024, 2, 4}, "1234.50"});
    addDoc({"YF00000003", in, "C02", {2024, 2, 4}, kToday, "5"});
    addDoc({"YS00000013", out, "C01", {2024, 2, 5}, kToday.addDays(1), "300"});
    addDoc({"YS00000011", out, "C01", {2023, 12, 1}, {2024, 1, 1}, "700", "700", true});
    addDoc({"YF00000004", in, "C03", {2024, 1, 31}, {2024, 3, 1}, "1000000", "4000"});
    addDoc({"YS00000001", out, "C04", {2023, 12, 31}, {2024, 1, 30}, "888", "0", false, "期初录入"});
    addDoc({"YS00000014", out, "C05", {2024, 2, 3}, {2024, 3, 4}, "0", "0", false, "加急"});
    addDoc({"YF00000005", in, "C04", {2024, 1, 29}, {2024, 2, 28}, "99.9"});
}

QStringList numbers(const alerts::DueAlertList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i).payId;
    return out;
}

} // namespace

class DueAlertsTest : public QObject {
    Q_OBJECT
private slots:
    void amountFormat_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0" << "000.00";
        QTest::newRow("cents") << "0.05" << "000.05";
        QTest::newRow("one digit") << "5" << "005.00";
        QTest::newRow("two digits") << "12" << "012.00";
        QTest::newRow("three digits") << "123.4" << "123.40";
        QTest::newRow("thousands") << "1234.5" << "1,234.50";
        QTest::newRow("six digits") << "999999.99" << "999,999.99";
        QTest::newRow("millions") << "1234567.8" << "1,234,567.80";
        QTest::newRow("negative") << "-5" << "-005.00";
        QTest::newRow("negative thousands") << "-1234.5" << "-1,234.50";
    }
    void amountFormat()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        QCOMPARE(alerts::formatAlertAmount(*Money::parse(amount)), shown);
    }

    void dateLine()
    {
        QCOMPARE(alerts::dateLine(kToday), QStringLiteral("到期提醒：今天是2024年03月05日"));
        QCOMPARE(alerts::dateLine(QDate(2024, 12, 25)), QStringLiteral("到期提醒：今天是2024年12月25日"));
    }

    // The list of every kind and partner against its reference file, and what the
    // window's double click reads of its rows.
    void allDue()
    {
        TestEnv env;
        fillBooks();
        QCOMPARE(books::checkRunningTotals(env.db()), QString());
        const alerts::DueAlertList list = alerts::queryDueAlerts(env.db(), alerts::AlertFilter{}, kToday);
        QRX_COMPARE_GOLDEN("alerts_all", golden::reportRows(list));

        QCOMPARE(list.count(), 6);
        QCOMPARE(list.rowCount(), alerts::kMinimumRows);
        QCOMPARE(list.at(0).sentence,
                 QStringLiteral("东方贸易在2024-1-5 发生金额为：1,234.50 的应收款，单据号码为： YS00000012，"
                                "最后收款期限为：2024-2-4"));
        QCOMPARE(list.at(1).sentence,
                 QStringLiteral("北京华远在2024-2-4 发生金额为：005.00 的应付款，单据号码为： YF00000003，"
                                "最后付款期限为：2024-3-5"));
        const alerts::DueAlert receivable = list.at(0), payable = list.at(1), opening = list.at(3);
        QCOMPARE(receivable.kind, DocKind::Receivable);
        QCOMPARE(receivable.kindText, QStringLiteral("到期应收款提醒"));
        QCOMPARE(payable.kind, DocKind::Payable);
        QCOMPARE(payable.kindText, QStringLiteral("到期应付款提醒"));
        QVERIFY(!receivable.isOpeningBalance());
        QCOMPARE(opening.payId, QStringLiteral("YS00000001"));
        QVERIFY(opening.isOpeningBalance());
    }

    // Which documents each kind and partner box lists, in the table's own order.
    void filters_data()
    {
        QTest::addColumn<std::optional<DocKind>>("kind");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("expected");
        const std::optional<DocKind> all, ys = DocKind::Receivable, yf = DocKind::Payable;
        QTest::newRow("everything") << all << "全部"
                                    << QStringList{"YS00000012", "YF00000003", "YF00000004", "YS00000001",
                                                   "YS00000014", "YF00000005"};
        QTest::newRow("receivables") << ys << "全部" << QStringList{"YS00000012", "YS00000001", "YS00000014"};
        QTest::newRow("payables") << yf << "全部" << QStringList{"YF00000003", "YF00000004", "YF00000005"};
        QTest::newRow("namesakes") << all << "广州宏达" << QStringList{"YF00000004", "YS00000001", "YF00000005"};
        QTest::newRow("namesakes, receivables") << ys << "广州宏达" << QStringList{"YS00000001"};
        QTest::newRow("apostrophe") << all << "老王's 商行" << QStringList{"YS00000014"};
        QTest::newRow("trimmed name") << all << "东方贸易 " << QStringList{"YS00000012"};
        // Only the exact word means every partner; with a blank it is a name like any other.
        QTest::newRow("blank before 全部") << all << " 全部" << QStringList{};
    }
    void filters()
    {
        QFETCH(std::optional<DocKind>, kind);
        QFETCH(QString, partner);
        QFETCH(QStringList, expected);
        TestEnv env;
        fillBooks();
        alerts::AlertFilter f;
        f.kind = kind;
        f.partnerText = partner;
        QCOMPARE(numbers(alerts::queryDueAlerts(env.db(), f, kToday)), expected);
    }

    // The day decides: the same books a day later list the document due "tomorrow",
    // a month earlier list nothing; a settled document never appears.
    void todayIsAParameter()
    {
        TestEnv env;
        fillBooks();
        const QStringList nextDay = numbers(alerts::queryDueAlerts(env.db(), {}, kToday.addDays(1)));
        QVERIFY(nextDay.contains(QStringLiteral("YS00000013")));
        QVERIFY(!nextDay.contains(QStringLiteral("YS00000011")));
        QVERIFY(numbers(alerts::queryDueAlerts(env.db(), {}, QDate(2024, 1, 29))).isEmpty());
        QVERIFY(!numbers(alerts::queryDueAlerts(env.db(), {}, QDate(2030, 1, 1))).contains(QStringLiteral("YS00000011")));
    }

    void noDocuments()
    {
        TestEnv env;
        const alerts::DueAlertList list = alerts::queryDueAlerts(env.db(), {}, kToday);
        QVERIFY(list.isEmpty());
        QCOMPARE(list.rowCount(), alerts::kMinimumRows);
        QRX_COMPARE_GOLDEN("alerts_no_documents", golden::reportRows(list));
    }

    // More documents than the grid's minimum: one row each, no empty rows.
    void moreThanTheMinimum()
    {
        TestEnv env;
        addCorp("C01", "东方贸易");
        for (int i = 1; i <= 73; ++i)
            addDoc({QStringLiteral("YS%1").arg(i, 8, 10, QChar(u'0')), "出货", "C01", {2024, 1, 1}, {2024, 2, 1}, "1"});
        const alerts::DueAlertList list = alerts::queryDueAlerts(env.db(), {}, kToday);
        QCOMPARE(list.count(), 73);
        QCOMPARE(list.rowCount(), 73);
        QCOMPARE(list.row(72).cells[alerts::ColPayId - 1].text, QStringLiteral("YS00000073"));
    }

    // A list opened with its first rows read gives, row for row, the list read whole:
    // rows asked for out of order, rows read ahead a block at a time, under each filter.
    void readInBlocksAsAWhole()
    {
        TestEnv env;
        addCorp("C01", "东方贸易");
        addCorp("C02", "北京华远");
        {
            Transaction tx(env.db());
            for (int i = 1; i <= 12000; ++i) {
                const bool receivable = i % 2 == 1;
                Doc d{QStringLiteral("%1%2").arg(receivable ? "YS" : "YF").arg(i, 8, 10, QChar(u'0')),
                      receivable ? QStringLiteral("出货") : QStringLiteral("进货"), i % 3 == 1 ? "C02" : "C01",
                      kToday.addDays(-40 - i % 30), kToday.addDays(i % 3 == 0 ? 1 : -(i % 20)), "12.5"};
                if (i % 7 == 0) {
                    d.settled = "12.5";
                    d.finished = true;
                }
                d.amount = i == 11999 ? "123456789.12" : "12.5";
                addDoc(d);
            }
            tx.commit();
        }
        alerts::AlertFilter payables, oneName;
        payables.kind = DocKind::Payable;
        oneName.partnerText = QStringLiteral("北京华远");
        for (const alerts::AlertFilter &f : {alerts::AlertFilter{}, payables, oneName}) {
            const alerts::DueAlertList whole = alerts::queryDueAlerts(env.db(), f, kToday);
            const alerts::DueAlertList blocks = alerts::openDueAlerts(env.db(), f, kToday);
            QCOMPARE(blocks.count(), whole.count());
            QVERIFY(whole.count() > 3000); // more than one block
            QVERIFY(!blocks.isComplete());
            const auto same = [&](int r) {
                const QVector<ReportCell> a = blocks.row(r).cells, b = whole.row(r).cells;
                return a.size() == b.size()
                       && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const ReportCell &x, const ReportCell &y) {
                              return x.kind == y.kind && x.text == y.text;
                          });
            };
            const int last = whole.count() - 1;
            QVERIFY(same(last));
            QVERIFY(same(last / 2));
            QVERIFY(same(0));
            while (blocks.readAhead()) {
            }
            QVERIFY(blocks.isComplete());
            for (int r = 0; r <= last; ++r)
                QVERIFY2(same(r), qPrintable(QString::number(r)));
            QCOMPARE(blocks.takeReadError(), QString());
            const auto advance = [](const QString &t) { return double(t.size()); };
            QCOMPARE(blocks.widestSentence(advance), whole.widestSentence(advance));
        }
    }

    // A partner whose due documents lie far apart in the table (one in twenty) has its
    // own rows read, not every document between its first and its last.
    void aSpreadPartnerIsReadByItsOwnRows()
    {
        TestEnv env;
        addCorp("C01", "东方贸易");
        addCorp("C02", "北京华远");
        {
            Transaction tx(env.db());
            for (int i = 1; i <= 12000; ++i)
                addDoc({QStringLiteral("YS%1").arg(i, 8, 10, QChar(u'0')), "出货", i % 20 == 0 ? "C02" : "C01",
                        {2024, 1, 1}, {2024, 2, 1}, "1"});
            tx.commit();
        }
        alerts::AlertFilter f;
        f.partnerText = QStringLiteral("北京华远");
        const RowReadSteps steps(env.db());
        const alerts::DueAlertList list = alerts::queryDueAlerts(env.db(), f, kToday);
        QCOMPARE(list.count(), 600);
        QCOMPARE(list.row(0).cells[alerts::ColPayId - 1].text, QStringLiteral("YS00000020"));
        QCOMPARE(list.row(599).cells[alerts::ColPayId - 1].text, QStringLiteral("YS00012000"));
        // Stepping over the 11,400 other documents takes ten steps and more each.
        QVERIFY2(steps.steps() < 60 * 600, qPrintable(QString::number(steps.steps())));
    }

    // Rows not yet read when the documents changed are not read: the list says so
    // instead of showing other documents.
    void documentsChangedAfterTheListAreNotRead()
    {
        TestEnv env;
        addCorp("C01", "东方贸易");
        {
            Transaction tx(env.db());
            for (int i = 1; i <= 5000; ++i)
                addDoc({QStringLiteral("YS%1").arg(i, 8, 10, QChar(u'0')), "出货", "C01", {2024, 1, 1}, {2024, 2, 1}, "1"});
            tx.commit();
        }
        const alerts::DueAlertList list = alerts::openDueAlerts(env.db(), {}, kToday);
        QCOMPARE(list.count(), 5000);
        QCOMPARE(list.row(0).cells[alerts::ColPayId - 1].text, QStringLiteral("YS00000001"));
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FFinished = '1', FFinishSum = FYsSum WHERE FPayId = 'YS00004500'"));
        QCOMPARE(list.row(4600).cells[alerts::ColPayId - 1].text, QString());
        QVERIFY(list.takeReadError().contains(QStringLiteral("刷新数据")));
        QString why;
        try {
            while (list.readAhead()) {
            }
        } catch (const SqlError &e) {
            why = e.message();
        }
        QVERIFY2(why.contains(QStringLiteral("刷新数据")), qPrintable(why));
        QVERIFY(list.hasFailed() && !list.isComplete());
        QVERIFY_THROWS_EXCEPTION(SqlError, list.widestSentence([](const QString &t) { return double(t.size()); }));
    }
};
QRX_TEST_CLASS(DueAlertsTest)

#include "test_alerts.moc"
