// The books module on its own: random mixes of every kind of write keep the books
// sound, and so does a process killed at any moment while it writes.
#include "BooksCheck.h"
#include "BooksChaos.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <iterator>

namespace {

// The writer that the kill test starts and kills: random books actions on the account
// set at arguments[0], seeded with arguments[1], until it is killed. It prints "ready"
// once the set is open; it ends with 3 when the books refuse what they should take.
// With arguments[2] "db.commit" and arguments[3] n it stops before its n-th commit,
// every write of that transaction done, and waits there to be killed.
int booksWriter(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return 2;
    try {
        std::unique_ptr<Database> db = Database::openExisting(arguments[0], Database::Kind::AccountSet);
        BooksChaos chaos(*db, arguments[1].toUInt());
        failpoint::Scoped hook(stopAtStep(arguments.value(2), arguments.value(3).toInt()));
        std::puts("ready");
        std::fflush(stdout);
        for (;;)
            chaos.step();
    } catch (const SqlError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 3;
    }
}
const int kWriterRegistered = TestRegistry::addChild("books-writer", booksWriter);

} // namespace

class BooksTest : public QObject {
    Q_OBJECT
private slots:
    void randomActionsKeepTheBooksSound_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 2024") << 2024u;
    }
    void randomActionsKeepTheBooksSound()
    {
        QFETCH(quint32, seed);
        TestEnv env;
        BooksChaos chaos(env.db(), seed);
        chaos.setUp();
        for (int step = 0; step < 300; ++step) {
            QString what;
            try {
                what = chaos.step();
            } catch (const SqlError &e) {
                QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step).arg(e.message())));
            }
            QVERIFY(!env.db().inTransaction());
            const QStringList problems = bookcheck::problems(env.db());
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, problems.join("; "))));
        }
        // The mix really exercised every kind of action.
        QVERIFY(chaos.created > 50);
        QVERIFY(chaos.rewritten > 10);
        QVERIFY(chaos.deleted > 5);
        QVERIFY(chaos.refused > 0);
        QVERIFY(chaos.openings > 0);
        QVERIFY(chaos.settlements > 20);
        QVERIFY(env.count("Qrx_YsyfPay", "FFinished='1'") > 0);
    }

    // A writer process is killed (SIGKILL) again and again on one account set: first
    // stopped before a commit, every write of its transaction done (a hot journal is
    // left behind), then at random moments. After every kill the file is intact and
    // the books agree with themselves.
    void killedWriterLeavesSoundBooks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kill.mdb"));
        Database::createAccountSet(path);
        {
            std::unique_ptr<Database> db = Database::openExisting(path, Database::Kind::AccountSet);
            BooksChaos(*db, 1).setUp();
        }
        QRandomGenerator rng(424242);
        int interrupted = 0;
        qint64 documents = 0;
        const int commits[] = {2, 5, 13, 40};
        const int stopped = int(std::size(commits));
        for (int kill = 0; kill < stopped + 60; ++kill) {
            QStringList arguments{QStringLiteral("--child"), QStringLiteral("books-writer"), path,
                                  QString::number(1000 + kill)};
            if (kill < stopped)
                arguments << QStringLiteral("db.commit") << QString::number(commits[kill]);
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), arguments);
            QVERIFY(writer.waitForStarted(kPatienceMs));
            QByteArray said;
            while (!said.contains(kill < stopped ? "stopped" : "ready")) {
                QVERIFY2(writer.waitForReadyRead(kPatienceMs),
                         qPrintable(QStringLiteral("the writer ended early: %1")
                                        .arg(QString::fromUtf8(writer.readAllStandardError()))));
                said += writer.readAllStandardOutput();
            }
            if (kill >= stopped)
                QThread::msleep(5 + rng.bounded(120));
            QVERIFY2(writer.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the writer stopped by itself: %1")
                                    .arg(QString::fromUtf8(writer.readAllStandardError()))));
            writer.kill();
            QVERIFY(writer.waitForFinished(kPatienceMs));
            const bool journal = QFile::exists(path + QStringLiteral("-journal"));
            if (kill < stopped)
                QVERIFY2(journal, qPrintable(QStringLiteral("no journal after a stop before commit %1").arg(commits[kill])));
            else if (journal)
                ++interrupted;

            std::unique_ptr<Database> db = Database::openExisting(path, Database::Kind::AccountSet);
            QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const QStringList problems = bookcheck::problems(*db);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(problems.join("; "))));
            documents = db->scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfPay")).toLongLong();
        }
        qInfo("%d of 60 kills at random moments landed inside a transaction", interrupted);
        QVERIFY(documents > 0);
    }
};
QRX_TEST_CLASS(BooksTest)

#include "test_books.moc"
