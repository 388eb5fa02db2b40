// The document save service: numbering, line amounts, credit limit, line checks,
// duplicate numbers, edits and the all-or-nothing write.
#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "business/services/DocumentService.h"
#include "core/BookRules.h"
#include "core/Numbering.h"
#include "../test_ledger_fixture.h"

#include <QTest>

// Qt Test carries row values in QVariant, so the line vector and the kind used as column types
// further down have to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(DocumentLine)
Q_DECLARE_METATYPE(DocKind)

namespace {

// Builds a line from texts, as typed. An empty code also empties the name, type, origin and unit
// texts, so four empty arguments make a wholly blank row and a lone quantity makes a row without
// goods. The amount is taken as given and not worked out from quantity and price, which lets a
// test pass a missing or unreadable one.
DocumentLine line(const QString &code, const QString &qty, const QString &price, const QString &amount,
                  const QString &name = QStringLiteral("螺丝"))
{
    LineTexts l;
    l.goodsCode = code;
    l.goodsName = code.isEmpty() ? QString() : name;
    l.goodsType = code.isEmpty() ? QString() : QStringLiteral("五金");
    l.goodsAdd = code.isEmpty() ? QString() : QStringLiteral("上海");
    l.goodsUnit = code.isEmpty() ? QString() : QStringLiteral("个");
    l.quantity = qty;
    l.price = price;
    l.amount = amount;
    return DocumentLine::read(l);
}

// A new draft that passes the checks as long as its number and lines do. The partner is fixed to
// C01 with the name 甲公司, so a test has to add that partner first or change both fields; otherwise
// the save stops with PartnerMissing or PartnerMismatch.
DocumentDraft draft(DocKind kind, const QString &number, const QVector<DocumentLine> &lines)
{
    DocumentDraft d;
    d.kind = kind;
    d.isNew = true;
    d.number = number;
    d.payDate = QDate(2024, 3, 5);
    d.returnDate = QDate(2024, 4, 4);
    d.corpCode = QStringLiteral("C01");
    d.corpName = QStringLiteral("甲公司");
    d.employeeCode = QStringLiteral("E1");
    d.employeeName = QStringLiteral("张三");
    // The blanks are deliberate input: newDocumentWithLines expects the remark to be stored
    // without them.
    d.remark = QStringLiteral(" 首批 ");
    d.withLines = true;
    d.lines = lines;
    return d;
}

// The same draft without lines. The total then comes from the typed amount, which is read from
// text here so that unreadable input reaches the save and is refused there.
DocumentDraft amountDraft(DocKind kind, const QString &number, const QString &amount)
{
    DocumentDraft d = draft(kind, number, {});
    d.withLines = false;
    d.amount = AmountEntry::read(amount);
    return d;
}

// Both counts run over the whole table and not over one document, so a zero after a refused save
// shows that no row was left under another number either.
int documents(TestEnv &env) { return env.count("Qrx_YsyfPay"); }
int lines(TestEnv &env) { return env.count("Qrx_YsyfPayItem"); }

} // namespace

// A proposed number is the highest stored text with the prefix, its digits plus one, padded to
// eight places. The tests store documents first and then ask for the next number.
class NumberingTest : public QObject {
    Q_OBJECT
private slots:
    void proposal_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none stored") << QStringList{} << "YS" << "YS00000001";
        // Prefixes keep separate sequences: a stored YF number does not move the YS one.
        QTest::newRow("only payables stored") << QStringList{"YF00000007"} << "YS" << "YS00000001";
        QTest::newRow("payable sequence") << QStringList{"YS00000041", "YF00000007"} << "YF" << "YF00000008";
        QTest::newRow("next") << QStringList{"YS00000040", "YS00000041"} << "YS" << "YS00000042";
        // Eight digits are the least width, not a limit. 99999999 + 1 needs nine digits and the
        // number simply grows.
        QTest::newRow("eight nines") << QStringList{"YS99999999"} << "YS" << "YS100000000";
        // Numbers are compared as text: after YS, "1" sorts above "0", so YS123 beats YS00000099.
        // Then 123 + 1 is padded to 00000124.
        QTest::newRow("typed short number is the text maximum") << QStringList{"YS00000099", "YS123"} << "YS"
                                                                << "YS00000124";
        // YSABC is the highest text because letters sort after digits. Its tail counts as 0, so
        // the proposal is 1 even though YS00000001 is stored. A proposal is therefore no promise
        // that the number is free; the duplicate check in the save decides that.
        QTest::newRow("letters read as 0") << QStringList{"YS00000001", "YSABC"} << "YS" << "YS00000001";
        QTest::newRow("opening-balance documents count") << QStringList{"YS00000003"} << "YS" << "YS00000004";
    }
    void proposal()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        // The kind follows from the prefix: YF numbers are stored as 进货, the others as 出货.
        for (const QString &n : stored)
            fx::addDoc({.number = n, .type = n.startsWith("YF") ? QStringLiteral("进货") : QStringLiteral("出货")});
        QCOMPARE(nextNumber(env.db(), prefix), expected);
        QCOMPARE(documents(env), int(stored.size())); // nothing reserved
    }
    // JZ numbers are drawn from the settlements. A document numbered 5 leaves the first JZ
    // proposal at 1, and a stored settlement 9 moves it to 10.
    void settlementsHaveTheirOwnSequence()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        fx::addDoc({.number = "YS00000005"});
        QCOMPARE(nextNumber(env.db(), "JZ"), QStringLiteral("JZ00000001"));
        fx::addSettlement("JZ00000009", "C01", "2024-03-06", "0", "10");
        QCOMPARE(nextNumber(env.db(), "JZ"), QStringLiteral("JZ00000010"));
    }
};
QRX_TEST_CLASS(NumberingTest)

class LineAmountTest : public QObject {
    Q_OBJECT
private slots:
    // lineAmount is lenient, since it has to give a figure for whatever has been typed: it takes
    // the number at the start of the text, ignores what follows and counts text without a number
    // as 0. The product is rounded to cents, halves away from zero. The save is stricter, as
    // lineChecks shows.
    void amount_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount"); // empty: out of range
        QTest::newRow("plain") << "2" << "3.5" << "7.00";
        QTest::newRow("letters count 0") << "abc" << "3" << "0.00";
        // Reading stops at the comma, so this is 1 x 2 and not 1234 x 2.
        QTest::newRow("thousands separator stops the number") << "1,234" << "2" << "2.00";
        QTest::newRow("negative quantity") << "-2" << "3" << "-6.00";
        QTest::newRow("negative price") << "2" << "-3.25" << "-6.50";
        // 1.5 x 0.33 is 0.495, exactly half a cent, and goes up to 0.50. The negative row below
        // goes to -0.50 and not to -0.49.
        QTest::newRow("half rounds up") << "1.5" << "0.33" << "0.50";
        QTest::newRow("half rounds away from zero") << "-1.5" << "0.33" << "-0.50";
        QTest::newRow("below half rounds down") << "0.333" << "1" << "0.33";
        // In doubles 3 x 0.1 is slightly more than 0.3; worked in decimals the product is exact,
        // so no noise can tip a rounding.
        QTest::newRow("exact in decimals") << "3" << "0.1" << "0.30";
        QTest::newRow("unit after the number") << "12.5kg" << "2" << "25.00";
        QTest::newRow("large but fine") << "1000000" << "99999.99" << "99999990000.00";
        // The product is about 10^22, while Money ends a little above 9.2 x 10^16.
        QTest::newRow("out of range") << "99999999999999" << "99999999" << "";
        // In cents this price is 2^64 + 5000. Cut down to 64 bits it would pass for 50.00, so the
        // range has to be checked before narrowing.
        QTest::newRow("price beyond the cents range") << "1" << "184467440737095566.16" << "";
    }
    void amount()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        const std::optional<Money> m = lineAmount(qty, price);
        // A missing result becomes an empty text, which matches the empty column. It cannot be
        // mistaken for a zero amount, because that is formatted as 0.00.
        QCOMPARE(m ? m->format() : QString(), amount);
    }
    // exactMoney is the strict counterpart of lineAmount: the whole text apart from outer blanks
    // must be a number, and it must fit two decimals without rounding. 3.500 passes because its
    // third decimal is zero, while 3.555 would have to change and is refused.
    void exactMoneyRefusesWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("two decimals") << "12.34" << "12.34";
        QTest::newRow("blanks") << " 12.5 " << "12.50";
        QTest::newRow("trailing zeros") << "3.500" << "3.50";
        QTest::newRow("three decimals") << "3.555" << "";
        QTest::newRow("thousands separator") << "1,234" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("negative") << "-7" << "-7.00";
    }
    void exactMoneyRefusesWhatCannotBeStored()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const std::optional<Money> m = exactMoney(text);
        QCOMPARE(m ? m->format() : QString(), stored);
    }
};
QRX_TEST_CLASS(LineAmountTest)

class CreditLimitTest : public QObject {
    Q_OBJECT
private slots:
    // The rule under test is stored total - old amount + new amount <= limit, with a limit of zero
    // or less meaning that there is none. The first row lands exactly on it: 400 - 0 + 600 = 1000
    // passes, and one cent more is refused.
    void check_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("stored"); // the partner's running total
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("oldAmount");
        QTest::addColumn<QString>("message"); // empty: passes
        const int ys = int(DocKind::Receivable), yf = int(DocKind::Payable);
        QTest::newRow("equal to the limit passes") << ys << "1000" << "400" << "600" << "0" << "";
        QTest::newRow("one cent above is refused")
            << ys << "1000" << "400" << "600.01" << "0" << "出货总金额超过该公司的信用额度[1000]，不能再出货！";
        QTest::newRow("no limit") << ys << "0" << "999999" << "1" << "0" << "";
        QTest::newRow("negative limit is none") << ys << "-5" << "0" << "10" << "0" << "";
        // The message shows the limit without padding, 1000.5 and not 1000.50.
        QTest::newRow("limit with cents written plainly")
            << ys << "1000.5" << "0" << "1000.51" << "0" << "出货总金额超过该公司的信用额度[1000.5]，不能再出货！";
        // The stored total already contains the document being edited. 600 - 600 + 600 stays at
        // 600; without taking the old amount off it would be 1200 and an unchanged document could
        // not be saved again.
        QTest::newRow("edit keeps its amount") << ys << "1000" << "600" << "600" << "600" << "";
        QTest::newRow("edit raises within the limit") << ys << "1000" << "600" << "1000" << "600" << "";
        QTest::newRow("edit raises above the limit")
            << ys << "1000" << "600" << "1000.01" << "600" << "出货总金额超过该公司的信用额度[1000]，不能再出货！";
        // With the payable kind the stored total goes into FCorpYfsum, and the message speaks of
        // 进货 instead of 出货.
        QTest::newRow("payable uses the payable total")
            << yf << "500" << "500" << "0.01" << "0" << "进货总金额超过该公司的信用额度[500]，不能再进货！";
    }
    void check()
    {
        QFETCH(int, kind);
        QFETCH(QString, limit);
        QFETCH(QString, stored);
        QFETCH(QString, amount);
        QFETCH(QString, oldAmount);
        QFETCH(QString, message);
        TestEnv env;
        fx::addCorp("C01", "甲公司", limit.toUtf8().constData());
        // Sets the running total directly, with no documents behind it. The column choice relies
        // on DocKind::Receivable having the value 0; if the enum were renumbered, the total would
        // land in the wrong column.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET %1=?").arg(kind == 0 ? "FCorpYssum" : "FCorpYfsum"),
                      {fx::cents(stored.toUtf8().constData())});
        const CreditResult r = checkCreditLimit(env.db(), DocKind(kind), "C01", *Money::parse(amount),
                                                *Money::parse(oldAmount));
        // Status and text must agree: the check passes exactly when the message is empty.
        QCOMPARE(r.status == CreditStatus::Passed, message.isEmpty());
        QCOMPARE(r.message, message);
    }
    // An unknown partner gets a status of its own and does not pass as a partner without a limit.
    void missingPartner()
    {
        TestEnv env;
        QCOMPARE(checkCreditLimit(env.db(), DocKind::Receivable, "NONE", Money()).status, CreditStatus::PartnerMissing);
    }
    void refusedSaveStoresNothing()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司", "1000");
        fx::addDoc({.number = "YS00000001", .amount = "400"});
        // 400 + 600.01 is one cent over the limit of 1000. The stored total must stay at 40000
        // cents, which is the 400 that came with the document added above.
        SaveResult r = saveDocument(env.db(), draft(DocKind::Receivable, "YS00000002",
                                                    {line("G1", "1", "600.01", "600.01")}));
        QCOMPARE(r.status, SaveStatus::CreditRefused);
        QCOMPARE(documents(env), 1);
        QCOMPARE(lines(env), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 40000);
        // The refused number is still free and is used again here. 400 + 600 meets the limit
        // exactly, giving 100000 cents.
        r = saveDocument(env.db(), draft(DocKind::Receivable, "YS00000002", {line("G1", "2", "300", "600.00")}));
        QVERIFY(r.ok());
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 100000);
    }
    // A new document carries the code and the name of one partner: a name that is not the
    // code's is refused with nothing stored; blanks around the name do not count.
    void partnerNameMustBeTheCodes()
    {
        TestEnv env;
        fx::addCorp("C01", "华东商贸");
        fx::addCorp("C02", "南方材料");
        DocumentDraft d = amountDraft(DocKind::Receivable, "YS00000001", "10");
        d.corpName = QStringLiteral("南方材料");
        const SaveResult r = saveDocument(env.db(), d);
        QCOMPARE(r.status, SaveStatus::PartnerMismatch);
        QCOMPARE(r.message, QStringLiteral("单位名称南方材料与往来单位档案不符，没有保存！请重新选择往来单位。"));
        QCOMPARE(documents(env), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum") + fx::corpValue("C02", "FCorpYssum"), 0);
        d.corpName = QStringLiteral(" 华东商贸 ");
        QVERIFY(saveDocument(env.db(), d).ok());
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 1000);
    }
    // Runs the edit rule from check_data through the real save, where the old amount has to come
    // from the stored document because the draft does not carry it.
    void editCountsTheTotalLessTheOldAmount()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司", "1000");
        QVERIFY(saveDocument(env.db(), draft(DocKind::Receivable, "YS00000001", {line("G1", "1", "600", "600.00")})).ok());
        DocumentDraft edit = draft(DocKind::Receivable, "YS00000001", {line("G1", "1", "600", "600.00")});
        edit.isNew = false;
        QVERIFY(saveDocument(env.db(), edit).ok()); // 600 - 600 + 600 <= 1000
        // 600 - 600 + 1000.01 exceeds the limit by one cent. The refusal must leave both the
        // document and the partner total at 60000 cents.
        edit.lines = {line("G1", "1", "1000.01", "1000.01")};
        const SaveResult r = saveDocument(env.db(), edit);
        QCOMPARE(r.status, SaveStatus::CreditRefused);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 60000);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 60000);
    }
};
QRX_TEST_CLASS(CreditLimitTest)

class DocumentSaveTest : public QObject {
    Q_OBJECT
private slots:
    // Rows are numbered from 1 in the messages. Goods and amount belong together: one without the
    // other makes the row incomplete, and neither makes it empty. Once both are present, quantity,
    // price and amount must be proper numbers.
    void lineChecks_data()
    {
        QTest::addColumn<QVector<DocumentLine>>("rows");
        QTest::addColumn<QString>("message");
        const DocumentLine ok = line("G1", "2", "3.5", "7.00");
        QTest::newRow("row 2 has goods but no amount")
            << QVector<DocumentLine>{ok, line("G2", "1", "1", "")} << "请将第2行信息录入完整再进行保存！";
        QTest::newRow("amount without goods")
            << QVector<DocumentLine>{line("", "1", "1", "1.00")} << "请将第1行信息录入完整再进行保存！";
        // The empty row is refused because a filled one follows; it is not skipped silently.
        QTest::newRow("empty row between lines")
            << QVector<DocumentLine>{ok, ok, line("", "", "", ""), ok} << "第3行信息不能为空！";
        // A quantity alone does not start a line: goods and amount are both missing, so the row is
        // reported as empty and not as incomplete.
        QTest::newRow("row with only a quantity counts as empty")
            << QVector<DocumentLine>{line("", "5", "", "")} << "第1行信息不能为空！";
        // The lenient lineAmount would make 0.00 of this quantity, so the amount agrees with the
        // row. The save still refuses it, since the quantity itself is no number.
        QTest::newRow("quantity abc") << QVector<DocumentLine>{line("G1", "abc", "3", "0.00")}
                                      << "第1行数量或单价输入有误，请检查后重新输入！";
        QTest::newRow("empty price") << QVector<DocumentLine>{ok, line("G1", "2", "", "0.00")}
                                     << "第2行数量或单价输入有误，请检查后重新输入！";
        // The price is stored in cents, and 3.555 cannot be held there without rounding.
        QTest::newRow("price with three decimals") << QVector<DocumentLine>{line("G1", "1", "3.555", "3.56")}
                                                   << "第1行数量或单价输入有误，请检查后重新输入！";
        // Read leniently, the price would be 1 and the amount 1.00 would fit it. The separator is
        // refused so that 1234 is not stored as 1.
        QTest::newRow("price with thousands separator") << QVector<DocumentLine>{line("G1", "1", "1,234", "1.00")}
                                                        << "第1行数量或单价输入有误，请检查后重新输入！";
        // The text fills the amount box, so the row counts as complete and gets the message about
        // the amount instead.
        QTest::newRow("amount that is no number") << QVector<DocumentLine>{line("G1", "1", "3", "abc")}
                                                  << "第1行金额输入有误，请检查后重新输入！";
    }
    void lineChecks()
    {
        QFETCH(QVector<DocumentLine>, rows);
        QFETCH(QString, message);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        // Both kinds share one database and one number. That works because a refusal stores
        // nothing, and the counts after the loop confirm it for the two together.
        for (DocKind kind : {DocKind::Receivable, DocKind::Payable}) {
            const SaveResult r = saveDocument(env.db(), draft(kind, "X00000001", rows));
            QCOMPARE(r.status, SaveStatus::LineRefused);
            QCOMPARE(r.message, message);
        }
        QCOMPARE(documents(env), 0);
        QCOMPARE(lines(env), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 0);
    }
    // Follows one save through the document row, its lines and the partner total. The total is the
    // sum of the line amounts, 7.00 - 0.10 = 6.90, so a negative line lowers it.
    void newDocumentWithLines()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        const SaveResult r = saveDocument(
            env.db(), draft(DocKind::Receivable, " YS00000001 ",
                            {line("G1", "2", "3.5", "7.00"), line("G2", "-1", "0.1", "-0.10", "垫圈")}));
        QVERIFY(r.ok());
        QCOMPARE(r.amount.format(), QStringLiteral("6.90"));
        Rows q = env.db().exec("SELECT FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, FEmployeeId, "
                                    "FEmployeeName, FRemark, FReturnDate, FFinished, FFinishSum, FShowItem, FQc, FJzId "
                                    "FROM Qrx_YsyfPay");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("YS00000001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("出货"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("C01"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("甲公司"));
        // Money columns hold whole cents: 6.90 is stored as 690, and the price 3.5 further down as
        // 350.
        QCOMPARE(q.value(5).toLongLong(), 690);
        QCOMPARE(q.value(6).toLongLong(), 0);
        QCOMPARE(q.value(7).toString(), QStringLiteral("E1"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("首批"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("2024-04-04"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("0"));
        QCOMPARE(q.value(12).toLongLong(), 0);
        QCOMPARE(q.value(13).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(14).toInt(), 0);
        // A new document belongs to no settlement, which is stored as NULL and not as an empty
        // text.
        QVERIFY(q.value(15).isNull());
        // Ordering by FID returns the lines in the order they were inserted, which has to be the
        // order of the draft.
        Rows l = env.db().exec("SELECT FPayId, FGoodsId, FGoodsName, FGoodsCount, FGoodsPrice, FYsSum, FYfSum "
                                    "FROM Qrx_YsyfPayItem ORDER BY FID");
        QVERIFY(l.next());
        QCOMPARE(l.value(1).toString(), QStringLiteral("G1"));
        QCOMPARE(l.value(3).toString(), QStringLiteral("2"));
        QCOMPARE(l.value(4).toLongLong(), 350);
        QCOMPARE(l.value(5).toLongLong(), 700);
        QVERIFY(l.next());
        QCOMPARE(l.value(2).toString(), QStringLiteral("垫圈"));
        QCOMPARE(l.value(5).toLongLong(), -10);
        QVERIFY(!l.next());
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 690);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), 0);
    }
    // The kind chooses the column in three places: the document, its lines and the partner total.
    // The receivable side is checked for 0 in each, so an amount written to both columns would
    // show up.
    void payableUsesThePayableColumns()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        QVERIFY(saveDocument(env.db(), draft(DocKind::Payable, "YF00000001", {line("G1", "3", "2", "6.00")})).ok());
        QCOMPARE(env.value("SELECT FType FROM Qrx_YsyfPay").toString(), QStringLiteral("进货"));
        QCOMPARE(env.value("SELECT FYfSum FROM Qrx_YsyfPay").toLongLong(), 600);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 0);
        QCOMPARE(env.value("SELECT FYfSum FROM Qrx_YsyfPayItem").toLongLong(), 600);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPayItem").toLongLong(), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), 600);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 0);
    }
    // Without lines the typed amount must stand on its own. Letters, an empty box and a third
    // decimal are refused with BadAmount, not read as 0 or rounded. The same number serves
    // throughout because the refused attempts leave it free.
    void amountOnly()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        SaveResult r = saveDocument(env.db(), amountDraft(DocKind::Receivable, "YS00000001", "abc"));
        QCOMPARE(r.status, SaveStatus::BadAmount);
        QCOMPARE(r.message, QStringLiteral("系统不允许输入非金额内容，请重新输入正确的金额！"));
        QCOMPARE(saveDocument(env.db(), amountDraft(DocKind::Receivable, "YS00000001", "")).status, SaveStatus::BadAmount);
        QCOMPARE(saveDocument(env.db(), amountDraft(DocKind::Receivable, "YS00000001", "12.345")).status,
                 SaveStatus::BadAmount);
        QCOMPARE(documents(env), 0);
        r = saveDocument(env.db(), amountDraft(DocKind::Receivable, "YS00000001", " 12.5 "));
        QVERIFY(r.ok());
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 1250);
        // 0 marks a document saved without lines; one saved with lines carries 1, as
        // newDocumentWithLines shows.
        QCOMPARE(env.value("SELECT FShowItem FROM Qrx_YsyfPay").toString(), QStringLiteral("0"));
        QCOMPARE(lines(env), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 1250);

        // Its edit rewrites the row and corrects the total; no line statement runs.
        DocumentDraft edit = amountDraft(DocKind::Receivable, "YS00000001", "20");
        // With isNew off, the save changes the stored document of that number. The partner total
        // goes from 1250 to 2000 cents and not to 3250, because the old amount is taken out again.
        edit.isNew = false;
        edit.employeeName = QStringLiteral("王五");
        QVERIFY(saveDocument(env.db(), edit).ok());
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 2000);
        QCOMPARE(env.value("SELECT FEmployeeName FROM Qrx_YsyfPay").toString(), QStringLiteral("王五"));
        QCOMPARE(env.value("SELECT FShowItem FROM Qrx_YsyfPay").toString(), QStringLiteral("0"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 2000);
    }
    // An amount typed after a full-width or a no-break blank is stored as the number it
    // is, in the document and in its line alike: the lines add up to the document.
    void amountsAfterAWideBlank_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("typed");
        QTest::newRow("line amount after a full-width blank") << true << QStringLiteral("\u300012.50");
        QTest::newRow("line amount after a no-break space") << true << QStringLiteral("\u00a012.50");
        QTest::newRow("amount box after a full-width blank") << false << QStringLiteral("\u300012.50");
    }
    void amountsAfterAWideBlank()
    {
        QFETCH(bool, withLines);
        QFETCH(QString, typed);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        const DocumentDraft d = withLines ? draft(DocKind::Receivable, "YS00000001",
                                                  {line("G1", "1", "3", "3.00"), line("G2", "5", "2.5", typed)})
                                          : amountDraft(DocKind::Receivable, "YS00000001", typed);
        QVERIFY(saveDocument(env.db(), d).ok());
        // With lines the document holds 3.00 + 12.50, so 1550 cents; the amount box alone gives
        // 1250. If the blank made the typed text unreadable in one place only, document and lines
        // would differ.
        const qint64 amount = withLines ? 1550 : 1250;
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), amount);
        if (withLines)
            QCOMPARE(env.value("SELECT sum(FYsSum) FROM Qrx_YsyfPayItem").toLongLong(), amount);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), amount);
        QCOMPARE(books::firstBrokenRule(env.db()), QString());
    }

    // Numbers are compared without outer blanks and without regard to case, so ys00000001 collides
    // with YS00000001. The stored document has lines, and a draft without lines must collide with
    // it as well.
    void duplicateNumbersInBothForms_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("typed");
        QTest::newRow("lines, as stored") << true << "YS00000001";
        QTest::newRow("lines, with blanks") << true << " YS00000001 ";
        QTest::newRow("lines, lower case") << true << "ys00000001";
        QTest::newRow("amount only, as stored") << false << "YS00000001";
        QTest::newRow("amount only, with blanks") << false << "YS00000001  ";
    }
    void duplicateNumbersInBothForms()
    {
        QFETCH(bool, withLines);
        QFETCH(QString, typed);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        QVERIFY(saveDocument(env.db(), draft(DocKind::Receivable, "YS00000001", {line("G1", "1", "5", "5.00")})).ok());
        const DocumentDraft d = withLines ? draft(DocKind::Receivable, typed, {line("G1", "1", "7", "7.00")})
                                          : amountDraft(DocKind::Receivable, typed, "7");
        const SaveResult r = saveDocument(env.db(), d);
        QCOMPARE(r.status, SaveStatus::DuplicateNumber);
        // The message repeats the number as typed, without its blanks but in its own case, and not
        // the stored spelling.
        QCOMPARE(r.message, QStringLiteral("单据号码为%1数据信息已经保存过，请更改单据号码后再进行保存！").arg(typed.trimmed()));
        QCOMPARE(documents(env), 1);
        QCOMPARE(lines(env), 1);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 500);
    }
    // A number made of blanks is empty once trimmed and must be refused before it can be stored.
    void emptyNumberIsRefused()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        const SaveResult r = saveDocument(env.db(), amountDraft(DocKind::Receivable, "   ", "7"));
        QCOMPARE(r.status, SaveStatus::EmptyNumber);
        QCOMPARE(documents(env), 0);
    }
    // A new number that holds a character showing nothing would be a second document
    // looking like the first: refused with the words naming the box.
    void hiddenCharacterInANewNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The visible part equals the stored number, yet the expected status is HiddenInNumber and
        // not DuplicateNumber. In the BOM row the visible part is a free number, so there the
        // character alone causes the refusal.
        QTest::newRow("zero-width space") << QStringLiteral("YS00000001\u200B")
                                          << "单据号码中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal;
        QTest::newRow("BOM") << QStringLiteral("\uFEFFYS00000002") << "单据号码中有不可见字符（U+FEFF）" + kInvisibleInCodeRefusal;
    }
    void hiddenCharacterInANewNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        QVERIFY(saveDocument(env.db(), amountDraft(DocKind::Receivable, "YS00000001", "5")).ok());
        const SaveResult r = saveDocument(env.db(), amountDraft(DocKind::Receivable, typed, "7"));
        QCOMPARE(r.status, SaveStatus::HiddenInNumber);
        QCOMPARE(r.message, message);
        QCOMPARE(documents(env), 1);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 500);
    }
    // An edit replaces the whole set of lines: G2 disappears, G3 takes its new quantity, and the
    // total falls from 6.00 to 1.00 + 6.00 - that is, to 7.00 in place of the old sum and not on
    // top of it.
    void editWithFewerLines()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        QVERIFY(saveDocument(env.db(), draft(DocKind::Receivable, "YS00000001",
                                             {line("G1", "1", "1", "1.00"), line("G2", "1", "2", "2.00"),
                                              line("G3", "1", "3", "3.00")}))
                    .ok());
        DocumentDraft edit = draft(DocKind::Receivable, "YS00000001",
                                   {line("G1", "1", "1", "1.00"), line("G3", "2", "3", "6.00")});
        edit.isNew = false;
        edit.payDate = QDate(2024, 3, 7);
        edit.remark = QStringLiteral("改");
        QVERIFY(saveDocument(env.db(), edit).ok());
        QCOMPARE(lines(env), 2);
        // The inner query sorts before group_concat joins the codes, so the text shows the stored
        // order of the lines.
        QCOMPARE(env.value("SELECT group_concat(FGoodsId, ',') FROM (SELECT FGoodsId FROM Qrx_YsyfPayItem ORDER BY FID)")
                     .toString(),
                 QStringLiteral("G1,G3"));
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 700);
        QCOMPARE(env.value("SELECT FPayDate FROM Qrx_YsyfPay").toString(), QStringLiteral("2024-03-07"));
        QCOMPARE(env.value("SELECT FRemark FROM Qrx_YsyfPay").toString(), QStringLiteral("改"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 700);
        QVERIFY(fx::totalsConsistent());
    }
    // A document that is partly settled must keep its amount, because the settlement refers to it.
    void editOfSettledOrMissingDocumentIsRefused()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        fx::addDoc({.number = "YS00000001", .amount = "100", .finishSum = "40", .jzId = "JZ00000001"});
        DocumentDraft edit = amountDraft(DocKind::Receivable, "YS00000001", "5");
        edit.isNew = false;
        QCOMPARE(saveDocument(env.db(), edit).status, SaveStatus::NotEditable);
        // An unknown number gets the same status. An edit must not turn into an insert when its
        // document is missing.
        edit.number = QStringLiteral("YS00000009");
        QCOMPARE(saveDocument(env.db(), edit).status, SaveStatus::NotEditable);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 10000);
        QVERIFY(fx::totalsConsistent());
    }
    // No partner is added here, so the save has no total to update and must stop without leaving a
    // document or a line.
    void missingPartnerStoresNothing()
    {
        TestEnv env;
        const SaveResult r = saveDocument(env.db(), draft(DocKind::Receivable, "YS00000001", {line("G1", "1", "5", "5.00")}));
        QCOMPARE(r.status, SaveStatus::PartnerMissing);
        QCOMPARE(documents(env), 0);
        QCOMPARE(lines(env), 0);
    }
    // Breaks the save at different depths with triggers and expects the state from before.
    // Document, lines and partner total have to be written in one transaction; otherwise a late
    // failure would leave the earlier writes behind.
    void failureHalfWayLeavesNothingBehind()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        // The second line's insert fails.
        env.db().exec("CREATE TEMP TRIGGER boom BEFORE INSERT ON Qrx_YsyfPayItem WHEN NEW.FGoodsName='坏' "
                      "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        // Only the line named 坏 sets off the trigger, so the first line goes in and has to be
        // rolled back with the document row.
        SaveResult r = saveDocument(env.db(), draft(DocKind::Receivable, "YS00000001",
                                                     {line("G1", "1", "5", "5.00"), line("G2", "1", "6", "6.00", "坏")}));
        QCOMPARE(r.status, SaveStatus::Failed);
        QVERIFY2(r.message.startsWith(QStringLiteral("数据库操作没有完成")), qPrintable(r.message));
        QCOMPARE(documents(env), 0);
        QCOMPARE(lines(env), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 0);
        // The failed save must also close its transaction, or the following saves would begin
        // inside it.
        QVERIFY(!env.db().inTransaction());

        // An edit failing on its lines keeps the old row, lines and total.
        QVERIFY(saveDocument(env.db(), draft(DocKind::Receivable, "YS00000001", {line("G1", "1", "5", "5.00")})).ok());
        // The temporary trigger is still in place for this connection, so the same goods name now
        // breaks an edit. Its 9.00 + 6.00 must not show: document, line and partner total stay at
        // 500 cents.
        DocumentDraft edit = draft(DocKind::Receivable, "YS00000001",
                                   {line("G1", "1", "9", "9.00"), line("G2", "1", "6", "6.00", "坏")});
        edit.isNew = false;
        r = saveDocument(env.db(), edit);
        QCOMPARE(r.status, SaveStatus::Failed);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 500);
        QCOMPARE(lines(env), 1);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPayItem").toLongLong(), 500);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 500);

        // The partner-total update failing after the document row was written.
        env.db().exec("CREATE TEMP TRIGGER boom2 BEFORE UPDATE ON Qrx_YsyfCorp BEGIN SELECT RAISE(ABORT, '锁定'); END");
        r = saveDocument(env.db(), amountDraft(DocKind::Receivable, "YS00000002", "8"));
        QCOMPARE(r.status, SaveStatus::Failed);
        // The one document left is YS00000001 from before; YS00000002 has been rolled back
        // although its own row raised no error.
        QCOMPARE(documents(env), 1);
        QVERIFY(fx::totalsConsistent());
    }
    // A running total that a document would carry past the range of money refuses the
    // save with the overflow message and stores nothing, whether the total is near the
    // end of the range or already beyond it (a REAL that SQLite made of an integer sum).
    void totalBeyondTheMoneyRangeStoresNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<DocKind>("kind");
        // A document of 5.00 adds 500 cents to the largest value less 499 and so passes the end of
        // the range by one cent, the smallest possible overflow.
        QTest::newRow("receivable near the end") << QVariant(std::numeric_limits<qint64>::max() - 499) << DocKind::Receivable;
        QTest::newRow("payable near the end") << QVariant(std::numeric_limits<qint64>::max() - 499) << DocKind::Payable;
        // This lies above the 64-bit limit of about 9.22 x 10^18 and comes back as a
        // floating-point value, so the save has to notice it before treating the total as cents.
        QTest::newRow("REAL beyond the range") << QVariant(9.3e18) << DocKind::Receivable;
    }
    void totalBeyondTheMoneyRangeStoresNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(DocKind, kind);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        const QString column = kind == DocKind::Receivable ? "FCorpYssum" : "FCorpYfsum";
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET %1=?").arg(column), {stored});
        // Read back from the database instead of reusing the bound value, so that the later
        // comparison is between two values in their stored form.
        const QVariant before = env.value(QStringLiteral("SELECT %1 FROM Qrx_YsyfCorp").arg(column));
        const QString number = kind == DocKind::Receivable ? "YS00000001" : "YF00000001";
        // Both forms are tried on one database with one number, which works because the first
        // refusal must leave the number free.
        for (const DocumentDraft &d : {draft(kind, number, {line("G1", "1", "5", "5.00")}), amountDraft(kind, number, "5")}) {
            const SaveResult r = saveDocument(env.db(), d);
            QCOMPARE(r.status, SaveStatus::Failed);
            QVERIFY2(r.message.contains(QStringLiteral("金额超出了程序能计算的范围")), qPrintable(r.message));
            QCOMPARE(documents(env), 0);
            QCOMPARE(lines(env), 0);
            QCOMPARE(env.value(QStringLiteral("SELECT %1 FROM Qrx_YsyfCorp").arg(column)), before);
        }
    }
    // Twenty lines of 0.10 must add up to exactly 200 cents, in the document and in the partner
    // total alike.
    void twentyLinesAreAllStored()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        QVector<DocumentLine> rows;
        for (int i = 1; i <= 20; ++i)
            rows << line(QStringLiteral("G%1").arg(i), "1", "0.1", "0.10");
        QVERIFY(saveDocument(env.db(), draft(DocKind::Payable, "YF00000001", rows)).ok());
        QCOMPARE(lines(env), 20);
        QCOMPARE(env.value("SELECT FYfSum FROM Qrx_YsyfPay").toLongLong(), 200);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), 200);
    }
    // Puts an apostrophe into the partner code and name, the document number, the goods code and
    // name, and the remark. Values have to be bound as parameters; pasted into the SQL text, an
    // apostrophe would end the literal early.
    void quotesAreStoredAsTyped()
    {
        TestEnv env;
        fx::addCorp("C'1", "O'Brien 公司");
        DocumentDraft d = draft(DocKind::Receivable, "YS'1", {line("G'1", "1", "5", "5.00", "6' 钢管")});
        d.corpCode = QStringLiteral("C'1");
        d.corpName = QStringLiteral("O'Brien 公司");
        d.remark = QStringLiteral("it's");
        QVERIFY(saveDocument(env.db(), d).ok());
        QCOMPARE(env.value("SELECT FRemark FROM Qrx_YsyfPay WHERE FPayId=?", {"YS'1"}).toString(), QStringLiteral("it's"));
        QCOMPARE(env.value("SELECT FGoodsName FROM Qrx_YsyfPayItem").toString(), QStringLiteral("6' 钢管"));
        // The partner total is found through the code C'1, so the update's condition has to cope
        // with the apostrophe as well as the inserts.
        QCOMPARE(fx::corpValue("C'1", "FCorpYssum"), 500);
    }
};
QRX_TEST_CLASS(DocumentSaveTest)

#include "test_document.moc"
