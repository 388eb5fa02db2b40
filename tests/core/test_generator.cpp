#include "Generator.h"
#include "core/Books.h"
#include "TestMain.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

// The generator that tools and benchmarks fill account sets with.
class GeneratorTest : public QObject {
    Q_OBJECT
private slots:
    void fillsAConsistentSet()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/g.mdb");
        gen::Sizes sizes;
        sizes.partners = 120;
        sizes.employees = 8;
        sizes.goods = 60;
        sizes.documents = 2000;
        sizes.lastDate = QDate(2024, 6, 30);
        const gen::Counts c = gen::createAccountSet(path, sizes);
        auto db = Database::openExisting(path, Database::Kind::AccountSet);
        const auto count = [&](const char *sql) { return db->scalar(QString::fromUtf8(sql)).toLongLong(); };
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfCorp"), c.partners);
        QCOMPARE(c.partners, 120);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfEmployee"), 8);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfGoods"), 60);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPay"), c.documents);
        QCOMPARE(c.documents, 2000 + c.openingDocuments);
        QVERIFY(c.openingDocuments > 0);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPay WHERE FQc = 1 AND FRemark = '期初录入'"), c.openingDocuments);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPayItem"), c.lines);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfJz"), c.settlements);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfJzItem"), c.settlementLines);
        QVERIFY(c.settlements > 0);
        QCOMPARE(books::checkRunningTotals(*db), QString());

        // Documents with lines total their lines; settled amounts match the settlement lines.
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPay p WHERE FShowItem = '1' AND "
                       "FYsSum + FYfSum <> (SELECT sum(FYsSum + FYfSum) FROM Qrx_YsyfPayItem i WHERE i.FPayId = p.FPayId)"),
                 0);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPay p WHERE FFinishSum <> "
                       "(SELECT COALESCE(sum(FJzYsSum + FJzYfSum), 0) FROM Qrx_YsyfJzItem j WHERE j.FJzPayId = p.FPayId)"),
                 0);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPay WHERE FFinished = '1' AND FFinishSum <> FYsSum + FYfSum"), 0);
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfPay WHERE FPayDate > '2024-06-30'"), 0);
        // Opening balances agree with the opening-balance documents.
        QCOMPARE(count("SELECT count(*) FROM Qrx_YsyfCorp c WHERE FCorpQCJE <> COALESCE((SELECT sum(FYsSum - FYfSum) "
                       "FROM Qrx_YsyfPay p WHERE p.FCorpId = c.FCorpCode AND FQc = 1), 0)"),
                 0);
        // A name with an apostrophe and a percent sign is stored and found as typed.
        const QString quoted = QStringLiteral("老王's 100% 商行3");
        QCOMPARE(db->scalar(QStringLiteral("SELECT FCorpCode FROM Qrx_YsyfCorp WHERE FCorpName = ?"), {quoted}).toString(),
                 QStringLiteral("C00004"));

        // A damaged total is found.
        db->exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum = FCorpYssum + 1 WHERE FCorpCode = 'C00010'"));
        QVERIFY(books::checkRunningTotals(*db).contains(QStringLiteral("C00010")));
    }

    void sameSeedSameBooks()
    {
        QTemporaryDir dir;
        gen::Sizes sizes;
        sizes.documents = 300;
        sizes.lastDate = QDate(2024, 1, 31);
        gen::createAccountSet(dir.path() + QStringLiteral("/a.mdb"), sizes);
        gen::createAccountSet(dir.path() + QStringLiteral("/b.mdb"), sizes);
        auto a = Database::openExisting(dir.path() + QStringLiteral("/a.mdb"), Database::Kind::AccountSet);
        auto b = Database::openExisting(dir.path() + QStringLiteral("/b.mdb"), Database::Kind::AccountSet);
        const QString sql = QStringLiteral("SELECT group_concat(FPayId || FCorpId || FYsSum || FYfSum || FFinishSum, ',') "
                                           "FROM Qrx_YsyfPay");
        QCOMPARE(a->scalar(sql).toString(), b->scalar(sql).toString());
    }
};
QRX_TEST_CLASS(GeneratorTest)

#include "test_generator.moc"
