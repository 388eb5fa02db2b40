// Database maintenance from the side bar: backup, restore and clean-up through frmDB,
// FrmBackUp and FrmFindBackFile.
#include "AppTestUtil.h"
#include "Damage.h"
#include "Generator.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmBackUp.h"
#include "app/FrmFindBackFile.h"
#include "app/FrmMain.h"
#include "app/frmDB.h"
#include "app/services/BackupService.h"
#include "db/FailPoint.h"
#include "core/Books.h"

#include "widgets/DateBox.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QStringList employees(Database &db)
{
    QStringList codes;
    Rows q = db.exec("SELECT FCode FROM Qrx_YsyfEmployee ORDER BY FCode");
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QStringList employeesIn(const QString &path)
{
    return employees(*Database::openExisting(path, Database::Kind::AccountSet));
}

// The backup file Backup/b.mdb holds E1 and the company "甲公司"; the books then get E2
// and "乙公司".
QString prepare(TestEnv &env)
{
    env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')");
    env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = '甲公司'");
    const QString file = backup::prepareBackupFolder() + "/b.mdb";
    backup::backupOpenSet(file);
    env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E2', '李四')");
    env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = '乙公司'");
    loadSystemSettings();
    return file;
}

QString safetyCopy() { return appState().paths.restoreSafetyCopy(QDate::currentDate().toString("yyyyMMdd")); }

// The books are open, sound, hold these employees and take a write.
void checkBooks(const QStringList &expected)
{
    QVERIFY(appState().dataDb && appState().dataDb->isOpen());
    QCOMPARE(employees(dataDb()), expected);
    QCOMPARE(dataDb().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    dataDb().exec("UPDATE Qrx_YsyfSystem SET FCorpWeb = 'x'");
}

QPushButton *button(QWidget *w, const char *name) { return child<QPushButton>(w, name); }

// An open document of 5.00 of partner C1 without lines (a receivable unless told),
// dated as given.
void addDocument(Database &db, const QString &number, const QDate &date, DocKind kind = DocKind::Receivable)
{
    books::Document d;
    d.kind = kind;
    d.number = number;
    d.payDate = date;
    d.returnDate = date;
    d.corpCode = "C1";
    d.withLines = false;
    d.amount = Money::fromCents(500);
    QCOMPARE(books::createDocument(db, d), books::Result::Done);
}

// A real click on the file of that name in the restore chooser's list, once the list shows it.
void clickFile(FrmFindBackFile *f, const QString &name)
{
    QListView *list = f->fileList();
    auto *model = static_cast<QFileSystemModel *>(list->model());
    const QModelIndex index = model->index(QDir(f->currentFolder()).filePath(name));
    QTRY_VERIFY_WITH_TIMEOUT(index.isValid() && list->visualRect(index).isValid() && !list->visualRect(index).isEmpty(), kPatienceMs);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
}

} // namespace

class MaintenanceTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(QApplication::overrideCursor(), nullptr); }

    void backupFromTheSideBar()
    {
        TestEnv env;
        env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')");
        const QString backupFolder = appState().paths.backupFolder();
        QVERIFY(!QFileInfo::exists(backupFolder));
        const QString other = env.root() + "/U盘";
        QDir().mkpath(other);
        FrmMain main;
        main.show();
        QString title, defaultName, folderShown, afterFolder, afterEmpty;
        QDate cleanUpDate;
        onModal<frmDB>([&](frmDB *w) {
            title = w->windowTitle();
            cleanUpDate = w->beginDate()->date();
            onModal<FrmBackUp>([&](FrmBackUp *b) {
                defaultName = child<QLineEdit>(b, "Text1")->text();
                folderShown = b->currentFolder();
                button(b, "Command1")->click();
                // Another folder: the name in the box moves into it.
                b->chooseFolder(other);
                afterFolder = child<QLineEdit>(b, "Text1")->text();
                child<QLineEdit>(b, "Text1")->setText(native(other + "/月末"));
                QTest::keyClick(child<QLineEdit>(b, "Text1"), Qt::Key_Return); // the default button
                // A folder alone, or ".mdb" alone, names no file.
                for (const QString &typed : {QStringLiteral("   "), native(other + "/"), native(other + "/.mdb"),
                                             native(other + "/  .MDB")}) {
                    child<QLineEdit>(b, "Text1")->setText(typed);
                    button(b, "Command1")->click();
                }
                // With a folder alone in the box, choosing a folder gives it today's name.
                child<QLineEdit>(b, "Text1")->setText(native(other + "/"));
                b->chooseFolder(backupFolder);
                afterEmpty = child<QLineEdit>(b, "Text1")->text();
                button(b, "Command2")->click();
            });
            button(w, "cmdSave")->click();
            button(w, "cmdExit")->click();
        });
        main.itemClicked(3, 2);

        QCOMPARE(title, QStringLiteral("数据库维护"));
        QCOMPARE(cleanUpDate, QDate(QDate::currentDate().year(), 1, 1));
        QVERIFY(QFileInfo(backupFolder).isDir());
        QCOMPARE(folderShown, backupFolder);
        const QString todays = backupFolder + QDate::currentDate().toString("/yy-MM-dd") + ".mdb";
        QCOMPARE(defaultName, native(todays));
        QCOMPARE(afterFolder, native(other + QDate::currentDate().toString("/yy-MM-dd") + ".mdb"));
        QCOMPARE(afterEmpty, native(todays));
        QCOMPARE(env.prompts().messages(),
                 (QStringList{"数据备份完成！", "数据备份完成！", "备份文件名不能为空！", "备份文件名不能为空！",
                              "备份文件名不能为空！", "备份文件名不能为空！"}));
        QVERIFY(!QFileInfo::exists(other + "/.mdb"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("提示"));
        QCOMPARE(employeesIn(todays), QStringList{"E1"});
        QCOMPARE(employeesIn(other + "/月末.mdb"), QStringList{"E1"});
        checkBooks({"E1"});
    }

    void failedBackupShowsItsReason()
    {
        TestEnv env;
        FrmBackUp b;
        child<QLineEdit>(&b, "Text1")->setText(env.root() + "/没有的文件夹/x");
        button(&b, "Command1")->click();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        // The backup file is named, and why it could not be written.
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("备份出错\n无法写入文件“%1”：找不到文件或文件夹")
                                                  .arg(native(env.root() + "/没有的文件夹/x.mdb")));
        QVERIFY(button(&b, "Command1")->isEnabled());
        QVERIFY(!QFileInfo::exists(env.root() + "/没有的文件夹"));
    }

    void restoreThroughTheWindows()
    {
        TestEnv env;
        prepare(env);
        QString startFolder, chosen;
        frmDB w;
        onModal<frmDB>([&](frmDB *d) {
            onModal<FrmFindBackFile>([&](FrmFindBackFile *f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("数据恢复"));
                startFolder = f->currentFolder();
                clickFile(f, "b.mdb");
                chosen = child<QLineEdit>(f, "Text1")->text();
                button(f, "Command1")->click();
            });
            button(d, "cmdCover")->click();
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted)); // closed by the restore

        QCOMPARE(startFolder, appState().paths.backupFolder());
        QCOMPARE(chosen, native(appState().paths.backupFolder() + "/b.mdb"));
        QCOMPARE(env.prompts().messages(),
                 QStringList{QStringLiteral("数据恢复完成！\n恢复前的帐套保存在“%1”。").arg(native(safetyCopy()))});
        checkBooks({"E1"});
        QCOMPARE(appState().corpName, QStringLiteral("甲公司")); // the settings row read again
        QCOMPARE(employeesIn(safetyCopy()), (QStringList{"E1", "E2"}));
    }

    // A backup by an earlier build with documents whose goods lines do not add up to
    // their amount (a line amount typed after a full-width blank left out of it) is
    // restored, and one message after the restore's names every such document.
    void restoreListsDocumentsWhoseLinesDoNotAddUp()
    {
        TestEnv env;
        prepare(env);
        const QString file = appState().paths.backupFolder() + "/old.mdb";
        QVERIFY(QFile::copy(sourcePath("tests/app/fixtures/backup-b6228fc.mdb"), file));
        frmDB w;
        w.show();
        onModal<FrmFindBackFile>([&](FrmFindBackFile *f) {
            f->chooseFile("old.mdb");
            button(f, "Command1")->click();
        });
        button(&w, "cmdCover")->click();

        const QStringList messages = env.prompts().messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QStringLiteral("数据恢复完成！\n恢复前的帐套保存在“%1”。").arg(native(safetyCopy())));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QVERIFY2(messages[1].startsWith(QStringLiteral("恢复的帐套中有3张单据的金额与其商品明细的金额之和不符")), qPrintable(messages[1]));
        for (const QString &named : {QStringLiteral("YS00000001（单据金额0.00，商品明细之和12.50）"),
                                     QStringLiteral("YS00000002（单据金额3.00，商品明细之和7.00，已结帐）"),
                                     QStringLiteral("YF00000001（单据金额8.00，商品明细之和14.25，已结帐）")})
            QVERIFY2(messages[1].contains(named), qPrintable(messages[1]));
        QVERIFY(!w.isVisible());
        QCOMPARE(dataDb().scalar("SELECT FYsSum FROM Qrx_YsyfPay WHERE FPayId = 'YS00000001'").toLongLong(), 0);
    }

    // The window's progress bar moves all through a restore, the seconds of the check
    // of the chosen file on large books (10 to 80 of 100) included, and goes with it.
    void progressBarThroughTheCheck()
    {
        TestEnv env;
        gen::fill(env.db(), gen::Sizes::small());
        backup::backupOpenSet(backup::prepareBackupFolder() + "/b.mdb");
        frmDB w;
        w.show();
        auto *bar = child<QProgressBar>(&w, "progressRestore");
        QVERIFY(!bar->isVisible());
        QList<int> shown; // what the bar showed; -1 when it was not on the screen
        connect(bar, &QProgressBar::valueChanged, &w, [&](int value) { shown << (bar->isVisible() ? value : -1); });
        onModal<FrmFindBackFile>([&](FrmFindBackFile *f) {
            f->chooseFile("b.mdb");
            button(f, "Command1")->click();
        });
        button(&w, "cmdCover")->click();

        QCOMPARE(env.prompts().messages().size(), 1);
        QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("数据恢复完成！")));
        QVERIFY(!shown.isEmpty() && std::is_sorted(shown.begin(), shown.end()) && shown.first() == 0);
        QCOMPARE(shown.last(), 100);
        QVERIFY2(std::count_if(shown.begin(), shown.end(), [](int p) { return p > 10 && p < 80; }) >= 20,
                 qPrintable(QString::number(shown.size())));
        QVERIFY(!bar->isVisible());
    }

    // Files that cannot be restored: the books stay as they are and the window open.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("truncated backup") << "truncated";
        QTest::newRow("damaged backup") << "damaged";
        QTest::newRow("the open set's own file") << "own";
        QTest::newRow("books broken inside a record") << "broken";
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        TestEnv env;
        const QString backupFile = prepare(env);
        QString folder = appState().paths.backupFolder();
        QString name = "chosen.mdb";
        if (kind == "text") {
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("这不是帐套\n");
        } else if (kind == "truncated") {
            QVERIFY(QFile::copy(backupFile, folder + "/" + name));
            QVERIFY(QFile(folder + "/" + name).resize(QFileInfo(backupFile).size() / 2));
        } else if (kind == "broken") {
            // A payable of the backup says "进账" where it said "进货": one bit, which
            // SQLite's own check cannot see.
            const QString file = folder + "/" + name;
            QVERIFY(QFile::copy(backupFile, file));
            {
                auto copy = Database::openExisting(file, Database::Kind::AccountSet);
                copy->exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '单位一')");
                addDocument(*copy, "YF00000001", QDate(2025, 2, 11), DocKind::Payable);
                if (QTest::currentTestFailed())
                    return;
            }
            const QByteArray record = QByteArray("YF00000001") + "2025-02-11" + "进货";
            QVERIFY(flipBitsInRecord(file, "Qrx_YsyfPay", record, int(record.size()) - 1, 0x01) > 1);
        } else if (kind == "damaged") {
            // A sound backup of 300 employees, then one page of them damaged on disk.
            QVERIFY(QFile::copy(backupFile, folder + "/" + name));
            {
                auto copy = Database::openExisting(folder + "/" + name, Database::Kind::AccountSet);
                for (int i = 1; i <= 300; ++i)
                    copy->exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FRemark) VALUES (?, '员工', ?)",
                               {QStringLiteral("D%1").arg(i), QStringLiteral("remark-%1").arg(i, 3, 10, QChar('0'))});
            }
            QVERIFY(damagePageHolding(folder + "/" + name, "remark-150") > 1);
        } else {
            folder = env.root() + "/QrxData";
            name = "Qrxdata.mdb";
        }
        frmDB w;
        w.show();
        onModal<FrmFindBackFile>([&](FrmFindBackFile *f) {
            f->chooseFolder(folder);
            f->chooseFile(name);
            button(f, "Command1")->click();
        });
        button(&w, "cmdCover")->click();

        QCOMPARE(env.prompts().messages().size(), 1);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().startsWith(QStringLiteral("恢复出错\n")), qPrintable(env.prompts().lastMessage()));
        // The file chosen is named, never a temporary copy of it.
        QVERIFY2(env.prompts().lastMessage().contains(native(folder + "/" + name)), qPrintable(env.prompts().lastMessage()));
        QVERIFY2(!env.prompts().lastMessage().contains(".tmp"), qPrintable(env.prompts().lastMessage()));
        if (kind == "broken")
            QVERIFY2(env.prompts().lastMessage().endsWith(QStringLiteral(
                         "已损坏，不能用来恢复。\n（帐目检查发现：单据YF00000001的类型“进账”不是“出货”或“进货”）")),
                     qPrintable(env.prompts().lastMessage()));
        QVERIFY(w.isVisible());
        QVERIFY(button(&w, "cmdCover")->isEnabled());
        QVERIFY(!child<QLabel>(&w, "labState")->isVisible());
        QVERIFY(!QFileInfo::exists(safetyCopy()));
        checkBooks({"E1", "E2"});
        QCOMPARE(appState().corpName, QStringLiteral("乙公司"));
    }

    // A restore that fails half-way: while it runs the window takes no input, then the
    // original books are open again, intact.
    void failureHalfWay()
    {
        TestEnv env;
        const QString file = prepare(env);
        frmDB w;
        w.show();
        QStringList during;
        failpoint::Scoped hook([&](const char *p) {
            if (qstrcmp(p, "restore.closed") == 0) {
                for (const char *b : {"cmdSave", "cmdCover", "cmdClear", "cmdExit"})
                    if (!button(&w, b)->isEnabled())
                        during << QString::fromLatin1(b);
                if (child<QLabel>(&w, "labState")->isVisible())
                    during << child<QLabel>(&w, "labState")->text();
                w.reject(); // the close box
                if (w.isVisible())
                    during << QStringLiteral("still open");
            }
            if (qstrcmp(p, "restore.replaced") == 0)
                throw SqlError(QStringLiteral("磁盘读写错误"));
        });
        onModal<FrmFindBackFile>([&](FrmFindBackFile *f) {
            f->chooseFile("b.mdb");
            button(f, "Command1")->click();
        });
        button(&w, "cmdCover")->click();

        QCOMPARE(during, (QStringList{"cmdSave", "cmdCover", "cmdClear", "cmdExit", "正在恢复，请等待。。。",
                                      "still open"}));
        QCOMPARE(env.prompts().messages().size(), 1);
        QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("恢复出错\n磁盘读写错误")));
        QVERIFY(w.isVisible());
        QVERIFY(button(&w, "cmdClear")->isEnabled());
        checkBooks({"E1", "E2"});
        QCOMPARE(employeesIn(file), QStringList{"E1"});
    }

    // "退  出" and "确  定" without a file end silently; after "确  定" the chooser
    // comes back with the choice made before.
    void chooserKeepsItsChoice()
    {
        TestEnv env;
        prepare(env);
        QFile f(appState().paths.backupFolder() + "/坏.mdb");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        frmDB w;
        w.show();
        Database *books = appState().dataDb.get();
        QString shownAgain;
        onModal<FrmFindBackFile>([&](FrmFindBackFile *fd) { button(fd, "Command2")->click(); });
        button(&w, "cmdCover")->click();
        onModal<FrmFindBackFile>([&](FrmFindBackFile *fd) { button(fd, "Command1")->click(); });
        button(&w, "cmdCover")->click();
        QVERIFY(env.prompts().messages().isEmpty());
        onModal<FrmFindBackFile>([&](FrmFindBackFile *fd) {
            fd->chooseFile("坏.mdb");
            button(fd, "Command1")->click();
        });
        button(&w, "cmdCover")->click(); // refused
        onModal<FrmFindBackFile>([&](FrmFindBackFile *fd) {
            shownAgain = child<QLineEdit>(fd, "Text1")->text();
            fd->close();
        });
        button(&w, "cmdCover")->click();
        QCOMPARE(shownAgain, native(appState().paths.backupFolder() + "/坏.mdb"));
        QCOMPARE(env.prompts().messages().size(), 1);
        QCOMPARE(appState().dataDb.get(), books); // never closed
        checkBooks({"E1", "E2"});
    }

    void cleanUpThroughTheWindow()
    {
        TestEnv env;
        Database &db = env.db();
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '单位一')");
        for (const auto &[number, date] : {std::pair{"YS00000001", QDate(2024, 12, 31)}, {"YS00000002", QDate(2025, 1, 1)},
                                           {"YS00000003", QDate(2020, 1, 1)}})
            addDocument(db, QString::fromLatin1(number), date);
        books::settle(db, {"JZ00000001", QDate(2024, 12, 31), "现金", "", "C1", "单位一", "", "", ""},
                      {{"YS00000001", Money::fromCents(500), "现金", ""}, {"YS00000002", Money::fromCents(500), "现金", ""}});
        frmDB w;
        w.show();
        w.beginDate()->setDate(QDate(2025, 1, 1));
        env.prompts().answer(PromptAnswer::No);
        button(&w, "cmdClear")->click();
        QCOMPARE(env.count("Qrx_YsyfPay"), 3);
        const ScriptedPrompts::Shown question = env.prompts().shown().last();
        QCOMPARE(question.title, QStringLiteral("请确认"));
        QCOMPARE(question.text, QStringLiteral("数据清理将删除所有指定日期前的已结帐信息资料，为了数据安全强烈建议请执行此操作之前"
                                               "备份您的数据。确定要进行数据清理吗？\n指定日期：2025-01-01"));
        QCOMPARE(question.icon, PromptIcon::Information);
        QCOMPARE(question.buttons, PromptButtons::YesNo);

        // A failing statement: nothing deleted, no transaction left open.
        db.exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Qrx_YsyfJz BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        env.prompts().answer(PromptAnswer::Yes);
        button(&w, "cmdClear")->click();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("整理错误"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QCOMPARE(env.count("Qrx_YsyfPay"), 3);
        QVERIFY(!db.inTransaction());

        db.exec("DROP TRIGGER refuse");
        env.prompts().answer(PromptAnswer::Yes);
        button(&w, "cmdClear")->click();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据库整理完成！"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(env.value("SELECT group_concat(FPayId, ',') FROM (SELECT FPayId FROM Qrx_YsyfPay ORDER BY FPayId)").toString(),
                 QStringLiteral("YS00000002,YS00000003"));
        QCOMPARE(env.count("Qrx_YsyfJz"), 0);
        QCOMPARE(books::checkRunningTotals(db), QString());
        QVERIFY(w.isVisible());
    }

    // "数据整理" with a half-typed date, the button clicked (the focus leaves the box
    // first): refused with the message, no question, nothing deleted. The date typed
    // whole is named in the question and used.
    void cleanUpRefusesAHalfTypedDate()
    {
        TestEnv env;
        Database &db = env.db();
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '单位一')");
        const std::pair<const char *, QDate> documents[] = {{"YS00000001", QDate(2026, 3, 1)},
                                                            {"YS00000002", QDate(2026, 8, 1)}};
        for (const auto &[number, date] : documents) {
            addDocument(db, QString::fromLatin1(number), date);
            books::settle(db, {QStringLiteral("JZ0000000") + QString::fromLatin1(number).right(1), date, "现金", "",
                               "C1", "单位一", "", "", ""},
                          {{QString::fromLatin1(number), Money::fromCents(500), "现金", ""}});
        }
        frmDB w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        DateBox *date = w.beginDate();
        date->setDate(QDate(2026, 12, 31));
        QPushButton *clear = button(&w, "cmdClear");
        QWidget *focusAtPress = nullptr;
        connect(clear, &QPushButton::pressed, &w, [&] { focusAtPress = QApplication::focusWidget(); });
        const auto typeAndClick = [&](const QString &text) {
            date->setFocus();
            QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date, text);
            env.prompts().clear();
            env.prompts().answer(PromptAnswer::Yes); // would delete, were the question asked
            QTest::mouseClick(clear, Qt::LeftButton);
        };
        typeAndClick(QStringLiteral("2026-6"));
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请输入完整的日期，例如 2026-12-10！")});
        QCOMPARE(env.count("Qrx_YsyfPay"), 2);
        QCOMPARE(env.count("Qrx_YsyfJz"), 2);
        QCOMPARE(focusAtPress, clear); // the click took the focus out of the box first
        QVERIFY(date->hasFocus());
        QCOMPARE(date->findChild<QLineEdit *>()->text(), QStringLiteral("2026-6"));
        QCOMPARE(date->date(), QDate(2026, 12, 31));

        typeAndClick(QStringLiteral("2026-6-30"));
        QCOMPARE(env.prompts().shown().first().text.section(u'\n', 1), QStringLiteral("指定日期：2026-06-30"));
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据库整理完成！"));
        QCOMPARE(env.value("SELECT group_concat(FPayId) FROM Qrx_YsyfPay").toString(), QStringLiteral("YS00000002"));
        QCOMPARE(env.value("SELECT group_concat(FJzId) FROM Qrx_YsyfJz").toString(), QStringLiteral("JZ00000002"));
    }

    // Enter in the clean-up date box finishes the date there and starts nothing: no
    // backup window, no clean-up (whose question would be answered Yes), whether the
    // text is a whole date or not.
    void enterInTheDateBoxOnlyFinishesTheDate()
    {
        TestEnv env;
        Database &db = env.db();
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '单位一')");
        addDocument(db, "YS00000001", QDate(2026, 3, 1));
        books::settle(db, {"JZ00000001", QDate(2026, 3, 1), "现金", "", "C1", "单位一", "", "", ""},
                      {{"YS00000001", Money::fromCents(500), "现金", ""}});
        WindowWatcher watcher({QStringLiteral("FrmBackUp")});
        frmDB w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        DateBox *date = w.beginDate();
        env.prompts().answer(PromptAnswer::Yes);
        struct Case {
            QString typed, shown;
            QDate date;
        };
        const Case cases[] = {{QStringLiteral("2026-6-30"), QStringLiteral("2026-06-30"), QDate(2026, 6, 30)},
                              {QStringLiteral("2026-7"), QStringLiteral("2026-7"), QDate(2026, 6, 30)}};
        for (const Case &c : cases) {
            date->setFocus();
            QTest::keyClicks(date, c.typed);
            QTest::keyClick(date, Qt::Key_Return);
            processPendingEvents();
            QCOMPARE(date->date(), c.date);
            QCOMPARE(date->findChild<QLineEdit *>()->text(), c.shown);
            QVERIFY(date->hasFocus());
        }
        QVERIFY2(!watcher.wasShown(QStringLiteral("FrmBackUp")), qPrintable(watcher.shown().join(u' ')));
        QCOMPARE(env.prompts().messages(), QStringList());
        QCOMPARE(env.count("Qrx_YsyfPay"), 1);
        QCOMPARE(env.count("Qrx_YsyfJz"), 1);
        QVERIFY(w.isVisible());
    }

    // The folder trees of the restore and the backup window open at the folder listed
    // (the restore's file list, the backup's file name) expanded, selected and in view,
    // also once the folders around it have been read (many of them sort before it), and
    // follow when another folder is chosen.
    void folderTreeShowsTheListedFolder_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restore") << true;
        QTest::newRow("backup") << false;
    }
    void folderTreeShowsTheListedFolder()
    {
        QFETCH(bool, restore);
        TestEnv env;
        const QString other = env.root() + "/U盘/z备份";
        for (const QString &parent : {env.root(), env.root() + "/U盘"})
            for (int i = 0; i < 60; ++i)
                QVERIFY(QDir().mkpath(parent + QStringLiteral("/a%1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(QDir().mkpath(other));
        backup::prepareBackupFolder();

        std::unique_ptr<QDialog> w;
        if (restore)
            w = std::make_unique<FrmFindBackFile>();
        else
            w = std::make_unique<FrmBackUp>();
        QTreeView *tree = child<QTreeView>(w.get(), "Dir1");
        auto *dirs = static_cast<QFileSystemModel *>(tree->model());
        QSignalSpy loaded(dirs, &QFileSystemModel::directoryLoaded);
        const auto listedFolder = [&] {
            if (auto *f = qobject_cast<FrmFindBackFile *>(w.get())) {
                auto *files = static_cast<QFileSystemModel *>(f->fileList()->model());
                return files->filePath(f->fileList()->rootIndex());
            }
            return QFileInfo(QDir::fromNativeSeparators(child<QLineEdit>(w.get(), "Text1")->text())).path();
        };
        const auto check = [&](const QString &folder) {
            // Every folder on the way has been read, and what that moved is done.
            QStringList ancestors;
            for (QString p = QFileInfo(folder).path(); ancestors.isEmpty() || ancestors.last() != p;
                 p = QFileInfo(p).path())
                ancestors << p;
            const auto allRead = [&] {
                QStringList read;
                for (const QList<QVariant> &signal : loaded)
                    read << QDir::cleanPath(signal.at(0).toString());
                return std::all_of(ancestors.begin(), ancestors.end(), [&](const QString &a) { return read.contains(a); });
            };
            QTRY_VERIFY_WITH_TIMEOUT(allRead(), kPatienceMs);
            processPendingEvents();

            QCOMPARE(listedFolder(), folder);
            const QModelIndex current = tree->currentIndex();
            QCOMPARE(dirs->filePath(current), folder);
            QVERIFY(tree->selectionModel()->isSelected(current));
            for (QModelIndex p = current.parent(); p.isValid(); p = p.parent())
                QVERIFY2(tree->isExpanded(p), qPrintable(dirs->filePath(p)));
            const QRect shown = tree->visualRect(current);
            QVERIFY2(!shown.isEmpty() && tree->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("%1 at %2,%3 in a view %4 high")
                                    .arg(folder)
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(tree->viewport()->height())));
        };
        w->show();
        check(appState().paths.backupFolder());
        if (QTest::currentTestFailed())
            return;
        if (restore)
            static_cast<FrmFindBackFile *>(w.get())->chooseFolder(other);
        else
            static_cast<FrmBackUp *>(w.get())->chooseFolder(other);
        check(other);
    }
};
QRX_TEST_CLASS(MaintenanceTest)

#include "test_maintenance.moc"
