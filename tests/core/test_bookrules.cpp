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
            << "UPDATE Qrx_YsyfPay SET FYsSum = 9000000000000000000 WHERE FPayId IN ('YS00000002', 'YS00000003')"
            << "往来单位未结清单据的金额之和超出了金额的范围";
        QTest::newRow("settlement lines' sum beyond the range")
            << "UPDATE Qrx_YsyfJzItem SET FJzYfSum = 9000000000000000000 WHERE FJzPayId IN ('YS00000001', 'YF00000002')"
            << "结帐单明细的金额之和超出了金额的范围";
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
                const QString open = db.scalar("SELECT FPayId FROM Qrx_YsyfPay WHERE FFinished = '0' ORDER BY random() LIMIT 1").toString();
                QVERIFY(!open.isEmpty());
                db.exec("UPDATE Qrx_YsyfPay SET FYsSum = FYsSum + 1, FYfSum = FYfSum + 1 WHERE FPayId = ?", {open});
            }
            const QString expected = books::checkRunningTotals(db);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(books::firstBrokenRule(db), expected);
        }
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
