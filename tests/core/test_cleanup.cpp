// The clean-up of old books and the numbering it must not disturb.
#include "TestMain.h"
#include "TestUtil.h"
#include "core/Books.h"
#include "core/Numbering.h"
#include "db/Database.h"

#include <QSqlQuery>
#include <QTest>

namespace {

const QDate kCleanUpDay(2025, 1, 1);

void addCorp(Database &db, const QString &code)
{
    db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, ?)", {code, QStringLiteral("单位") + code});
}

// A document of 100.00 (a payable when the number starts with YF), with one goods line.
void addDocument(Database &db, const QString &number, const QDate &date, const QString &corp = "C1")
{
    books::Document d;
    d.kind = number.startsWith("YF") ? DocKind::Payable : DocKind::Receivable;
    d.number = number;
    d.payDate = date;
    d.returnDate = date.addDays(30);
    d.corpCode = corp;
    d.corpName = QStringLiteral("单位") + corp;
    books::GoodsLine l;
    l.goodsCode = "G1";
    l.quantity = "1";
    l.price = l.amount = d.amount = Money::fromCents(10000);
    d.lines = {l};
    QCOMPARE(books::createDocument(db, d), books::Result::Done);
}

// A settlement dated `date` of `cents` on each document (payables paid, receivables received).
void settle(Database &db, const QString &number, const QDate &date, const QStringList &documents, qint64 cents = 10000,
            const QString &corp = "C1")
{
    books::SettlementHeader h;
    h.number = number;
    h.date = date;
    h.mode = QStringLiteral("现金");
    h.corpCode = corp;
    h.corpName = QStringLiteral("单位") + corp;
    std::vector<books::SettlementLine> lines;
    for (const QString &d : documents)
        lines.push_back({d, Money::fromCents(d.startsWith("YF") ? -cents : cents), h.mode, QString()});
    books::settle(db, h, lines);
}

QStringList column(Database &db, const QString &sql)
{
    QStringList out;
    Rows q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Each partner's running totals, "code:ys/yf".
QStringList totals(Database &db)
{
    return column(db, "SELECT FCorpCode || ':' || FCorpYssum || '/' || FCorpYfsum FROM Qrx_YsyfCorp ORDER BY FCorpCode");
}

// The books of the clean-up cases, cleaned up at 2025-01-01:
//   YS00000001 2024-12-31 settled in full by JZ00000001 2024-12-31    deleted, with its line and settlement
//   YS00000002 2025-01-01 settled in full by JZ00000002 2025-01-02    kept: the day itself
//   YS00000003 2020-01-01 open, untouched                              kept
//   YS00000004 2020-01-01 settled in part by JZ00000009 2024-06-01     kept; its settlement deleted
//   YF00000007 2024-05-01 settled in full by JZ00000004 2025-02-01     deleted; its settlement kept
//   YS00000005 C2's opening balance 2024-01-01, settled by JZ00000005   deleted; C2's opening balance 0
//   YS00000006 C3's opening balance 2024-01-01, open                   kept, and C3's opening balance
void fillCases(Database &db)
{
    for (const char *c : {"C1", "C2", "C3"})
        addCorp(db, c);
    addDocument(db, "YS00000001", QDate(2024, 12, 31));
    settle(db, "JZ00000001", QDate(2024, 12, 31), {"YS00000001"});
    addDocument(db, "YS00000002", QDate(2025, 1, 1));
    settle(db, "JZ00000002", QDate(2025, 1, 2), {"YS00000002"});
    addDocument(db, "YS00000003", QDate(2020, 1, 1));
    addDocument(db, "YS00000004", QDate(2020, 1, 1));
    settle(db, "JZ00000009", QDate(2024, 6, 1), {"YS00000004"}, 4000);
    addDocument(db, "YF00000007", QDate(2024, 5, 1));
    settle(db, "JZ00000004", QDate(2025, 2, 1), {"YF00000007"});
    for (const char *c : {"C2", "C3"})
        db.exec("UPDATE Qrx_YsyfCorp SET FCorpQCJE = 30000 WHERE FCorpCode = ?", {QString::fromLatin1(c)});
    books::setOpeningBalance(db, {"C2", "单位C2", "", "", Money::fromCents(30000), QDate(2024, 1, 1)});
    books::setOpeningBalance(db, {"C3", "单位C3", "", "", Money::fromCents(30000), QDate(2024, 1, 1)});
    settle(db, "JZ00000005", QDate(2024, 2, 1), {"YS00000005"}, 30000, "C2");
    QCOMPARE(column(db, "SELECT FPayId FROM Qrx_YsyfPay WHERE FQc = 1 ORDER BY FPayId"),
             (QStringList{"YS00000005", "YS00000006"}));
}

} // namespace

class CleanUpTest : public QObject {
    Q_OBJECT
private slots:
    void boundaries()
    {
        TestEnv env;
        Database &db = env.db();
        fillCases(db);
        const QStringList before = totals(db);

        const books::CleanUpResult r = books::cleanUp(db, kCleanUpDay);

        QCOMPARE(r.documents, 3);
        QCOMPARE(r.settlements, 3);
        QCOMPARE(column(db, "SELECT FPayId FROM Qrx_YsyfPay ORDER BY FPayId"),
                 (QStringList{"YS00000002", "YS00000003", "YS00000004", "YS00000006"}));
        QCOMPARE(column(db, "SELECT DISTINCT FPayId FROM Qrx_YsyfPayItem ORDER BY FPayId"),
                 (QStringList{"YS00000002", "YS00000003", "YS00000004"}));
        QCOMPARE(column(db, "SELECT FJzId FROM Qrx_YsyfJz ORDER BY FJzId"), (QStringList{"JZ00000002", "JZ00000004"}));
        QCOMPARE(column(db, "SELECT FJzId || '>' || FJzPayId FROM Qrx_YsyfJzItem ORDER BY FJzId"),
                 (QStringList{"JZ00000002>YS00000002", "JZ00000004>YF00000007"}));
        // Documents that stay are as they were; the totals are what they still owe.
        QCOMPARE(db.scalar("SELECT trim(FJzId) || '/' || FFinishSum FROM Qrx_YsyfPay WHERE FPayId = 'YS00000004'").toString(),
                 QStringLiteral("JZ00000009/4000"));
        QCOMPARE(totals(db), before);
        QCOMPARE(books::checkRunningTotals(db), QString());
        QCOMPARE(column(db, "SELECT FCorpCode || ':' || FCorpQCJE FROM Qrx_YsyfCorp ORDER BY FCorpCode"),
                 (QStringList{"C1:0", "C2:0", "C3:30000"}));
        QVERIFY(!db.inTransaction());

        // A second clean-up at the same day finds nothing more.
        const books::CleanUpResult again = books::cleanUp(db, kCleanUpDay);
        QCOMPARE(again.documents + again.settlements, 0);
    }

    // The partner whose settled opening balance went can be edited again without the
    // balance coming back as a new debt.
    void settledOpeningBalanceDoesNotComeBack()
    {
        TestEnv env;
        Database &db = env.db();
        fillCases(db);
        books::cleanUp(db, kCleanUpDay);
        const Money stored = moneyOf(db.scalar("SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode = 'C2'"));
        books::setOpeningBalance(db, {"C2", "单位C2", "", "", stored, QDate(2025, 3, 1)});
        QCOMPARE(env.count("Qrx_YsyfPay", "FCorpId = 'C2'"), 0);
        QCOMPARE(db.scalar("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode = 'C2'").toInt(), 0);
    }

    void failureDeletesNothing()
    {
        TestEnv env;
        Database &db = env.db();
        fillCases(db);
        db.exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Qrx_YsyfJz BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        QVERIFY_THROWS_EXCEPTION(SqlError, books::cleanUp(db, kCleanUpDay));
        QVERIFY(!db.inTransaction());
        QCOMPARE(env.count("Qrx_YsyfPay"), 7);
        QCOMPARE(env.count("Qrx_YsyfPayItem"), 5);
        QCOMPARE(env.count("Qrx_YsyfJzItem"), 5);
        QCOMPARE(db.scalar("SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode = 'C2'").toInt(), 30000);
    }
};
QRX_TEST_CLASS(CleanUpTest)

class NumberingReferencesTest : public QObject {
    Q_OBJECT
private slots:
    // Numbers that rows still name are never given again after a clean-up.
    void afterCleanUp()
    {
        TestEnv env;
        Database &db = env.db();
        fillCases(db);
        books::cleanUp(db, kCleanUpDay);
        // JZ00000009 is gone but YS00000004 still names it; YF00000007 is gone but the
        // line of JZ00000004 still names it. YS00000001 and YS00000005 are named by nothing.
        QCOMPARE(nextNumber(db, "JZ"), QStringLiteral("JZ00000010"));
        QCOMPARE(nextNumber(db, "YF"), QStringLiteral("YF00000008"));
        QCOMPARE(nextNumber(db, "YS"), QStringLiteral("YS00000007"));

        // A new settlement and a new document take those numbers; each row keeps its own.
        addDocument(db, nextNumber(db, "YF"), QDate(2025, 3, 1));
        settle(db, nextNumber(db, "JZ"), QDate(2025, 3, 2), {"YS00000004", "YF00000008"}, 1000);
        QCOMPARE(column(db, "SELECT FJzPayId FROM Qrx_YsyfJzItem WHERE FJzId = 'JZ00000010' ORDER BY FJzPayId"),
                 (QStringList{"YF00000008", "YS00000004"}));
        QCOMPARE(db.scalar("SELECT trim(FJzId) FROM Qrx_YsyfPay WHERE FPayId = 'YS00000004'").toString(),
                 QStringLiteral("JZ00000009 JZ00000010"));
        QCOMPARE(books::checkRunningTotals(db), QString());
    }

    // Every place a number is named counts, letter case aside, and the answer is the same
    // on a set made by an earlier build (without the index of the lists of settlements).
    void namedNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored document") << "INSERT INTO Qrx_YsyfPay (FPayId, FType) VALUES ('YS00000012', '出货')"
                                         << "YS" << "YS00000013";
        QTest::newRow("goods line of a missing document")
            << "INSERT INTO Qrx_YsyfPayItem (FPayId) VALUES ('ys00000020')" << "YS" << "YS00000021";
        QTest::newRow("settlement line of a missing document")
            << "INSERT INTO Qrx_YsyfJzItem (FJzId, FJzPayId) VALUES ('JZ00000001', 'YF00000030')" << "YF"
            << "YF00000031";
        QTest::newRow("settlement line of a missing settlement")
            << "INSERT INTO Qrx_YsyfJzItem (FJzId, FJzPayId) VALUES ('JZ00000040', 'YS00000001')" << "JZ"
            << "JZ00000041";
        QTest::newRow("greatest in the middle of a list")
            << "INSERT INTO Qrx_YsyfPay (FPayId, FJzId) VALUES ('YS00000001', ' JZ00000003 jz00000050  JZ00000004')"
            << "JZ" << "JZ00000051";
        QTest::newRow("other prefixes in a list are not settlements")
            << "INSERT INTO Qrx_YsyfPay (FPayId, FJzId) VALUES ('YS00000001', ' YS00000090 JZ00000002')" << "JZ"
            << "JZ00000003";
        QTest::newRow("documents' lists are not document numbers")
            << "INSERT INTO Qrx_YsyfPay (FPayId, FJzId) VALUES ('YS00000001', ' JZ00000060')" << "YS" << "YS00000002";
    }
    void namedNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        TestEnv env;
        env.db().exec(sql);
        QCOMPARE(nextNumber(env.db(), prefix), expected);
        env.db().exec("DROP INDEX IX_Pay_JzList");
        QCOMPARE(nextNumber(env.db(), prefix), expected);
    }

    // The opening balance's number skips numbers that rows still name.
    void openingBalanceSkipsNamedNumbers()
    {
        TestEnv env;
        Database &db = env.db();
        addCorp(db, "C1");
        // A hand-typed short number makes the text maximum; YS00000010 is named by a line.
        db.exec("INSERT INTO Qrx_YsyfPay (FPayId, FType, FCorpId, FFinished) VALUES ('YS9', '出货', 'C1', '1')");
        db.exec("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzPayId) VALUES ('JZ00000001', 'YS00000010')");
        QString number;
        books::setOpeningBalance(db, {"C1", "单位C1", "", "", Money::fromCents(500), QDate(2025, 1, 1)}, &number);
        QCOMPARE(number, QStringLiteral("YS00000011"));
    }
};
QRX_TEST_CLASS(NumberingReferencesTest)

#include "test_cleanup.moc"
