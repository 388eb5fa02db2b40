// A document save on a set that has no room left or that another program holds: the
// failure in Chinese, nothing stored, the partner's balance unchanged, the typed
// document still in the window. A backup and an export to a full disk name the file
// they could not write and the cause.
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmBackUp.h"
#include "business/DocumentEntryWindow.h"
#include "masterdata/FrmEmployee.h"
#include "test_ledger_fixture.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

// A new receivable of 甲公司 (C01) by its handler E1, the partner of addAmountFormPartner().
DocumentEntryWindow::Params newReceivable()
{
    DocumentEntryWindow::Params p;
    p.kind = DocKind::Receivable;
    p.mode = DocumentEntryWindow::Mode::New;
    p.corpCode = QStringLiteral("C01");
    p.corpName = QStringLiteral("甲公司");
    p.defaultEmployeeCode = QStringLiteral("E1");
    return p;
}

// Every line of a message is Chinese, or SQLite's or the system's own words in
// brackets on a line of their own.
bool chineseLines(const QString &message)
{
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString &line : message.split(u'\n')) {
        if (!line.contains(chinese) && !(line.startsWith(u'（') && line.endsWith(u'）')))
            return false;
    }
    return true;
}

// A backup and an export onto a disk full to the last byte: a small tmpfs of this
// child's own (in a mount namespace of its own) at the folder arguments[0]; the books
// lie elsewhere. Prints what each says, line breaks as "|", then the files left on
// the disk.
int fullDiskWritesChild(const QStringList &arguments)
{
    const QString disk = arguments.value(0);
    const QByteArray mountPoint = QFile::encodeName(disk);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0) {
        std::printf("no tmpfs: %s\n", std::strerror(errno));
        return 5;
    }
    {
        const int fd = ::open((mountPoint + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
        const std::vector<char> block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    const auto said = [](const QString &message) {
        std::printf("%s\n", qPrintable(QString(message).replace(u'\n', u'|')));
    };
    TestEnv env;
    fx::addEmployee(QStringLiteral("E1"), QStringLiteral("张三"));
    {
        FrmBackUp backup;
        child<QLineEdit>(&backup, "Text1")->setText(QDir::toNativeSeparators(disk + QStringLiteral("/备份.mdb")));
        child<QPushButton>(&backup, "Command1")->click();
        said(env.prompts().lastMessage());
    }
    {
        FrmEmployee list;
        env.prompts().file(disk + QStringLiteral("/员工.xls"));
        list.buttonFor(ListWindow::Action::Export)->trigger();
        said(env.prompts().lastMessage());
    }
    std::printf("%s\n", qPrintable(QDir(disk).entryList(QDir::Files | QDir::Hidden).join(u' ')));
    return 0;
}
const int kFullDiskWrites = TestRegistry::addChild("full-disk-writes", fullDiskWritesChild);

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void documentSaveOnAFullSet()
    {
        TestEnv env;
        fx::addAmountFormPartner();
        const DocumentEntryWindow::Params p = newReceivable();
        // SQLite's page limit stands in for a full disk: the set may not grow by a page.
        const qint64 pages = env.db().scalar("PRAGMA page_count").toLongLong();
        env.db().scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        // New documents until one needs a page more than the set has.
        int saves = 0;
        for (; saves < 500; ++saves) {
            env.prompts().clear();
            DocumentEntryWindow w(p);
            child<QLineEdit>(&w, "TxtSun")->setText("1000");
            w.save();
            if (env.prompts().lastTitle() == QStringLiteral("错误提示")) {
                QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("磁盘空间不足")),
                         qPrintable(env.prompts().lastMessage()));
                QCOMPARE(child<QLineEdit>(&w, "TxtSun")->text(), QStringLiteral("1000"));
                break;
            }
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        }
        QVERIFY(saves > 0 && saves < 500);
        // Every save before it stands whole, the failed one left nothing.
        QCOMPARE(env.count("Qrx_YsyfPay"), saves);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), qlonglong(saves) * 100000);
    }

    // Another program holds the set: writing in it (its write lock refuses our first
    // change) or reading it (its read lock refuses our commit). The save says so in
    // Chinese, stores nothing, and works once the other program lets go.
    void documentSaveOnASetInUse_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("another program writes") << "BEGIN IMMEDIATE";
        QTest::newRow("another program reads") << "BEGIN";
    }
    void documentSaveOnASetInUse()
    {
        QFETCH(QString, other);
        TestEnv env;
        fx::addAmountFormPartner();
        // The program waits 5 seconds for a lock to go; here it does not wait.
        env.db().scalar("PRAGMA busy_timeout = 0");
        const DocumentEntryWindow::Params p = newReceivable();
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "other-program");
            holder.setDatabaseName(env.db().path());
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(other));
            QVERIFY(q.exec("SELECT count(*) FROM Qrx_YsyfPay") && q.next()); // holds its read lock
            q.finish();
            DocumentEntryWindow w(p);
            child<QLineEdit>(&w, "TxtSun")->setText("1000");
            w.save();
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            const QString message = env.prompts().lastMessage();
            QVERIFY2(message.contains(QStringLiteral("正在被其他程序使用")), qPrintable(message));
            QVERIFY2(chineseLines(message), qPrintable(message));
            QCOMPARE(child<QLineEdit>(&w, "TxtSun")->text(), QStringLiteral("1000"));
            QVERIFY(q.exec("ROLLBACK"));
            holder.close();
        }
        QSqlDatabase::removeDatabase("other-program");
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), qlonglong(0));
        env.prompts().clear();
        DocumentEntryWindow again(p);
        child<QLineEdit>(&again, "TxtSun")->setText("1000");
        again.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 1);
    }

    // A backup and an export to a full disk (a USB stick with no room left) name the
    // file they could not write, by its own name, and the cause; nothing is left there.
    void backupAndExportOnAFullDisk()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("U盘"));
        QVERIFY(QDir().mkpath(disk));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("full-disk-writes"), disk});
        QVERIFY(child.waitForFinished(kPatienceMs));
        const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        if (child.exitCode() == 5)
            QSKIP(qPrintable(QStringLiteral("a disk to fill needs a tmpfs of the test's own: ") + out));
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines = out.split(u'\n');
        QCOMPARE(lines.size(), 3);
        const QString backup = lines[0], exported = lines[1];
        QVERIFY2(backup.startsWith(QStringLiteral("备份出错|")), qPrintable(backup));
        QVERIFY2(backup.contains(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(disk + QStringLiteral("/备份.mdb")))),
                 qPrintable(backup));
        QVERIFY2(!backup.contains(QStringLiteral("Qrxdata.mdb")), qPrintable(backup));
        QVERIFY2(exported.startsWith(QStringLiteral("数据导出失败，请重试！|")), qPrintable(exported));
        QVERIFY2(exported.contains(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(disk + QStringLiteral("/员工.xls")))),
                 qPrintable(exported));
        for (const QString &message : {backup, exported}) {
            QVERIFY2(message.contains(QStringLiteral("磁盘空间不足")), qPrintable(message));
            QVERIFY2(!message.contains(QStringLiteral(".tmp")) && !message.contains(QStringLiteral(".gsf")), qPrintable(message));
            QVERIFY2(chineseLines(QString(message).replace(u'|', u'\n')), qPrintable(message));
        }
        QCOMPARE(lines[2], QStringLiteral("filler"));
    }
};
QRX_TEST_CLASS(FullDiskTest)

#include "test_full_disk.moc"
