#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "GridFit.h"
#include "chrome/Caption.h"
#include "printing/FrmPrintPreview.h"
#include "core/AppState.h"
#include "app/FrmMain.h"
#include "core/Numbering.h"
#include "db/Money.h"
#include "masterdata/FrmCorpInput.h"
#include "masterdata/services/CorpService.h"
#include "import/ImportWindow.h"
#include "masterdata/FrmCorp.h"
#include "spreadsheet/Xls.h"
#include "widgets/TypedLength.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QTableView>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <QRandomGenerator>
#include <QScreen>
#include <QTest>
#include <map>

using namespace corp;

namespace {

Money m(const char *text) { return *Money::parse(QString::fromUtf8(text)); }

CorpData corpData(const QString &code, const QString &name, Money opening = Money(),
                  const QString &employeeId = QStringLiteral("E1"), const QString &employeeName = QStringLiteral("张三"))
{
    CorpData d;
    d.code = code;
    d.name = name;
    d.opening = opening;
    d.employeeId = employeeId;
    d.employeeName = employeeName;
    return d;
}

// An ordinary document as the document entry saves it: inserted and counted in the totals.
void addDocument(Database &db, const QString &payId, const QString &code, bool receivable, Money amount)
{
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                           "FFinished, FQc) VALUES (?, '2024-01-02', ?, ?, 'x', ?, ?, '0', 0)"),
            {payId, receivable ? QStringLiteral("出货") : QStringLiteral("进货"), code,
             qint64(receivable ? amount.cents() : 0), qint64(receivable ? 0 : amount.cents())});
    db.exec(receivable ? QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum=FCorpYssum+? WHERE FCorpCode=?")
                       : QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYfsum=FCorpYfsum+? WHERE FCorpCode=?"),
            {qint64(amount.cents()), code});
}

// Settles part of a document as a settlement save does: a settlement row and line, the
// settled amount on the document and the subtraction from the partner's running total.
void settle(Database &db, const QString &payId, Money amount)
{
    Rows q = db.exec(QStringLiteral("SELECT FCorpId, FType, FYsSum + FYfSum, FFinishSum FROM Qrx_YsyfPay "
                                         "WHERE FPayId=?"),
                          {payId});
    QVERIFY(q.next());
    const QString code = q.value(0).toString();
    const bool receivable = q.value(1).toString() == QStringLiteral("出货");
    const qint64 total = q.value(2).toLongLong();
    const qint64 finished = q.value(3).toLongLong() + amount.cents();
    const QString jzId = nextNumber(db, QStringLiteral("JZ"));
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzCorpId, FJzCorpName) VALUES (?, '2024-02-01', ?, 'x')"),
            {jzId, code});
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzPayId) VALUES (?, ?)"), {jzId, payId});
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FFinishSum=?, FFinished=?, FJzId=coalesce(FJzId,'')||? WHERE FPayId=?"),
            {finished, finished >= total ? QStringLiteral("1") : QStringLiteral("0"), jzId + u',', payId});
    db.exec(receivable ? QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum=FCorpYssum-? WHERE FCorpCode=?")
                       : QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYfsum=FCorpYfsum-? WHERE FCorpCode=?"),
            {qint64(amount.cents()), code});
}

// Every partner's running totals equal what its open documents still owe.
QString invariantBroken(Database &db)
{
    Rows q = db.exec(QStringLiteral(
        "SELECT c.FCorpCode, c.FCorpYssum, c.FCorpYfsum, "
        " (SELECT coalesce(sum(FYsSum - FFinishSum),0) FROM Qrx_YsyfPay p WHERE p.FCorpId=c.FCorpCode "
        "   AND p.FType='出货' AND p.FFinished='0'), "
        " (SELECT coalesce(sum(FYfSum - FFinishSum),0) FROM Qrx_YsyfPay p WHERE p.FCorpId=c.FCorpCode "
        "   AND p.FType='进货' AND p.FFinished='0') "
        "FROM Qrx_YsyfCorp c"));
    while (q.next()) {
        if (q.value(1).toLongLong() != q.value(3).toLongLong() || q.value(2).toLongLong() != q.value(4).toLongLong())
            return QStringLiteral("%1: Yssum %2 vs %3, Yfsum %4 vs %5")
                .arg(q.value(0).toString())
                .arg(q.value(1).toLongLong())
                .arg(q.value(3).toLongLong())
                .arg(q.value(2).toLongLong())
                .arg(q.value(4).toLongLong());
    }
    return QString();
}

qint64 cents(TestEnv &env, const char *sql, const QVariantList &binds = {})
{
    return env.value(QString::fromUtf8(sql), binds).toLongLong();
}

} // namespace

class CorpServiceTest : public QObject {
    Q_OBJECT
private slots:
    void addWithOpeningBalance_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("ysSum");
        QTest::addColumn<qint64>("yfSum");
        QTest::newRow("receivable") << "1000" << "YS00000001" << "出货" << qint64(100000) << qint64(0);
        QTest::newRow("payable") << "-250.5" << "YF00000001" << "进货" << qint64(0) << qint64(25050);
    }
    void addWithOpeningBalance()
    {
        QFETCH(QString, opening);
        QFETCH(QString, number);
        QFETCH(QString, type);
        QFETCH(qint64, ysSum);
        QFETCH(qint64, yfSum);
        TestEnv env;
        const QDate today(2024, 1, 31);
        const SaveResult r = addCorp(env.db(), corpData("C1", "甲公司", *Money::parse(opening)), today);
        QCOMPARE(r.status, SaveStatus::Saved);
        QCOMPARE(r.documentId, number);
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode='C1'"), Money::parse(opening)->cents());
        Rows q = env.db().exec(QStringLiteral(
            "SELECT FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, FEmployeeId, FEmployeeName, FReturnDate, "
            "FFinished, FRemark, FQc, FFinishSum FROM Qrx_YsyfPay WHERE FPayId=?"),
                                    {number});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-01-31"));
        QCOMPARE(q.value(1).toString(), type);
        QCOMPARE(q.value(2).toString(), QStringLiteral("C1"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("甲公司"));
        QCOMPARE(q.value(4).toLongLong(), ysSum);
        QCOMPARE(q.value(5).toLongLong(), yfSum);
        QCOMPARE(q.value(6).toString(), QStringLiteral("E1"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("2024-03-01"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("0"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("期初录入"));
        QCOMPARE(q.value(11).toInt(), 1);
        QCOMPARE(q.value(12).toLongLong(), qint64(0));
        // Counted in the running totals from the start.
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp"), ysSum);
        QCOMPARE(cents(env, "SELECT FCorpYfsum FROM Qrx_YsyfCorp"), yfSum);
    }

    void zeroOrNoOpeningMakesNoDocument()
    {
        TestEnv env;
        QCOMPARE(addCorp(env.db(), corpData("C1", "甲", Money())).status, SaveStatus::Saved);
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp"), qint64(0));
    }

    void numberingSharedWithStoredDocuments()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C0", "零"));
        addDocument(env.db(), "YS00000041", "C0", true, m("5"));
        addDocument(env.db(), "YF00000007", "C0", false, m("5"));
        QCOMPARE(addCorp(env.db(), corpData("C1", "甲", m("10"))).documentId, QStringLiteral("YS00000042"));
        QCOMPARE(addCorp(env.db(), corpData("C2", "乙", m("-10"))).documentId, QStringLiteral("YF00000008"));
        // The next ordinary document continues after the opening-balance documents.
        QCOMPARE(nextNumber(env.db(), "YS"), QStringLiteral("YS00000043"));
        QCOMPARE(nextNumber(env.db(), "YF"), QStringLiteral("YF00000009"));
    }

    // The tail of the text maximum is read as a number from its start, like a
    // hand-typed number that is not eight plain digits.
    void numberingReadsTheTailAsANumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("plain") << "YS00000041" << "YS00000042";
        QTest::newRow("leading blanks") << "YS  41" << "YS00000042";
        QTest::newRow("trailing letters") << "YS41A" << "YS00000042";
        QTest::newRow("fraction rounds half up") << "YS1.5" << "YS00000003";
        QTest::newRow("fraction rounds down") << "YS1.25" << "YS00000002";
        QTest::newRow("negative") << "YS-5" << "YS-00000004";
        QTest::newRow("ten digits") << "YS9999999999" << "YS10000000000";
        QTest::newRow("lower-case prefix counts") << "ys00000007" << "YS00000008";
    }
    void numberingReadsTheTailAsANumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, next);
        TestEnv env;
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FType) VALUES (?, '出货')"), {stored});
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FType) VALUES ('YF00000090', '进货')"));
        QCOMPARE(nextNumber(env.db(), "YS"), next);
    }

    void numberTakenByHandTypedTailIsSkipped()
    {
        // "YS123" is the text maximum, its tail gives YS00000124, which is stored already.
        TestEnv env;
        addCorp(env.db(), corpData("C0", "零"));
        addDocument(env.db(), "YS00000124", "C0", true, m("1"));
        addDocument(env.db(), "YS123", "C0", true, m("1"));
        QCOMPARE(addCorp(env.db(), corpData("C1", "甲", m("10"))).documentId, QStringLiteral("YS00000125"));
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void duplicateCodeWritesNothing()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C1", "甲", m("100")));
        // Codes compare without regard to letter case.
        const SaveResult r = addCorp(env.db(), corpData("c1", "乙", m("200")));
        QCOMPARE(r.status, SaveStatus::DuplicateCode);
        QCOMPARE(env.count("Qrx_YsyfCorp"), 1);
        QCOMPARE(env.count("Qrx_YsyfPay"), 1);
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp"), qint64(10000));
    }

    void failureRollsBackEverything()
    {
        // A remark longer than the column allows fails after nothing else: no half-saved partner.
        TestEnv env;
        CorpData d = corpData("C1", "甲", m("100"));
        d.remark = QString(101, u'x');
        QVERIFY_THROWS_EXCEPTION(SqlError, addCorp(env.db(), d));
        QCOMPARE(env.count("Qrx_YsyfCorp"), 0);
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        QVERIFY(!env.db().inTransaction());

        // An edit that fails in its last statement leaves the earlier ones undone too.
        addCorp(env.db(), corpData("C2", "乙", m("100")));
        env.db().exec(QStringLiteral("CREATE TRIGGER jzfail BEFORE UPDATE ON Qrx_YsyfJz BEGIN "
                                     "SELECT RAISE(ABORT, 'boom'); END"));
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfJz (FJzId, FJzCorpId, FJzCorpName) VALUES ('JZ1','C2','乙')"));
        QVERIFY_THROWS_EXCEPTION(SqlError, updateCorp(env.db(), corpData("C2", "乙改", m("300"))));
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode='C2'").toString(), QStringLiteral("乙"));
        QCOMPARE(cents(env, "SELECT FYsSum FROM Qrx_YsyfPay WHERE FCorpId='C2'"), qint64(10000));
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode='C2'"), qint64(10000));
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfPay WHERE FCorpId='C2'").toString(), QStringLiteral("乙"));
    }

    void editRewritesOpenOpeningBalance_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("prefix");   // prefix of the document afterwards; empty = none
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("ysSum");
        QTest::addColumn<qint64>("yfSum");
        QTest::newRow("more receivable") << "1000" << "1500.25" << "YS" << "出货" << qint64(150025) << qint64(0);
        QTest::newRow("receivable to payable") << "1000" << "-40" << "YF" << "进货" << qint64(0) << qint64(4000);
        QTest::newRow("payable to receivable") << "-40" << "7" << "YS" << "出货" << qint64(700) << qint64(0);
        QTest::newRow("less payable") << "-40" << "-0.01" << "YF" << "进货" << qint64(0) << qint64(1);
        QTest::newRow("to zero removes") << "1000" << "0" << "" << "" << qint64(0) << qint64(0);
        QTest::newRow("from none creates") << "0" << "-3" << "YF" << "进货" << qint64(0) << qint64(300);
        QTest::newRow("none stays none") << "0" << "0" << "" << "" << qint64(0) << qint64(0);
    }
    void editRewritesOpenOpeningBalance()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, prefix);
        QFETCH(QString, type);
        QFETCH(qint64, ysSum);
        QFETCH(qint64, yfSum);
        TestEnv env;
        addCorp(env.db(), corpData("C1", "甲", *Money::parse(from)), QDate(2024, 1, 1));
        // An ordinary document of each kind, so the totals are not only the opening balance.
        addDocument(env.db(), "YS00000050", "C1", true, m("1"));
        addDocument(env.db(), "YF00000050", "C1", false, m("2"));
        const QString before = env.value("SELECT FPayId FROM Qrx_YsyfPay WHERE FQc=1").toString();

        const SaveResult r = updateCorp(env.db(), corpData("C1", "甲", *Money::parse(to)), QDate(2024, 5, 5));
        QCOMPARE(r.status, SaveStatus::Saved);
        QCOMPARE(invariantBroken(env.db()), QString());
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp"), Money::parse(to)->cents());
        if (prefix.isEmpty()) {
            QCOMPARE(env.count("Qrx_YsyfPay", "FQc=1"), 0);
            QVERIFY(r.documentId.isEmpty());
            return;
        }
        QCOMPARE(env.count("Qrx_YsyfPay", "FQc=1"), 1);
        Rows q = env.db().exec(QStringLiteral("SELECT FPayId, FType, FYsSum, FYfSum, FPayDate FROM Qrx_YsyfPay WHERE FQc=1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), r.documentId);
        QVERIFY(r.documentId.startsWith(prefix));
        if (!before.isEmpty() && before.startsWith(prefix))
            QCOMPARE(r.documentId, before); // same kind keeps its number
        QCOMPARE(q.value(1).toString(), type);
        QCOMPARE(q.value(2).toLongLong(), ysSum);
        QCOMPARE(q.value(3).toLongLong(), yfSum);
        // A rewrite keeps the document's date; a new one is dated the day of the edit.
        QCOMPARE(q.value(4).toString(), before.isEmpty() ? QStringLiteral("2024-05-05") : QStringLiteral("2024-01-01"));
    }

    void settledOpeningBalanceRefusesEdit_data()
    {
        QTest::addColumn<QString>("settledPart");
        QTest::newRow("fully") << "1000";
        QTest::newRow("partly") << "0.01";
    }
    void settledOpeningBalanceRefusesEdit()
    {
        QFETCH(QString, settledPart);
        TestEnv env;
        addCorp(env.db(), corpData("C1", "甲", m("1000")));
        settle(env.db(), "YS00000001", *Money::parse(settledPart));
        const qint64 yssum = cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp");
        // A changed opening amount is refused, and nothing of the partner is saved.
        CorpData changed = corpData("C1", "甲改", m("500"));
        changed.phone = QStringLiteral("123");
        QCOMPARE(updateCorp(env.db(), changed).status, SaveStatus::OpeningSettled);
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfCorp").toString(), QStringLiteral("甲"));
        QCOMPARE(env.value("SELECT FCorpPhone FROM Qrx_YsyfCorp").toString(), QString());
        // With the amount kept, the other fields save; the settled document stays as it is.
        CorpData kept = corpData("C1", "甲改", m("1000"));
        kept.phone = QStringLiteral("123");
        kept.creditLimit = m("9000");
        QCOMPARE(updateCorp(env.db(), kept).status, SaveStatus::Saved);
        QCOMPARE(env.value("SELECT FCorpName || FCorpPhone FROM Qrx_YsyfCorp").toString(), QStringLiteral("甲改123"));
        QCOMPARE(cents(env, "SELECT FCorpXYED FROM Qrx_YsyfCorp"), qint64(900000));
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfPay").toString(), QStringLiteral("甲改"));
        QCOMPARE(cents(env, "SELECT FYsSum FROM Qrx_YsyfPay"), qint64(100000));
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp"), yssum);
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void renameReachesDocumentsAndSettlements()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C1", "旧名", m("10")));
        addCorp(env.db(), corpData("C2", "别家", m("10")));
        addDocument(env.db(), "YS00000010", "C1", true, m("3"));
        addDocument(env.db(), "YS00000011", "C2", true, m("3"));
        settle(env.db(), "YS00000010", m("1"));
        settle(env.db(), "YS00000011", m("1"));
        QCOMPARE(updateCorp(env.db(), corpData("C1", "新名", m("10"))).status, SaveStatus::Saved);
        QCOMPARE(env.count("Qrx_YsyfPay", "FCorpId='C1' AND FCorpName='新名'"), 2);
        QCOMPARE(env.count("Qrx_YsyfJz", "FJzCorpId='C1' AND FJzCorpName='新名'"), 1);
        // Another partner's rows keep their names.
        QCOMPARE(env.count("Qrx_YsyfPay", "FCorpId='C2' AND FCorpName='新名'"), 0);
        QCOMPARE(env.count("Qrx_YsyfJz", "FJzCorpId='C2' AND FJzCorpName='x'"), 1);
    }

    void editClearsOrSetsHandler()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C1", "甲", Money(), QString(), QString()));
        QCOMPARE(env.value("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp").toString(), QString());
        QVERIFY(env.value("SELECT FCorpEmployeeName FROM Qrx_YsyfCorp").isNull());
        updateCorp(env.db(), corpData("C1", "甲", Money(), "E2", "李四"));
        QCOMPARE(env.value("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp").toString(), QStringLiteral("E2"));
        updateCorp(env.db(), corpData("C1", "甲", Money(), QString(), QString()));
        QCOMPARE(env.value("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp").toString(), QString());
        QCOMPARE(env.value("SELECT FCorpEmployeeName FROM Qrx_YsyfCorp").toString(), QString());
        QCOMPARE(updateCorp(env.db(), corpData("NONE", "无")).status, SaveStatus::NotFound);
    }

    void deleteGuards()
    {
        TestEnv env;
        // Only an open opening balance: both go.
        addCorp(env.db(), corpData("A", "甲", m("100")));
        QCOMPARE(deleteCorp(env.db(), "A"), DeleteStatus::Deleted);
        QCOMPARE(env.count("Qrx_YsyfCorp"), 0);
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);

        // Any ordinary document, settled or not: refused.
        addCorp(env.db(), corpData("B", "乙", m("100")));
        addDocument(env.db(), "YF00000005", "B", false, m("1"));
        settle(env.db(), "YF00000005", m("1"));
        QCOMPARE(deleteCorp(env.db(), "B"), DeleteStatus::HasBusiness);

        // Opening balance settled fully or in part: refused.
        addCorp(env.db(), corpData("C", "丙", m("100")));
        addCorp(env.db(), corpData("D", "丁", m("-100")));
        const QString c = env.value("SELECT FPayId FROM Qrx_YsyfPay WHERE FCorpId='C'").toString();
        const QString d = env.value("SELECT FPayId FROM Qrx_YsyfPay WHERE FCorpId='D'").toString();
        settle(env.db(), c, m("100"));
        settle(env.db(), d, m("0.5"));
        QCOMPARE(deleteCorp(env.db(), "C"), DeleteStatus::OpeningSettled);
        QCOMPARE(deleteCorp(env.db(), "D"), DeleteStatus::OpeningSettled);

        // No documents at all.
        addCorp(env.db(), corpData("E", "戊"));
        QCOMPARE(deleteCorp(env.db(), "e"), DeleteStatus::Deleted);
        QCOMPARE(deleteCorp(env.db(), "E"), DeleteStatus::NotFound);

        QCOMPARE(env.count("Qrx_YsyfCorp"), 3);
        QCOMPARE(env.count("Qrx_YsyfPay"), 4);
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void storedNameIgnoresCase()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C1", "Acme 公司"));
        QCOMPARE(storedCorpName(env.db(), "acme 公司"), std::optional<QString>(QStringLiteral("Acme 公司")));
        QCOMPARE(storedCorpName(env.db(), "acme"), std::nullopt);
        QCOMPARE(storedCorpName(env.db(), "x' OR '1'='1"), std::nullopt);
    }

    void listRowsAndFilter_data()
    {
        QTest::addColumn<int>("column"); // 0 code, 1 name
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("no filter, by name") << 0 << "" << QStringList{"A1", "B_2", "Q'3", "X%4"};
        QTest::newRow("percent is a wildcard") << 0 << "%" << QStringList{"A1", "B_2", "Q'3", "X%4"};
        QTest::newRow("underscore is a wildcard") << 0 << "_" << QStringList{"A1", "B_2", "Q'3", "X%4"};
        QTest::newRow("code part, any case") << 0 << "b_" << QStringList{"B_2"};
        QTest::newRow("quote is a character") << 0 << "'" << QStringList{"Q'3"};
        QTest::newRow("quote in a name") << 1 << "O'B" << QStringList{"Q'3"};
        QTest::newRow("injection text") << 1 << "' OR '1'='1" << QStringList{};
        QTest::newRow("name part") << 1 << "公司" << QStringList{"A1", "X%4"};
    }
    void listRowsAndFilter()
    {
        QFETCH(int, column);
        QFETCH(QString, filter);
        QFETCH(QStringList, codes);
        TestEnv env;
        addCorp(env.db(), corpData("X%4", "丁公司"));
        addCorp(env.db(), corpData("B_2", "B厂", m("-1234.5")));
        addCorp(env.db(), corpData("Q'3", "O'Brien"));
        addCorp(env.db(), corpData("A1", "A公司", m("1000")));
        QVector<QStringList> rows;
        for (const CorpData &c : listCorps(env.db(), column ? FilterColumn::Name : FilterColumn::Code, filter))
            rows << FrmCorp::rowCells(c);
        QStringList got;
        for (const QStringList &r : rows) {
            QCOMPARE(r.size(), 13);
            got << r[0];
        }
        got.sort();
        QCOMPARE(got, codes);
        if (filter.isEmpty()) {
            // Ordered by name (pinyin, Chinese names first); amounts empty for zero, else "0.00".
            QCOMPARE(rows[0][1], QStringLiteral("丁公司"));
            QCOMPARE(rows[1][1], QStringLiteral("A公司"));
            QCOMPARE(rows[1][5], QStringLiteral("1000.00"));
            QCOMPARE(rows[2][5], QStringLiteral("-1234.50"));
            QCOMPARE(rows[3][5], QString());
            QCOMPARE(rows[3][6], QString());
        }
    }

    // Mixed adds, edits and deletes with opening balances, ordinary documents and
    // settlements; after each action every partner's running totals must equal what
    // its open documents still owe, and its opening balance its opening document.
    void randomisedRunningTotals()
    {
        TestEnv env;
        Database &db = env.db();
        QRandomGenerator rng(20240131);
        std::map<QString, qint64> opening; // expected FCorpQCJE of each partner
        auto randomAmount = [&]() -> Money {
            switch (rng.bounded(5)) {
            case 0: return Money();
            case 1: return Money::fromCents(-qint64(rng.bounded(1, 100000)));
            default: return Money::fromCents(qint64(rng.bounded(1, 100000)) * (rng.bounded(3) == 0 ? -1 : 1));
            }
        };
        auto randomCode = [&] { return QStringLiteral("P%1").arg(rng.bounded(25)); };

        for (int step = 0; step < 400; ++step) {
            const QString code = randomCode();
            const bool exists = opening.count(code) > 0;
            const int action = rng.bounded(10);
            QString what;
            if (action < 3) {
                const Money a = randomAmount();
                what = QStringLiteral("add %1 %2").arg(code, a.format());
                const SaveResult r = addCorp(db, corpData(code, "名" + code, a));
                QCOMPARE(r.status, exists ? SaveStatus::DuplicateCode : SaveStatus::Saved);
                if (!exists)
                    opening[code] = a.cents();
            } else if (action < 6) {
                const Money a = randomAmount();
                what = QStringLiteral("edit %1 %2").arg(code, a.format());
                const bool touched = db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=1 "
                                                              "AND (FFinishSum<>0 OR FFinished='1')"),
                                               {code})
                                         .isValid();
                const SaveResult r = updateCorp(db, corpData(code, "改" + code, a));
                const bool keptAmount = exists && opening[code] == a.cents();
                const SaveStatus expected = !exists                   ? SaveStatus::NotFound
                                            : touched && !keptAmount ? SaveStatus::OpeningSettled
                                                                     : SaveStatus::Saved;
                QCOMPARE(r.status, expected);
                if (expected == SaveStatus::Saved)
                    opening[code] = a.cents();
            } else if (action < 8) {
                what = QStringLiteral("delete %1").arg(code);
                const DeleteStatus s = deleteCorp(db, code);
                if (!exists)
                    QCOMPARE(s, DeleteStatus::NotFound);
                if (s == DeleteStatus::Deleted)
                    opening.erase(code);
            } else if (action == 8 && exists) {
                const bool receivable = rng.bounded(2) == 0;
                const Money a = Money::fromCents(rng.bounded(1, 50000));
                what = QStringLiteral("document %1 %2").arg(code, a.format());
                addDocument(db, nextNumber(db, receivable ? QStringLiteral("YS") : QStringLiteral("YF")), code,
                            receivable, a);
            } else if (exists) {
                // Settle part or all of one of the partner's open documents.
                Rows q = db.exec(QStringLiteral("SELECT FPayId, FYsSum + FYfSum - FFinishSum FROM Qrx_YsyfPay "
                                                     "WHERE FCorpId=? AND FFinished='0' ORDER BY FPayId"),
                                      {code});
                QStringList ids;
                QList<qint64> owed;
                while (q.next()) {
                    ids << q.value(0).toString();
                    owed << q.value(1).toLongLong();
                }
                if (!ids.isEmpty()) {
                    const int i = rng.bounded(int(ids.size()));
                    const qint64 part = rng.bounded(2) ? owed[i] : 1 + rng.bounded(owed[i]);
                    what = QStringLiteral("settle %1 %2").arg(ids[i]).arg(part);
                    settle(db, ids[i], Money::fromCents(part));
                }
            }
            QVERIFY2(!db.inTransaction(), qPrintable(what));
            const QString broken = invariantBroken(db);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, broken)));

            // The partner table and each opening balance agree with the model.
            QCOMPARE(env.count("Qrx_YsyfCorp"), int(opening.size()));
            for (const auto &[c, qcje] : opening) {
                QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode=?", {c}), qcje);
                Rows d = db.exec(QStringLiteral("SELECT FPayId, FType, FYsSum, FYfSum FROM Qrx_YsyfPay "
                                                     "WHERE FCorpId=? AND FQc=1"),
                                      {c});
                if (qcje == 0) {
                    QVERIFY2(!d.next(), qPrintable(what));
                    continue;
                }
                QVERIFY2(d.next(), qPrintable(what));
                const bool receivable = qcje > 0;
                QCOMPARE(d.value(0).toString().left(2), QString::fromLatin1(receivable ? "YS" : "YF"));
                QCOMPARE(d.value(1).toString(), receivable ? QStringLiteral("出货") : QStringLiteral("进货"));
                QCOMPARE(d.value(2).toLongLong() + d.value(3).toLongLong(), receivable ? qcje : -qcje);
                QVERIFY2(!d.next(), "one opening-balance document per partner");
            }
        }
        // The run reached every path.
        QVERIFY(env.count("Qrx_YsyfPay", "FQc=1 AND FFinished='1'") > 0);
        QVERIFY(env.count("Qrx_YsyfPay", "FQc=0") > 0);
    }
};
QRX_TEST_CLASS(CorpServiceTest)

namespace {

void addEmployee(Database &db, const QString &code, const QString &name)
{
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, ?)"), {code, name});
}

// Fills the entry window's boxes by object name.
void fill(FrmCorpInput &w, const std::map<const char *, QString> &fields)
{
    for (const auto &[name, text] : fields) {
        if (QString::fromLatin1(name) == QLatin1String("cboEmployeeName"))
            child<QComboBox>(&w, name)->setEditText(text);
        else if (QString::fromLatin1(name) == QLatin1String("txtRemark"))
            child<QPlainTextEdit>(&w, name)->setPlainText(text);
        else
            child<QLineEdit>(&w, name)->setText(text);
    }
}

void ok(FrmCorpInput &w) { child<QPushButton>(&w, "CmdOk")->click(); }

} // namespace

class CorpInputTest : public QObject {
    Q_OBJECT
private slots:
    void validationStopsBeforeWriting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("name first") << "  " << "12a" << "x" << "" << "" << "请填写往来单位名称！" << "txtName";
        QTest::newRow("credit before opening") << "甲" << "12a" << "x" << "" << "C1"
                                               << "信用额度必须为数字请重新填写信用额度！" << "txtOweSum";
        QTest::newRow("credit out of range") << "甲" << "99999999999999999999" << "" << "" << "C1"
                                             << "信用额度超出范围，请重新填写信用额度！" << "txtOweSum";
        QTest::newRow("credit out of range once rounded") << "甲" << "10000000000000.005" << "" << "" << "C1"
                                                          << "信用额度超出范围，请重新填写信用额度！" << "txtOweSum";
        QTest::newRow("opening not a number") << "甲" << "" << "1,000" << "张三" << "C1"
                                              << "期初金额必须为数字请重新填写期初金额！" << "txtQcjeSum";
        QTest::newRow("opening without handler") << "甲" << "5000" << "10" << " " << "C1"
                                                 << "填写了期初金额的往来单位必须选择经办人，请选择经办人！"
                                                 << "cboEmployeeName";
        QTest::newRow("opening with unknown handler") << "甲" << "" << "-10" << "王五" << "C1"
                                                      << "填写了期初金额的往来单位必须选择经办人，请选择经办人！"
                                                      << "cboEmployeeName";
        QTest::newRow("code empty") << "甲" << "" << "10" << "张三" << " "
                                    << "请填写往来单位编码！" << "txtCode";
    }
    void validationStopsBeforeWriting()
    {
        QFETCH(QString, name);
        QFETCH(QString, credit);
        QFETCH(QString, opening);
        QFETCH(QString, handler);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        FrmCorpInput w;
        w.startAdd();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        fill(w, {{"txtCode", code}, {"txtName", name}, {"txtOweSum", credit}, {"txtQcjeSum", opening},
                 {"cboEmployeeName", handler}});
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{message});
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(focusName(), focus);
        QCOMPARE(env.count("Qrx_YsyfCorp"), 0);
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
    }

    void handlerOptionalWithoutOpeningAmount()
    {
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        FrmCorpInput w;
        w.startAdd();
        // An unknown handler name is kept as typed, without a code; zero makes no document.
        fill(w, {{"txtCode", "C1"}, {"txtName", "甲"}, {"txtQcjeSum", "0"}, {"cboEmployeeName", "王五"},
                 {"txtOweSum", ""}});
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        QCOMPARE(env.value("SELECT FCorpEmployeeName FROM Qrx_YsyfCorp").toString(), QStringLiteral("王五"));
        QCOMPARE(env.value("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp").toString(), QString());
        QCOMPARE(cents(env, "SELECT FCorpXYED FROM Qrx_YsyfCorp"), qint64(0));
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
    }

    void handlerResolvedFromChosenEntry()
    {
        // Two employees share a name: the chosen entry decides the code.
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        addEmployee(env.db(), "E2", "张三");
        addEmployee(env.db(), "E3", "李四");
        FrmCorpInput w;
        w.startAdd();
        auto *names = child<QComboBox>(&w, "cboEmployeeName");
        QCOMPARE(names->count(), 3);
        const int second = names->findData("E2");
        QVERIFY(second >= 0);
        names->setCurrentIndex(second);
        QCOMPARE(names->currentData().toString(), QStringLiteral("E2"));
        fill(w, {{"txtCode", "C1"}, {"txtName", "甲"}, {"txtQcjeSum", "5"}});
        ok(w);
        QCOMPARE(env.value("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp").toString(), QStringLiteral("E2"));
        QCOMPARE(env.value("SELECT FEmployeeId || FEmployeeName FROM Qrx_YsyfPay").toString(), QStringLiteral("E2张三"));

        // Edit: the handler name the list hands over selects the partner's stored employee.
        FrmCorpInput e;
        e.startEdit(FrmCorpInput::listRow("C1"));
        QCOMPARE(child<QComboBox>(&e, "cboEmployeeName")->currentData().toString(), QStringLiteral("E2"));
        // A typed name of a listed employee counts as that employee.
        child<QComboBox>(&e, "cboEmployeeName")->setEditText("李四");
        ok(e);
        QCOMPARE(env.value("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp").toString(), QStringLiteral("E3"));
    }

    void addWithOpeningAmounts_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("payId");
        QTest::addColumn<qint64>("yssum");
        QTest::addColumn<qint64>("yfsum");
        QTest::newRow("1000") << "1000" << "1000.00" << "YS00000001" << qint64(100000) << qint64(0);
        QTest::newRow("-250.5") << "-250.5" << "-250.50" << "YF00000001" << qint64(0) << qint64(25050);
        QTest::newRow("empty") << "" << "" << "" << qint64(0) << qint64(0);
    }
    void addWithOpeningAmounts()
    {
        QFETCH(QString, opening);
        QFETCH(QString, cell);
        QFETCH(QString, payId);
        QFETCH(qint64, yssum);
        QFETCH(qint64, yfsum);
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        FrmCorpInput w;
        QSignalSpy saved(&w, &FrmCorpInput::corpSaved);
        w.startAdd();
        fill(w, {{"txtCode", " C1 "}, {"txtName", " 甲公司 "}, {"txtQcjeSum", opening}, {"cboEmployeeName", "张三"},
                 {"txtOweSum", "5000"}, {"txtBank", "工行"}, {"txtRemark", "备注"}});
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode='C1'"),
                 opening.isEmpty() ? 0 : Money::parse(opening)->cents());
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfCorp").toString(), QStringLiteral("甲公司"));
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp"), yssum);
        QCOMPARE(cents(env, "SELECT FCorpYfsum FROM Qrx_YsyfCorp"), yfsum);
        QCOMPARE(env.value("SELECT FPayId FROM Qrx_YsyfPay WHERE FQc=1 AND FRemark='期初录入' AND FFinished='0'")
                     .toString(),
                 payId);
        if (!payId.isEmpty())
            QCOMPARE(env.value("SELECT FReturnDate FROM Qrx_YsyfPay").toString(),
                     QDate::currentDate().addDays(30).toString("yyyy-MM-dd"));
        QCOMPARE(saved.size(), 1);
        const QStringList row = saved.at(0).at(0).toStringList();
        QCOMPARE(row.size(), 13);
        QCOMPARE(row[0], QStringLiteral("C1"));
        QCOMPARE(row[5], cell);
        QCOMPARE(row[6], QStringLiteral("5000.00"));
        QCOMPARE(row[12], QStringLiteral("张三"));
        QVERIFY(saved.at(0).at(1).toBool());
        // The window stays open with its fields: a second OK asks about the name, then
        // fails on the code, writing nothing.
        env.prompts().clear();
        env.prompts().answer(PromptAnswer::Yes);
        ok(w);
        QCOMPARE(env.prompts().messages(), (QStringList{"往来单位档案中已经存在单位名称为：甲公司的信息，是否要增加？",
                                                        "往来单位中已存在此编号，请重新输入新的编号！"}));
        QCOMPARE(env.count("Qrx_YsyfCorp"), 1);
        QCOMPARE(env.count("Qrx_YsyfPay"), payId.isEmpty() ? 0 : 1);
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    // An amount typed key by key comes through whole, up to the largest the program takes
    // in with sign and cents, into the partner row and the opening-balance document.
    void amountsTypedWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("opening five trillion") << "txtQcjeSum" << "5000000000000";
        QTest::newRow("opening negative with cents") << "txtQcjeSum" << "-123456789.12";
        QTest::newRow("opening eleven digits and cents") << "txtQcjeSum" << "12345678901.25";
        QTest::newRow("opening largest") << "txtQcjeSum" << "-10000000000000.00";
        QTest::newRow("credit largest") << "txtOweSum" << "+10000000000000.00";
    }
    void amountsTypedWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        FrmCorpInput w;
        w.startAdd();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        fill(w, {{"txtCode", "C1"}, {"txtName", "甲"}, {"cboEmployeeName", "张三"}});
        auto *edit = child<QLineEdit>(&w, box.toLatin1().constData());
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        const qint64 amount = Money::parse(typed)->cents();
        const bool opening = box == QLatin1String("txtQcjeSum");
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp"), opening ? amount : 0);
        QCOMPARE(cents(env, "SELECT FCorpXYED FROM Qrx_YsyfCorp"), opening ? 0 : amount);
        QCOMPARE(cents(env, "SELECT coalesce(sum(FYsSum - FYfSum), 0) FROM Qrx_YsyfPay WHERE FQc=1"),
                 opening ? amount : 0);
    }

    void existingNameAsksFirst()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C1", "Acme"));
        FrmCorpInput w;
        w.startAdd();
        fill(w, {{"txtCode", "C2"}, {"txtName", "ACME"}});
        env.prompts().answer(PromptAnswer::No);
        ok(w);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("往来单位档案中已经存在单位名称为：Acme的信息，是否要增加？"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("询问"));
        QCOMPARE(child<QLineEdit>(&w, "txtName")->text(), QStringLiteral("Acme"));
        QCOMPARE(env.count("Qrx_YsyfCorp"), 1);
        env.prompts().answer(PromptAnswer::Yes);
        ok(w);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(env.count("Qrx_YsyfCorp", "FCorpName='Acme'"), 2);
    }

    // "ZZ7" and then "ZZ7" with a zero-width space: the second is refused. Every box
    // whose text becomes a code, a name or a number is guarded, with the words that
    // name the box and the focus in it, and nothing is written; a name keeps the
    // joiners its characters need.
    void hiddenCharacters_data()
    {
        addHiddenCharacterColumns();
        auto row = [](const char *what, const char *box, const char *column, const QString &text, const QString &message) {
            QTest::newRow(what) << box << column << text << message;
        };
        row("code ZZ7 with a zero-width space", "txtCode", "FCorpCode", QStringLiteral("ZZ7\u200B"),
            "单位编号中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal);
        row("name with a zero-width space", "txtName", "FCorpName", QStringLiteral("乙\u200B"),
            "单位名称中有不可见字符（零宽空格U+200B）" + kInvisibleInNameRefusal);
        row("contact with a lone joiner", "txtContactor", "FCorpContactor", QStringLiteral("\u200D张三"),
            "联系人中有不可见字符（零宽连接符U+200D）" + kInvisibleInNameRefusal);
        row("handler with a BOM", "cboEmployeeName", "FCorpEmployeeName", QStringLiteral("王五\uFEFF"),
            "经办人中有不可见字符（U+FEFF）" + kInvisibleInNameRefusal);
        row("bank with an override", "txtBank", "FCorpBank", QStringLiteral("\u202E工商银行"),
            "开户银行中有不可见字符（U+202E）" + kInvisibleInNameRefusal);
        row("account with a zero-width space", "txtSave", "FCorpZhangHao", QStringLiteral("62220202\u200B00112233"),
            "银行帐号中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal);
        row("tax number with a joiner", "txtTax", "FCorpTax", QStringLiteral("9131\u200D0000"),
            "税号中有不可见字符（零宽连接符U+200D）" + kInvisibleInCodeRefusal);
        row("phone with a direction mark", "txtPhone", "FCorpPhone", QStringLiteral("\u200E13800138000"),
            "联系电话中有不可见字符（U+200E）" + kInvisibleInCodeRefusal);
        row("postal code with a soft hyphen", "txtMail", "FCorpMailcode", QStringLiteral("200\u00AD000"),
            "邮政编码中有不可见字符（U+00AD）" + kInvisibleInCodeRefusal);
        row("name with an emoji sequence", "txtName", "FCorpName", QString::fromUtf8("老王\U0001F468\u200D\U0001F373"), "");
        row("name in Persian", "txtName", "FCorpName", QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
            "");
    }
    void hiddenCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestEnv env;
        FrmCorpInput w;
        w.startAdd();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        fill(w, {{"txtCode", "ZZ7"}, {"txtName", "甲"}});
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        env.prompts().clear();
        fill(w, {{"txtCode", "ZZ8"}, {"txtName", "乙"}});
        fill(w, {{box.toLatin1().constData(), text}});
        ok(w);
        if (message.isEmpty()) {
            QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
            QCOMPARE(env.value("SELECT " + column + " FROM Qrx_YsyfCorp WHERE FCorpCode='ZZ8'").toString(), text);
            return;
        }
        QCOMPARE(env.prompts().messages(), QStringList{message});
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(focusName(), box);
        QCOMPARE(env.rows("SELECT FCorpCode, FCorpName FROM Qrx_YsyfCorp"), (QVector<QStringList>{{"ZZ7", "甲"}}));
    }

    // A partner whose code was stored with an invisible character before codes were
    // guarded keeps it (an edit never writes the code); its other boxes are guarded.
    void editOfACodeStoredWithAHiddenCharacter()
    {
        TestEnv env;
        const QString code = QStringLiteral("Z\u200B");
        addCorp(env.db(), corpData(code, "旧"));
        FrmCorpInput w;
        w.startEdit(FrmCorpInput::listRow(code));
        fill(w, {{"txtSave", QStringLiteral("1\u200B")}});
        ok(w);
        QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("银行帐号中有不可见字符（零宽空格U+200B）")));
        QCOMPARE(env.value("SELECT FCorpZhangHao FROM Qrx_YsyfCorp").toString(), QString());
        env.prompts().clear();
        fill(w, {{"txtSave", "1"}});
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{"修改成功!"});
        QCOMPARE(env.value("SELECT FCorpZhangHao FROM Qrx_YsyfCorp WHERE FCorpCode=?", {code}).toString(),
                 QStringLiteral("1"));
    }

    void editThroughWindow()
    {
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        addCorp(env.db(), corpData("C1", "甲", m("1000")));
        addCorp(env.db(), corpData("C2", "乙", m("-20")));
        settle(env.db(), "YF00000001", m("20"));

        // Open opening balance: rewritten, the partner renamed everywhere.
        FrmCorpInput w;
        QSignalSpy saved(&w, &FrmCorpInput::corpSaved);
        w.startEdit(FrmCorpInput::listRow("C1"));
        QVERIFY(!child<QLineEdit>(&w, "txtCode")->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "txtQcjeSum")->text(), QStringLiteral("1000.00"));
        fill(w, {{"txtName", "甲新"}, {"txtQcjeSum", "-300"}});
        ok(w);
        QCOMPARE(env.prompts().messages(), QStringList{"修改成功!"});
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfPay WHERE FCorpId='C1'").toString(), QStringLiteral("甲新"));
        QCOMPARE(cents(env, "SELECT FYfSum FROM Qrx_YsyfPay WHERE FCorpId='C1'"), qint64(30000));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(0).toStringList().at(5), QStringLiteral("-300.00"));
        QVERIFY(!saved.at(0).at(1).toBool());

        // Settled opening balance: a changed amount is refused and nothing saved ...
        env.prompts().clear();
        FrmCorpInput s;
        const QStringList row = FrmCorpInput::listRow("C2");
        s.startEdit(row);
        fill(s, {{"txtName", "乙新"}, {"txtQcjeSum", "1"}});
        ok(s);
        QCOMPARE(env.prompts().messages(), QStringList{"结过帐的期初金额不能进行修改！"});
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode='C2'").toString(), QStringLiteral("乙"));
        // ... while the other fields save when the amount stays.
        env.prompts().clear();
        fill(s, {{"txtName", "乙新"}, {"txtQcjeSum", row.at(5)}});
        ok(s);
        QCOMPARE(env.prompts().messages(), QStringList{"修改成功!"});
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode='C2'").toString(), QStringLiteral("乙新"));
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void enterSavesAndCtrlEnterBreaksRemarkLine()
    {
        TestEnv env;
        FrmCorpInput w;
        // Its size, centred on the screen, with grey buttons.
        QCOMPARE(w.size(), skinnedSize(QSize(7635 / 15, 5670 / 15)));
        QCOMPARE(w.pos() + QPoint(w.width() / 2, w.height() / 2),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        for (const char *b : {"CmdOk", "CmdClose"})
            QCOMPARE(child<QPushButton>(&w, b)->palette().color(QPalette::Button), QColor(207, 203, 207));
        w.startAdd();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        fill(w, {{"txtCode", "C1"}, {"txtName", "甲"}});
        auto *remark = child<QPlainTextEdit>(&w, "txtRemark");
        remark->setFocus();
        QTest::keyClicks(remark, "a");
        QTest::keyClick(remark, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(remark, "b");
        QCOMPARE(env.count("Qrx_YsyfCorp"), 0);
        QTest::keyClick(remark, Qt::Key_Return);
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        QCOMPARE(env.value("SELECT FCorpRemark FROM Qrx_YsyfCorp").toString(), QStringLiteral("a\nb"));

        // Enter in a text box and in the handler box runs OK too.
        // (each time the name question is answered No, so nothing is saved).
        env.prompts().clear();
        auto *phone = child<QLineEdit>(&w, "txtPhone");
        phone->setFocus();
        QTest::keyClick(phone, Qt::Key_Return);
        QCOMPARE(env.prompts().messages(), QStringList{"往来单位档案中已经存在单位名称为：甲的信息，是否要增加？"});
        auto *handler = child<QComboBox>(&w, "cboEmployeeName");
        handler->setFocus();
        QTest::keyClick(handler->lineEdit(), Qt::Key_Return);
        QCOMPARE(env.prompts().messages().size(), 2);
        QCOMPARE(env.count("Qrx_YsyfCorp"), 1);
        QVERIFY(w.isVisible());

        // The remark box holds at most 100 characters.
        remark->setPlainText(QString(101, u'x'));
        QCOMPARE(remark->toPlainText(), QString(100, u'x'));
    }
};
QRX_TEST_CLASS(CorpInputTest)

namespace {

// Toolbar positions of the partner list.
enum CorpButton { Pick = 1, Add = 2, Modify = 3, Delete = 4, Print = 5, Export = 7, Import = 8, Guide = 10, Exit = 12 };

// Presses a toolbar button of the list (or runs trigger) that shows the entry window,
// runs fn on the shown window and closes it with "退  出".
void withEntry(const std::function<void()> &trigger, const std::function<void(FrmCorpInput *)> &fn)
{
    bool shown = false;
    onModal<FrmCorpInput>([&](FrmCorpInput *w) {
        shown = true;
        fn(w);
        child<QPushButton>(w, "CmdClose")->click();
    });
    trigger();
    QVERIFY(shown);
}

// Opens the picker with pickCorp(), runs fn on the shown list and returns the result.
std::optional<CorpPick> pickWith(const std::function<void(FrmCorp *)> &fn)
{
    onModal<FrmCorp>([&](FrmCorp *list) {
        fn(list);
        if (list->isVisible())
            list->reject();
    });
    return pickCorp(nullptr);
}

QStringList column(FrmCorp &list, int col)
{
    QStringList out;
    for (int r = 1; r <= list.grid()->GetDataRowCount(); ++r)
        out << list.grid()->GetText(col, r);
    return out;
}

void seedCorps(TestEnv &env, int n)
{
    for (int i = 1; i <= n; ++i)
        addCorp(env.db(), corpData(QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("单位%1").arg(i, 3, 10, QChar(u'0'))));
}

} // namespace

class CorpListTest : public QObject {
    Q_OBJECT
private slots:
    void windowShapeInBothModes()
    {
        TestEnv env;
        FrmCorp maintain(FrmCorp::Mode::Maintain);
        QCOMPARE(maintain.windowTitle(), QStringLiteral("往来单位资料"));
        QCOMPARE(maintain.size(), skinnedSize(QSize(13215 / 15, 10065 / 15)));
        QVERIFY(!maintain.button(Pick)->isVisible());
        SheetGrid *grid = child<SheetGrid>(&maintain, "FpSpreadMain");
        QCOMPARE(grid->GetColumnCount(), 13);
        QCOMPARE(grid->GetRowCount(), 50);
        const QStringList headers = {"单位编号", "单位名称", "开户银行", "银行帐号", "税　　号", "期初金额", "信用额度",
                                     "联系人", "联系电话", "单位地址", "邮政编码", "备　　注", "经办人"};
        for (int c = 1; c <= 13; ++c)
            QCOMPARE(grid->GetHeaderText(c), headers[c - 1]);
        const QStringList captions = {"选定单位", "增加单位", "修改单位", "删除单位", "打印单位", "", "数据导出",
                                      "数据导入", "", "操作指南", "", "退出"};
        for (int p = 1; p <= captions.size(); ++p) {
            QCOMPARE(maintain.button(p)->isSeparator(), captions[p - 1].isEmpty());
            if (!captions[p - 1].isEmpty())
                QCOMPARE(maintain.button(p)->text(), captions[p - 1]);
        }
        QCOMPARE(maintain.button(Exit)->toolTip(), QStringLiteral("退出当前窗口"));
        QCOMPARE(child<QComboBox>(&maintain, "CmbConditions")->currentText(), QStringLiteral("按单位编号过滤"));

        FrmCorp picker(FrmCorp::Mode::Pick);
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择往来单位"));
        QVERIFY(picker.button(Pick)->isVisible());
    }

    void rowsAndAmountCells()
    {
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        CorpData a = corpData("B1", "乙", m("-1234.5"));
        a.creditLimit = m("5000");
        addCorp(env.db(), a);
        addCorp(env.db(), corpData("A1", "甲", Money()));
        FrmCorp list(FrmCorp::Mode::Maintain);
        // Ordered by name in pinyin order ("甲" jia before "乙" yi).
        QCOMPARE(column(list, 1), (QStringList{"A1", "B1"}));
        QCOMPARE(column(list, 6), (QStringList{"", "-1234.50"}));
        QCOMPARE(column(list, 7), (QStringList{"", "5000.00"}));
        QCOMPARE(column(list, 13), (QStringList{"张三", "张三"}));
        // The cells cannot be typed into.
        QVERIFY(list.grid()->IsLockEnforced());
        QVERIFY(env.prompts().messages().isEmpty());
        // More partners than 50: as many rows as partners.
        seedCorps(env, 55);
        list.loadList();
        QCOMPARE(list.grid()->GetRowCount(), 57);
    }

    // The longest opening balances and credit limits show whole; the list stays on a
    // 1024 x 768 screen and its grid scrolls.
    void amountsShowWhole()
    {
        TestEnv env;
        const struct {
            const char *code, *opening, *limit;
        } corps[] = {{"A1", "-10000000000000", "123456789.12"},
                     {"A2", "123456789.12", "5000000000000"},
                     {"A3", "5000000000000", "0"}};
        for (const auto &c : corps)
            env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpQCJE, FCorpXYED) "
                                         "VALUES (?, ?, ?, ?)"),
                          {c.code, QStringLiteral("单位") + c.code, qint64(m(c.opening).cents()), qint64(m(c.limit).cents())});
        FrmCorp list(FrmCorp::Mode::Maintain);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, kPatienceMs));
        QCOMPARE(list.grid()->model()->index(0, 5).data().toString(), QStringLiteral("-10,000,000,000,000.00"));
        QCOMPARE(list.grid()->model()->index(1, 6).data().toString(), QStringLiteral("5,000,000,000,000.00"));
        QCOMPARE(gridfit::firstCutCell(list.grid(), {6, 7}), QString());
        QCOMPARE(gridfit::windowMisfit(&list, list.grid(), {6, 7}), QString());
    }

    void emptyTableRefusals()
    {
        TestEnv env;
        FrmCorp list(FrmCorp::Mode::Pick);
        QVERIFY(env.prompts().messages().isEmpty());
        list.button(Pick)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择数据！"));
        emit list.grid()->cellDoubleClicked(1, 1);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择数据！"));
        list.button(Modify)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择记录！"));
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择正确数据行再进行删除!"));
        list.button(Print)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有需要打印的数据！"));
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有可导出的往来单位信息！"));
        QCOMPARE(env.prompts().messages().size(), 6);
        QVERIFY(!list.picked());
        // Any change of the filter text finds nothing in an empty table.
        child<QLineEdit>(&list, "TxtConditions")->setText("x");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有找到符合过滤条件的往来单位！"));
        child<QLineEdit>(&list, "TxtConditions")->clear();
        QCOMPARE(env.prompts().messages().size(), 8);
    }

    void addThroughTheList_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("payId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("yssum");
        QTest::addColumn<qint64>("yfsum");
        QTest::addColumn<QString>("cell");
        QTest::newRow("1000") << "1000" << "YS00000042" << "出货" << qint64(100000) << qint64(0) << "1000.00";
        QTest::newRow("-250.5") << "-250.5" << "YF00000008" << "进货" << qint64(0) << qint64(25050) << "-250.50";
    }
    void addThroughTheList()
    {
        QFETCH(QString, opening);
        QFETCH(QString, payId);
        QFETCH(QString, type);
        QFETCH(qint64, yssum);
        QFETCH(qint64, yfsum);
        QFETCH(QString, cell);
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        // Stored documents of another partner: the opening balance continues their sequence.
        addCorp(env.db(), corpData("OLD", "老客户"));
        addDocument(env.db(), "YS00000041", "OLD", true, m("1"));
        addDocument(env.db(), "YF00000007", "OLD", false, m("1"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        withEntry([&] { list.button(Add)->trigger(); }, [&](FrmCorpInput *w) {
            QVERIFY(child<QLineEdit>(w, "txtCode")->isEnabled());
            QCOMPARE(child<QLineEdit>(w, "txtQcjeSum")->text(), QString());
            fill(*w, {{"txtCode", "NEW"}, {"txtName", "新单位"}, {"txtQcjeSum", opening}, {"cboEmployeeName", "张三"}});
            ok(*w);
            // The saved row is in the list at once.
            QCOMPARE(list.grid()->GetText(1, 2), QStringLiteral("NEW"));
        });
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        // The list reloaded, ordered by name (老 lao before 新 xin).
        QCOMPARE(column(list, 1), (QStringList{"OLD", "NEW"}));
        QCOMPARE(list.grid()->GetText(6, 2), cell);
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode='NEW'"), Money::parse(opening)->cents());
        Rows q = env.db().exec(QStringLiteral("SELECT FPayId, FType, FRemark, FQc, FFinished, FEmployeeId FROM "
                                                   "Qrx_YsyfPay WHERE FCorpId='NEW'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), payId);
        QCOMPARE(q.value(1).toString(), type);
        QCOMPARE(q.value(2).toString(), QStringLiteral("期初录入"));
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toString(), QStringLiteral("0"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("E1"));
        QVERIFY(!q.next());
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode='NEW'"), yssum);
        QCOMPARE(cents(env, "SELECT FCorpYfsum FROM Qrx_YsyfCorp WHERE FCorpCode='NEW'"), yfsum);
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void duplicateCodeThroughTheList()
    {
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        addCorp(env.db(), corpData("C1", "甲"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        withEntry([&] { list.button(Add)->trigger(); }, [&](FrmCorpInput *w) {
            fill(*w, {{"txtCode", "c1"}, {"txtName", "乙"}, {"txtQcjeSum", "500"}, {"cboEmployeeName", "张三"}});
            ok(*w);
        });
        QCOMPARE(env.prompts().messages(), QStringList{"往来单位中已存在此编号，请重新输入新的编号！"});
        QCOMPARE(env.count("Qrx_YsyfCorp"), 1);
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        QCOMPARE(list.grid()->GetDataRowCount(), 1);
    }

    void editOpenAndSettledOpeningBalances()
    {
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        addCorp(env.db(), corpData("A", "甲", m("1000")));
        addCorp(env.db(), corpData("B", "乙", m("-80")));
        settle(env.db(), "YF00000001", m("30"));
        FrmCorp list(FrmCorp::Mode::Maintain);

        // Double click edits in maintain mode: the open one is rewritten.
        QCOMPARE(column(list, 1), (QStringList{"A", "B"}));
        list.grid()->FocusCell(1, 1);
        withEntry([&] { emit list.grid()->cellDoubleClicked(2, 1); }, [&](FrmCorpInput *w) {
            QVERIFY(!child<QLineEdit>(w, "txtCode")->isEnabled());
            QCOMPARE(child<QLineEdit>(w, "txtCode")->text(), QStringLiteral("A"));
            QCOMPARE(child<QLineEdit>(w, "txtQcjeSum")->text(), QStringLiteral("1000.00"));
            QCOMPARE(child<QComboBox>(w, "cboEmployeeName")->currentText(), QStringLiteral("张三"));
            fill(*w, {{"txtQcjeSum", "1200"}});
            ok(*w);
        });
        QCOMPARE(env.prompts().messages(), QStringList{"修改成功!"});
        QCOMPARE(cents(env, "SELECT FYsSum FROM Qrx_YsyfPay WHERE FCorpId='A'"), qint64(120000));
        QCOMPARE(cents(env, "SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode='A'"), qint64(120000));
        QCOMPARE(list.grid()->GetText(6, 1), QStringLiteral("1200.00"));

        // The partly settled one refuses a change of its amount: nothing of the partner changes.
        env.prompts().clear();
        list.grid()->FocusCell(1, 2);
        withEntry([&] { list.button(Modify)->trigger(); }, [&](FrmCorpInput *w) {
            QCOMPARE(child<QLineEdit>(w, "txtCode")->text(), QStringLiteral("B"));
            fill(*w, {{"txtQcjeSum", "-90"}, {"txtPhone", "555"}});
            ok(*w);
        });
        QCOMPARE(env.prompts().messages(), QStringList{"结过帐的期初金额不能进行修改！"});
        QCOMPARE(env.value("SELECT FCorpPhone FROM Qrx_YsyfCorp WHERE FCorpCode='B'").toString(), QString());
        QCOMPARE(cents(env, "SELECT FYfSum FROM Qrx_YsyfPay WHERE FCorpId='B'"), qint64(8000));
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void renameReachesDocumentsAndSettlements()
    {
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        addCorp(env.db(), corpData("A", "旧名", m("100")));
        addDocument(env.db(), "YS00000009", "A", true, m("7"));
        settle(env.db(), "YS00000009", m("2"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        withEntry([&] { list.button(Modify)->trigger(); }, [&](FrmCorpInput *w) {
            fill(*w, {{"txtName", "新名"}});
            ok(*w);
        });
        QCOMPARE(env.count("Qrx_YsyfPay", "FCorpName='新名'"), 2);
        QCOMPARE(env.count("Qrx_YsyfJz", "FJzCorpName='新名'"), 1);
        QCOMPARE(list.grid()->GetText(2, 1), QStringLiteral("新名"));
    }

    // What is stored shows whole and saves unchanged: an imported opening balance up to
    // the largest the program takes in, texts at their column's length with a character
    // beyond the basic plane (two UTF-16 units). Typing still stops at each box's length.
    void storedValuesShowWholeAndSaveUnchanged_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::newRow("five trillion") << "5000000000000.00";
        QTest::newRow("negative with cents") << "-123456789.12";
        QTest::newRow("largest") << "-10000000000000.00";
    }
    void storedValuesShowWholeAndSaveUnchanged()
    {
        QFETCH(QString, opening);
        TestEnv env;
        addEmployee(env.db(), "E1", "张三");
        const QString wide = QString::fromUcs4(U"\U00020BB7", 1);
        const QString code = QStringLiteral("C") + QString(8, u'0') + wide; // 10 characters
        CorpData d = corpData(code, QString(79, u'商') + wide, *Money::parse(opening));
        d.bank = QString(99, u'银') + wide;
        d.remark = QString(99, u'注') + wide;
        d.mailcode = QStringLiteral("10000") + wide;
        addCorp(env.db(), d);
        const qint64 stored = Money::parse(opening)->cents();
        FrmCorp list(FrmCorp::Mode::Maintain);
        withEntry([&] { list.button(Modify)->trigger(); }, [&](FrmCorpInput *w) {
            QCOMPARE(child<QLineEdit>(w, "txtQcjeSum")->text(), opening);
            QCOMPARE(child<QLineEdit>(w, "txtCode")->text(), d.code);
            QCOMPARE(child<QLineEdit>(w, "txtName")->text(), d.name);
            QCOMPARE(child<QLineEdit>(w, "txtBank")->text(), d.bank);
            QCOMPARE(child<QLineEdit>(w, "txtMail")->text(), d.mailcode);
            QCOMPARE(child<QPlainTextEdit>(w, "txtRemark")->toPlainText(), d.remark);
            ok(*w);
            // Typed, a box takes its length: 18 characters of an amount, 80 of a name.
            for (const auto &[name, length] : {std::pair{"txtQcjeSum", 18}, {"txtName", 80}}) {
                auto *box = child<QLineEdit>(w, name);
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, QString(length + 3, u'9'));
                QCOMPARE(box->text(), QString(length, u'9'));
            }
            // A value the program shows that is longer than that is shortened by deleting,
            // never lengthened.
            auto *amount = child<QLineEdit>(w, "txtQcjeSum");
            const QString longer = QString(20, u'9');
            showStoredValue(amount, longer);
            amount->setFocus();
            amount->end(false);
            QTest::keyClick(amount, Qt::Key_Backspace);
            QCOMPARE(amount->text(), longer.chopped(1));
            QTest::keyClick(amount, Qt::Key_5);
            QCOMPARE(amount->text(), longer.chopped(1));
        });
        QCOMPARE(env.prompts().messages(), QStringList{"修改成功!"});
        QCOMPARE(cents(env, "SELECT FCorpQCJE FROM Qrx_YsyfCorp"), stored);
        QCOMPARE(env.value("SELECT FCorpCode || FCorpName || FCorpBank || FCorpMailcode || FCorpRemark "
                           "FROM Qrx_YsyfCorp").toString(),
                 d.code + d.name + d.bank + d.mailcode + d.remark);
        QCOMPARE(cents(env, "SELECT FYsSum - FYfSum FROM Qrx_YsyfPay WHERE FQc=1 AND FCorpId=?", {d.code}), stored);
        QCOMPARE(list.grid()->GetText(6, 1), opening);
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void deleteGuards()
    {
        TestEnv env;
        addCorp(env.db(), corpData("A", "甲", m("100")));   // open opening balance only
        addCorp(env.db(), corpData("B", "乙"));              // an ordinary document
        addDocument(env.db(), "YS00000010", "B", true, m("1"));
        addCorp(env.db(), corpData("C", "丙", m("-5")));    // opening balance settled in part
        settle(env.db(), env.value("SELECT FPayId FROM Qrx_YsyfPay WHERE FCorpId='C'").toString(), m("1"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        QCOMPARE(column(list, 1), (QStringList{"C", "A", "B"})); // 丙 bing, 甲 jia, 乙 yi
        auto deleteRow = [&](int row, PromptAnswer answer) {
            env.prompts().clear();
            list.grid()->FocusCell(1, row);
            env.prompts().answer(answer);
            list.button(Delete)->trigger();
            return env.prompts().messages();
        };
        QCOMPARE(deleteRow(1, PromptAnswer::Yes),
                 (QStringList{"是否要永久删除单位名称为：丙的往来单位记录!", "单位名称为：丙的单位的期初金额已经结过帐,不能删除！"}));
        QCOMPARE(deleteRow(3, PromptAnswer::Yes),
                 (QStringList{"是否要永久删除单位名称为：乙的往来单位记录!", "单位名称为：乙的单位已发生业务,不能删除！"}));
        QCOMPARE(deleteRow(2, PromptAnswer::No), (QStringList{"是否要永久删除单位名称为：甲的往来单位记录!"}));
        QCOMPARE(env.count("Qrx_YsyfCorp"), 3);
        // No row-change step after a partner's delete: no "请选择记录！" for the emptied row.
        QCOMPARE(deleteRow(2, PromptAnswer::Yes),
                 (QStringList{"是否要永久删除单位名称为：甲的往来单位记录!", "删除记录成功!"}));
        QCOMPARE(env.prompts().shown().first().title, QStringLiteral("询问"));
        QCOMPARE(env.count("Qrx_YsyfCorp"), 2);
        QCOMPARE(env.count("Qrx_YsyfPay", "FCorpId='A'"), 0);
        QCOMPARE(column(list, 1), (QStringList{"C", "B"}));
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void filter()
    {
        TestEnv env;
        seedCorps(env, 60);
        addCorp(env.db(), corpData("Q'1", "O'Brien"));
        addCorp(env.db(), corpData("X_1", "百分之%公司"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        auto *text = child<QLineEdit>(&list, "TxtConditions");
        auto *conditions = child<QComboBox>(&list, "CmbConditions");
        QCOMPARE(list.grid()->GetRowCount(), 62);

        // "%" is a wildcard: every partner.
        text->setText("%");
        QCOMPARE(list.grid()->GetDataRowCount(), 62);
        // Narrowing to 2: rows 3 on are empty, the row count stays.
        text->setText("C05");
        QCOMPARE(column(list, 1).mid(0, 10), (QStringList{"C050", "C051", "C052", "C053", "C054", "C055", "C056",
                                                          "C057", "C058", "C059"}));
        text->setText("C05_");
        QCOMPARE(list.grid()->GetDataRowCount(), 10);
        text->setText("c06");
        QCOMPARE(column(list, 1), (QStringList{"C060"}));
        text->setText("_1");
        QCOMPARE(list.grid()->GetDataRowCount(), 17); // C001, C010-C019, C021 ... C051, Q'1, X_1
        text->setText("X_");
        QCOMPARE(list.grid()->GetText(1, 1), QStringLiteral("X_1"));
        QCOMPARE(list.grid()->GetText(1, 2), QString());
        QCOMPARE(list.grid()->GetRowCount(), 62);
        // A quote is just a character.
        text->setText("'");
        QCOMPARE(column(list, 1), (QStringList{"Q'1"}));
        QVERIFY(env.prompts().messages().isEmpty());
        // By name after choosing the name entry; the choice alone does not filter.
        conditions->setCurrentIndex(1);
        QCOMPARE(column(list, 1), (QStringList{"Q'1"}));
        text->setText(" 单位00 ");
        QCOMPARE(list.grid()->GetDataRowCount(), 9);
        text->setText("%公司");
        QCOMPARE(column(list, 1), (QStringList{"X_1"}));
        // No match: the whole list again with a message; the text stays.
        text->setText("不存在");
        QCOMPARE(env.prompts().messages(), QStringList{"没有找到符合过滤条件的往来单位！"});
        QCOMPARE(list.grid()->GetDataRowCount(), 62);
        QCOMPARE(text->text(), QStringLiteral("不存在"));
        // Cleared: the whole list.
        conditions->setCurrentIndex(0);
        text->setText("C06");
        QCOMPARE(list.grid()->GetDataRowCount(), 1);
        text->clear();
        QCOMPARE(list.grid()->GetDataRowCount(), 62);
        QCOMPARE(env.prompts().messages().size(), 1);
        // Whatever reads the whole list again (here a delete) keeps the filter text.
        text->setText("C06");
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.count("Qrx_YsyfCorp"), 61);
        QCOMPARE(list.grid()->GetDataRowCount(), 61);
        QCOMPARE(text->text(), QStringLiteral("C06"));
    }

    // The partner whose code is the filter text is the row chosen, also where other
    // codes hold the text and their names come first.
    void wholeCodeIsTheRowChosen()
    {
        TestEnv env;
        addCorp(env.db(), corpData("C040", "安达五金"));
        addCorp(env.db(), corpData("C0401", "北方建材"));
        addCorp(env.db(), corpData("C04", "恒达五金"));
        addCorp(env.db(), corpData("C4", "东方商行"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        auto *text = child<QLineEdit>(&list, "TxtConditions");
        text->setText("C0");
        QCOMPARE(column(list, 1), (QStringList{"C040", "C0401", "C04"}));
        QCOMPARE(list.grid()->GetCurrentRow(), 1);
        text->setText("C04");
        QCOMPARE(column(list, 1), (QStringList{"C040", "C0401", "C04"}));
        QCOMPARE(list.grid()->GetCurrentRow(), 3);
        text->setText("c040");
        QCOMPARE(list.grid()->GetCurrentRow(), 1);
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void pickerReturnsCodeAndName()
    {
        TestEnv env;
        seedCorps(env, 4);
        // The select button picks the active row.
        auto r = pickWith([](FrmCorp *list) {
            list->grid()->FocusCell(1, 2);
            list->button(Pick)->trigger();
        });
        QVERIFY(r);
        QCOMPARE(r->code, QStringLiteral("C002"));
        QCOMPARE(r->name, QStringLiteral("单位002"));
        // A double click picks the clicked row, not the active one.
        r = pickWith([](FrmCorp *list) {
            list->grid()->FocusCell(1, 1);
            emit list->grid()->cellDoubleClicked(2, 3);
        });
        QCOMPARE(r ? r->code : QString(), QStringLiteral("C003"));
        // Enter in the grid picks the active row.
        r = pickWith([](FrmCorp *list) {
            list->grid()->FocusCell(1, 4);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QCOMPARE(r ? r->name : QString(), QStringLiteral("单位004"));
        // Other keys pick nothing: moving keys only move, a character key neither picks
        // nor closes; Enter then picks the row shown chosen.
        r = pickWith([](FrmCorp *list) {
            list->grid()->FocusCell(1, 1);
            QTest::keyClick(list->grid()->view(), Qt::Key_Down);
            QTest::keyClick(list->grid()->view(), Qt::Key_A);
            QTest::keyClick(list->grid()->view(), Qt::Key_1);
            QTest::keyClick(list->grid()->view(), Qt::Key_Space);
            QTest::keyClick(list->grid()->view(), Qt::Key_Escape);
            QVERIFY(list->isVisible());
            QVERIFY(!list->picked());
            list->grid()->FocusCell(1, 2);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        QCOMPARE(r ? r->code : QString(), QStringLiteral("C002"));
        // After a filter that finds nothing, the whole list on screen under the text typed:
        // Enter in the filter box picks the row shown chosen.
        r = pickWith([](FrmCorp *list) {
            auto *text = child<QLineEdit>(list, "TxtConditions");
            text->setText("不存在");
            QCOMPARE(list->grid()->GetDataRowCount(), 4);
            list->grid()->FocusCell(1, 3);
            processPendingEvents(); // painted
            QTest::keyClick(text, Qt::Key_Return);
        });
        QCOMPARE(r ? r->code : QString(), QStringLiteral("C003"));
        // Without a data row: the message, and the list stays open until closed.
        bool stayed = false;
        r = pickWith([&](FrmCorp *list) {
            list->grid()->FocusCell(1, 10);
            env.prompts().clear();
            list->button(Pick)->trigger();
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
            stayed = list->isVisible();
        });
        QVERIFY(stayed);
        QVERIFY(!r);
        QCOMPARE(env.prompts().messages(), (QStringList{"请选择数据！", "请选择数据！"}));
        // Closed by the exit button: nothing.
        r = pickWith([](FrmCorp *list) { list->button(Exit)->trigger(); });
        QVERIFY(!r);
    }

    void keyPressPicksAndClosesInMaintainModeToo()
    {
        TestEnv env;
        seedCorps(env, 2);
        bool closed = false;
        onModal<FrmCorp>([&](FrmCorp *list) {
            list->grid()->FocusCell(1, 2);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
            closed = !list->isVisible();
            if (!closed)
                list->reject();
        });
        openCorpList(nullptr);
        QVERIFY(closed);
        QCOMPARE(env.count("Qrx_YsyfCorp"), 2);
    }

    void sideBarItemOpensTheListInMaintainMode()
    {
        TestEnv env;
        addCorp(env.db(), corpData("A1", "甲"));
        FrmMain main;
        QCOMPARE(main.sideBar()->itemCaption(2, 2), QStringLiteral("往来单位设置"));
        bool shown = false;
        onModal<FrmCorp>([&](FrmCorp *list) {
            shown = true;
            QCOMPARE(list->windowTitle(), QStringLiteral("往来单位资料"));
            QCOMPARE(list->mode(), FrmCorp::Mode::Maintain);
            QVERIFY(!list->button(Pick)->isVisible());
            QCOMPARE(list->parentWidget(), &main);
            QCOMPARE(list->grid()->GetText(1, 1), QStringLiteral("A1"));
            list->button(Exit)->trigger();
        });
        main.itemClicked(2, 2);
        QVERIFY(shown);
    }

    void printAndImportEntryPoints()
    {
        TestEnv env;
        addCorp(env.db(), corpData("A1", "甲"));
        FrmCorp list(FrmCorp::Mode::Maintain);
        // With data rows the print goes to the partner list's print source.
        appState().printSource = 0;
        bool previewed = false;
        onModal<FrmPrintPreview>([&](FrmPrintPreview *w) {
            previewed = w->objectName() == QStringLiteral("FrmCorpPrintPreview");
            w->close();
        });
        list.button(Print)->trigger();
        QVERIFY(previewed);
        QCOMPARE(appState().printSource, 5);
        QVERIFY(env.prompts().messages().isEmpty());
        // The import button opens the partner import; the list reloads when it closes.
        addCorp(env.db(), corpData("B1", "乙"));
        bool shown = false;
        onModal<ImportWindow>([&](ImportWindow *w) {
            shown = true;
            QCOMPARE(w->objectName(), QStringLiteral("FrmImportCorp"));
            w->close();
        });
        list.button(Import)->trigger();
        QVERIFY(shown);
        QCOMPARE(column(list, 1), (QStringList{"A1", "B1"}));
    }

    void failedDeleteKeepsPartnerAndOpeningDocument()
    {
        // The partner's delete fails after its opening-balance document went: both stay.
        TestEnv env;
        addCorp(env.db(), corpData("A1", "甲", m("100")));
        env.db().exec("CREATE TRIGGER test_refuse BEFORE DELETE ON Qrx_YsyfCorp BEGIN SELECT RAISE(ABORT, '数据库被锁定'); END");
        FrmCorp list(FrmCorp::Mode::Maintain);
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("删除记录成功!")));
        QCOMPARE(env.count("Qrx_YsyfCorp"), 1);
        QCOMPARE(env.count("Qrx_YsyfPay", "FCorpId='A1' AND FQc=1"), 1);
        QCOMPARE(column(list, 1), QStringList{"A1"});
        QCOMPARE(invariantBroken(env.db()), QString());
    }

    void exportAndGuide()
    {
        TestEnv env;
        addCorp(env.db(), corpData("A1", "甲", m("-1234.5")));
        FrmCorp list(FrmCorp::Mode::Maintain);
        const QString file = env.root() + QStringLiteral("/往来单位.xls");
        env.prompts().file(file);
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::None);
        QString error;
        const auto sheet = xls::readFirstSheet(file, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->name, QStringLiteral("Sheet 1"));
        QCOMPARE(sheet->rows.value(1).value(0).text, QStringLiteral("A1"));
        QCOMPARE(sheet->rows.value(1).value(5).number, -1234.5);

        env.prompts().clear();
        list.button(Export)->trigger(); // the save dialog is cancelled
        QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("保存失败！\n")));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));

        list.button(Guide)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        const QStringList lines = env.prompts().lastMessage().split(u'\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[2].startsWith(QStringLiteral("　　第三、在添加往来单位时可对每个往来单位设置期初金额")));
    }
};
QRX_TEST_CLASS(CorpListTest)

#include "test_corp.moc"
