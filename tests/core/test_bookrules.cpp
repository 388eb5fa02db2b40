// The books' own rules over a whole set (what a restore checks after SQLite's check):
// sound books pass, each kind of broken record is named, texts count as SQLite stores them.
#include "BooksChaos.h"
#include "BooksFixture.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "core/BookRules.h"
#include "core/Books.h"
#include "db/Database.h"
#include "db/SqliteRows.h"

#include <QRandomGenerator>
#include <QTest>
#include <limits>

namespace {

// Sound books of every kind: an opening balance, goods lines at the amount cap, a
// return, documents open, partly and fully settled, a settlement of both directions.
void writeBooks(Database &db)
{
    db.exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E01', '张三')");
    db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpQCJE) VALUES ('C1', '甲公司', -30000)");
    QCOMPARE(books::setOpeningBalance(db, {"C1", "甲公司", "E01", "张三", Money::fromCents(-30000), QDate(2025, 1, 2)}),
             books::Result::Done);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Receivable, "YS00000001", 500, QDate(2025, 2, 1))),
             books::Result::Done);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Receivable, "YS00000002", -700, QDate(2025, 2, 2))),
             books::Result::Done);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Payable, "YF00000002", 400, QDate(2025, 2, 3))),
             books::Result::Done);
    books::Document lines = amountDocument(DocKind::Receivable, "YS00000003", 0, QDate(2025, 2, 4));
    lines.withLines = true;
    const Money cap = Money::fromCents(1'000'000'000'000'000);
    lines.lines = {{"SP1", "货一", "", "", "个", "1", cap, cap, ""}, {"SP2", "货二", "", "", "个", "-1", cap, -cap, ""}};
    QCOMPARE(books::createDocument(db, lines), books::Result::Done);
    books::settle(db, {"JZ00000001", QDate(2025, 3, 1), "现金", "", "C1", "甲公司", "E01", "张三", ""},
                  {{"YS00000001", Money::fromCents(500), "现金", ""},
                   {"YS00000002", Money::fromCents(-300), "现金", ""},
                   {"YF00000001", Money::fromCents(-10000), "现金", ""},
                   {"YF00000002", Money::fromCents(-400), "现金", ""}});
}

} // namespace

class BookRulesTest : public QObject {
    Q_OBJECT
private slots:
    void soundBooksPass()
    {
        TestEnv env;
        writeBooks(env.db());
        QCOMPARE(books::checkRunningTotals(env.db()), QString());
        QList<qint64> done;
        qint64 total = 0;
        QCOMPARE(books::firstBrokenRule(env.db(), [&](qint64 d, qint64 t) {
                     done << d;
                     total = t;
                 }),
                 QString());
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        QCOMPARE(done.first(), 0);
        QCOMPARE(done.last(), total);
    }

    // One record changed behind the books' back: the first broken rule names it.
    void brokenRecordsNamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown document kind") << "UPDATE Qrx_YsyfPay SET FType = '进账' WHERE FPayId = 'YF00000002'"
                                               << "单据YF00000002的类型“进账”不是“出货”或“进货”";
        QTest::newRow("no document kind") << "UPDATE Qrx_YsyfPay SET FType = NULL WHERE FPayId = 'YS00000003'"
                                          << "单据YS00000003的类型“（空）”";
        QTest::newRow("settlement line kind") << "UPDATE Qrx_YsyfJzItem SET FJzType = '出库' WHERE FJzPayId = 'YS00000001'"
                                              << "结帐单JZ00000001的明细中单据的类型“出库”";
        QTest::newRow("settled flag") << "UPDATE Qrx_YsyfPay SET FFinished = '9' WHERE FPayId = 'YS00000001'"
                                      << "单据YS00000001的结帐标志是“9”，只能是“0”（未结清）或“1”（已结清）";
        QTest::newRow("settled with a balance") << "UPDATE Qrx_YsyfPay SET FYsSum = 501 WHERE FPayId = 'YS00000001'"
                                                << "单据YS00000001标为已结清，却还有未结金额0.01";
        QTest::newRow("amount not in cents") << "UPDATE Qrx_YsyfPay SET FFinishSum = 12.5 WHERE FPayId = 'YS00000002'"
                                             << "单据YS00000002中有金额不是以分计的整数";
        QTest::newRow("amount as text") << "UPDATE Qrx_YsyfCorp SET FCorpXYED = 'abc'"
                                        << "往来单位C1中有金额不是以分计的整数";
        QTest::newRow("goods line beyond the cap")
            << "UPDATE Qrx_YsyfPayItem SET FGoodsPrice = 1000000000000001 WHERE FGoodsId = 'SP1'"
            << "单据YS00000003的商品明细中有单价或金额超出了±10,000,000,000,000.00";
        QTest::newRow("settlement amount a cent off") << "UPDATE Qrx_YsyfJz SET FJzYsSum = FJzYsSum + 1"
                                                      << "结帐单JZ00000001的收付金额-102.01与其明细之和-102.00不符";
        QTest::newRow("settlement line amount a cent off")
            << "UPDATE Qrx_YsyfJzItem SET FJzYfSum = FJzYfSum + 1 WHERE FJzPayId = 'YS00000001'"
            << "结帐单JZ00000001的收付金额-102.00与其明细之和-101.99不符";
        QTest::newRow("running total a cent off") << "UPDATE Qrx_YsyfCorp SET FCorpYfsum = FCorpYfsum + 1"
                                                  << "往来单位C1的余额不符";
        QTest::newRow("open amount a cent off") << "UPDATE Qrx_YsyfPay SET FYsSum = -699 WHERE FPayId = 'YS00000002'"
                                                << "往来单位C1的余额不符";
        QTest::newRow("open documents' sum beyond the range")
            << "UPDATE Qrx_YsyfPay SET FYsSum = 9223372036854775807 WHERE FPayId = 'YS00000002'"
            << "往来单位C1未结清单据的金额之和超出了金额的范围";
        QTest::newRow("settlement lines' sum beyond the range")
            << "UPDATE Qrx_YsyfJzItem SET FJzYfSum = 9000000000000000000 WHERE FJzPayId IN ('YS00000001', 'YF00000002')"
            << "结帐单JZ00000001的明细金额之和超出了金额的范围";
        // What every save keeps: the amount in the kind's column alone, goods lines that
        // add up to their document's amount in that column, and no document but one
        // entered with goods lines has any.
        QTest::newRow("payable's amount in the receivable column")
            << "UPDATE Qrx_YsyfPay SET FYsSum = 1 WHERE FPayId = 'YF00000002'"
            << "单据YF00000002是进货单据，应收金额一栏却存有0.01（只能是0）";
        QTest::newRow("receivable's amount in the payable column")
            << "UPDATE Qrx_YsyfPay SET FYfSum = -250 WHERE FPayId = 'YS00000002'"
            << "单据YS00000002是出货单据，应付金额一栏却存有-2.50（只能是0）";
        QTest::newRow("amount a cent off its goods lines") << "UPDATE Qrx_YsyfPay SET FYsSum = 1 WHERE FPayId = 'YS00000003'"
                                                           << "单据YS00000003的金额0.01与其商品明细的金额之和0.00不符";
        QTest::newRow("goods line amount in the other column")
            << "UPDATE Qrx_YsyfPayItem SET FYfSum = 5 WHERE FGoodsId = 'SP2'"
            << "单据YS00000003是出货单据，它的商品明细却在应付金额一栏存有0.05";
        QTest::newRow("goods line of another document")
            << "UPDATE Qrx_YsyfPayItem SET FPayId = 'YS00000002' WHERE FGoodsId = 'SP2'"
            << "单据YS00000002不是按商品明细录入的单据，却有1条商品明细";
        QTest::newRow("goods lines of an amount-only document")
            << "UPDATE Qrx_YsyfPay SET FShowItem = '0' WHERE FPayId = 'YS00000003'"
            << "单据YS00000003不是按商品明细录入的单据，却有2条商品明细";
        QTest::newRow("goods-line document without lines")
            << "UPDATE Qrx_YsyfPay SET FShowItem = '1' WHERE FPayId = 'YS00000001'"
            << "单据YS00000001的金额5.00与其商品明细的金额之和0.00不符";
        // Texts that the program forms itself hold no control character.
        QTest::newRow("quantity with a control character")
            << "UPDATE Qrx_YsyfPayItem SET FGoodsCount = '1' || char(19) WHERE FGoodsId = 'SP1'"
            << "单据YS00000003的商品明细的数量中有控制字符U+0013";
        QTest::newRow("date with a control character")
            << "UPDATE Qrx_YsyfPay SET FPayDate = '2025-02-0' || char(17) WHERE FPayId = 'YS00000001'"
            << "单据YS00000001的单据日期中有控制字符U+0011";
        QTest::newRow("entry form flag with a control character")
            << "UPDATE Qrx_YsyfPay SET FShowItem = char(17) WHERE FPayId = 'YS00000002'"
            << "单据YS00000002的录入方式标志中有控制字符U+0011";
        QTest::newRow("settlement mode with a line feed") << "UPDATE Qrx_YsyfJz SET FJzMode = '现金' || char(10)"
                                                          << "结帐单JZ00000001的结算方式中有控制字符换行符";
        QTest::newRow("settlement line's mode with a next-line character")
            << "UPDATE Qrx_YsyfJzItem SET FJzMode = char(133) || '现金' WHERE FJzPayId = 'YS00000002'"
            << "结帐单JZ00000001的明细的结算方式中有控制字符U+0085";
        QTest::newRow("due date with a paragraph separator")
            << "UPDATE Qrx_YsyfPay SET FReturnDate = FReturnDate || char(8233) WHERE FPayId = 'YS00000002'"
            << "单据YS00000002的收付款期限中有控制字符U+2029";
        QTest::newRow("invalid UTF-8") << "UPDATE Qrx_YsyfCorp SET FCorpName = CAST(x'E794' AS TEXT)"
                                       << "往来单位C1中有一段文字不是有效的 UTF-8 编码";
        QTest::newRow("invalid UTF-8 in a key") << "UPDATE Qrx_YsyfEmployee SET FCode = CAST(x'4580' AS TEXT)"
                                                << "公司员工（第1行）中有一段文字不是有效的 UTF-8 编码";
        QTest::newRow("blob for a text") << "UPDATE Qrx_YsyfPay SET FRemark = x'E794B2' WHERE FPayId = 'YF00000002'"
                                         << "单据YF00000002中有一栏应当存文字，存的却不是文字";
        QTest::newRow("settings") << "UPDATE Qrx_YsyfSystem SET FCorpName = CAST(x'FF' AS TEXT)"
                                  << "系统设置（第1行）中有一段文字不是有效的 UTF-8 编码";
    }
    void brokenRecordsNamed()
    {
        QFETCH(QString, change);
        QFETCH(QString, named);
        TestEnv env;
        writeBooks(env.db());
        env.db().exec(change);
        const QString broken = books::firstBrokenRule(env.db());
        QVERIFY2(broken.startsWith(named), qPrintable(broken));
    }

    // Goods lines that add up to another sum than their document's amount. Where the
    // amount is what some of the lines add up to, as earlier builds left out of it a line
    // amount typed after a full-width or no-break blank, the document is listed and the
    // books pass; any other sum is damage.
    void linesThatDoNotAddUp_data()
    {
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("found");
        QTest::newRow("the only line left out") << QList<int>{1250} << 0 << "listed: 0.00 12.50";
        QTest::newRow("one line of two left out") << QList<int>{300, 400} << 300 << "listed: 3.00 7.00";
        QTest::newRow("a return line left out") << QList<int>{1000, -200} << 1000 << "listed: 10.00 8.00";
        QTest::newRow("two lines of three left out") << QList<int>{100, 200, 400} << 200 << "listed: 2.00 7.00";
        QTest::newRow("a cent off") << QList<int>{1250} << 1249 << "damage: 12.49 12.50";
        QTest::newRow("more than all the lines") << QList<int>{300, 400} << 800 << "damage: 8.00 7.00";
        QTest::newRow("no sum of some lines") << QList<int>{100, 200, 400} << 250 << "damage: 2.50 7.00";
    }
    void linesThatDoNotAddUp()
    {
        QFETCH(QList<int>, lines);
        QFETCH(int, amount);
        QFETCH(QString, found);
        TestEnv env;
        writeBooks(env.db());
        books::Document d = amountDocument(DocKind::Receivable, "YS00000009", amount, QDate(2025, 2, 5));
        d.withLines = true;
        for (const int cents : lines)
            d.lines.append({"SP1", "货一", "", "", "个", "1", Money::fromCents(cents), Money::fromCents(cents), ""});
        QCOMPARE(books::createDocument(env.db(), d), books::Result::Done);
        const QStringList sums = found.section(u':', 1).trimmed().split(u' ');
        const books::BookCheck check = books::checkBooks(env.db());
        if (found.startsWith(QLatin1String("listed"))) {
            QCOMPARE(check.broken, QString());
            QCOMPARE(check.unevenDocuments,
                     QStringList{QStringLiteral("YS00000009（单据金额%1，商品明细之和%2）").arg(sums[0], sums[1])});
        } else {
            QCOMPARE(check.broken, QStringLiteral("单据YS00000009的金额%1与其商品明细的金额之和%2不符").arg(sums[0], sums[1]));
            QCOMPARE(check.unevenDocuments, QStringList());
        }
    }

    // Random books, sound and then with one partner's totals or one open document off:
    // the check finds what checkRunningTotals finds, in its words.
    void runningTotalsAsBooksKeepThem()
    {
        for (quint32 seed = 1; seed <= 12; ++seed) {
            TestEnv env;
            Database &db = env.db();
            BooksChaos chaos(db, seed);
            chaos.setUp();
            for (int i = 0; i < 120; ++i)
                chaos.step();
            QCOMPARE(books::checkRunningTotals(db), QString());
            QCOMPARE(books::firstBrokenRule(db), QString());
            QRandomGenerator rng(seed);
            if (seed % 2) {
                db.exec("UPDATE Qrx_YsyfCorp SET FCorpYfsum = FCorpYfsum + ? WHERE FCorpCode = ?",
                        {qint64(rng.bounded(1, 1000)), QStringLiteral("C0%1").arg(rng.bounded(1, 5))});
            } else {
                // An open document entered as an amount alone, its amount a cent off.
                const QString open = db.scalar("SELECT FPayId FROM Qrx_YsyfPay WHERE FFinished = '0' "
                                               "AND coalesce(FShowItem, '') <> '1' ORDER BY random() LIMIT 1").toString();
                QVERIFY(!open.isEmpty());
                db.exec("UPDATE Qrx_YsyfPay SET FYsSum = FYsSum + (FType = '出货'), FYfSum = FYfSum + (FType = '进货') "
                        "WHERE FPayId = ?", {open});
            }
            const QString expected = books::checkRunningTotals(db);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(books::firstBrokenRule(db), expected);
        }
    }

    // A partner's open documents owe the largest amount there is, and in the order of the
    // rows they add up past the range on the way: sound, as the books wrote them. A total
    // a cent off is named as such; only a total beyond the range is refused as beyond it.
    void sumsAtTheTopOfTheMoneyRange()
    {
        TestEnv env;
        Database &db = env.db();
        writeBooksAtTheTopOfTheRange(db);
        QCOMPARE(env.value("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode = 'C1'").toLongLong(),
                 std::numeric_limits<qint64>::max());
        QCOMPARE(books::checkRunningTotals(db), QString());
        QCOMPARE(books::firstBrokenRule(db), QString());
        db.exec("UPDATE Qrx_YsyfCorp SET FCorpYssum = FCorpYssum - 1");
        QCOMPARE(books::firstBrokenRule(db),
                 QStringLiteral("往来单位C1的余额不符：应收92233720368547758.06/92233720368547758.07，应付0.00/0.00"));
        db.exec("UPDATE Qrx_YsyfPay SET FYsSum = FYsSum + 2 WHERE FPayId = 'YS00009225'");
        QCOMPARE(books::firstBrokenRule(db), QStringLiteral("往来单位C1未结清单据的金额之和超出了金额的范围"));
    }

    // Texts as SQLite stores them: UTF-8, and a lone UTF-16 surrogate as its three bytes.
    void storedText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII with NUL") << QByteArray("abc\0def", 7) << true;
        QTest::newRow("Chinese") << QByteArray("进货单位甲") << true;
        QTest::newRow("beyond the basic plane") << QByteArray("\xF0\xA0\xAE\xB7") << true;
        QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("lone surrogate") << QByteArray("ab\xED\xA0\xBD") << true;
        QTest::newRow("进账 from 进货 by one bit") << QByteArray("\xE8\xBF\x9B\xE8\xB4\xA6") << true;
        QTest::newRow("continuation byte alone") << QByteArray("a\x80z") << false;
        QTest::newRow("lead byte's bit flipped") << QByteArray("\xA7\x94\xB2") << false;
        QTest::newRow("cut short") << QByteArray("\xE7\x94") << false;
        QTest::newRow("cut short before ASCII") << QByteArray("\xE7\x94zzzzzzzzz") << false;
        QTest::newRow("overlong NUL") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("no UTF-8 byte") << QByteArray("\xFF") << false;
        QTest::newRow("after eight ASCII bytes") << QByteArray("abcdefgh\xBF") << false;
    }
    void storedText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(isStoredUtf8(bytes.constData(), bytes.size()), valid);
    }

    // What the program hands to SQLite passes, a name with a lone surrogate (a pasted
    // half of a pair) and a character beyond the basic plane included.
    void textsTheProgramWritesPass()
    {
        TestEnv env;
        writeBooks(env.db());
        const QString odd = QStringLiteral("𠮷") + QChar(0xD83D) + QStringLiteral("备注") + QChar(0xDC00);
        env.db().exec("UPDATE Qrx_YsyfCorp SET FCorpName = ?, FCorpRemark = ?", {odd, QString(QChar(0xD800))});
        books::renamePartner(env.db(), "C1", odd);
        QCOMPARE(books::firstBrokenRule(env.db()), QString());
    }
};
QRX_TEST_CLASS(BookRulesTest)

#include "test_bookrules.moc"
