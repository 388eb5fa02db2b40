// snapshot: opens each window of the program offscreen on a demo account set
// and saves a PNG of it, so windows can be looked at without a display.
//
//   snapshot <output folder> [--data <data folder>] [name ...]
//
// Without --data the demo data folder is a temporary one. Names (file names
// without ".png") limit the run to those windows.
//
// To add a window: add a row to shots() below, with the PNG's file name and a
// function that builds the window and returns it (not shown; the tool shows,
// grabs and deletes it).
#include "Generator.h"
#include "app/AccountSetChooser.h"
#include "app/AppState.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "business/SettlementWindow.h"
#include "chrome/ToolTip.h"
#include "widgets/ScriptedPrompts.h"
#include "widgets/SideBar.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Shot {
    QString file;                         // PNG file name in the output folder
    std::function<QWidget *()> build;     // builds the window (the tool shows it)
};

std::vector<Shot> shots()
{
    return {
        {QStringLiteral("chooser.png"), [] { return new FrmCreatDB; }},
        {QStringLiteral("login.png"), [] { return new frmLogin; }},
        {QStringLiteral("login_tip.png"), [] {
             return new BalloonPopup(QStringLiteral("欢迎使用Qrx应收应付系统！"), BalloonTip::InfoIcon,
                                     QStringLiteral("初始登录名为管理员,密码为空！建议首次使用后设置登录密码！"), true,
                                     nullptr);
         }},
        {QStringLiteral("main.png"), [] { return new FrmMain; }},
        {QStringLiteral("main_basic.png"), [] {
             auto *w = new FrmMain;
             w->sideBar()->setCurrentGroup(2); // 基础资料
             return w;
         }},
        {QStringLiteral("settlement.png"),
         [] {
             // the partner with the most open documents
             QSqlQuery q = dataDb().exec(QStringLiteral(
                 "SELECT c.FCorpCode, c.FCorpName FROM Qrx_YsyfCorp c JOIN Qrx_YsyfPay p ON p.FCorpId = c.FCorpCode "
                 "WHERE p.FFinished = '0' GROUP BY c.FCorpCode ORDER BY count(*) DESC, c.FCorpCode LIMIT 1"));
             const bool any = q.next();
             return new FrmJzDetail(any ? q.value(0).toString() : QString(), any ? q.value(1).toString() : QString());
         }},
    };
}

// The demo account set, opened as after a log-in by the administrator.
void openDemoSet(const QString &root)
{
    if (!QFileInfo::exists(root + QStringLiteral("/SYSDB.mdb"))) {
        gen::Sizes sizes = gen::Sizes::small();
        gen::createDataFolder(root, sizes, 3);
    }
    resetAppState(root);
    AppState &s = appState();
    s.sysDb = Database::openExisting(s.paths.systemDatabase(), Database::Kind::System);
    s.currentDbPath = s.paths.defaultAccountSet();
    s.dataDb = Database::openExisting(s.currentDbPath, Database::Kind::AccountSet);
    s.dataDb->exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FCorpName = ? WHERE FID = 1"),
                   {QStringLiteral("演示贸易有限公司")});
    s.operatorCode = QStringLiteral("001");
    s.operatorName = QStringLiteral("管理员");
    s.operatorRights = QStringLiteral("111111");
    loadSystemSettings();
}

// The window as the screen shows it: parts cut away by its mask are transparent.
QImage picture(QWidget *w)
{
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = w->mask();
    if (!mask.isEmpty()) {
        QImage shaped(img.size(), QImage::Format_ARGB32);
        shaped.fill(Qt::transparent);
        QPainter p(&shaped);
        p.setClipRegion(mask);
        p.drawImage(0, 0, img);
        p.end();
        img = shaped;
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList args = app.arguments().mid(1);
    QString dataRoot;
    const int at = args.indexOf(QStringLiteral("--data"));
    if (at >= 0 && at + 1 < args.size()) {
        dataRoot = args[at + 1];
        args.remove(at, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: snapshot <output folder> [--data <data folder>] [name ...]\n");
        return 2;
    }
    const QString outDir = QDir(args.takeFirst()).absolutePath();
    const QStringList only = args;
    QDir().mkpath(outDir);

    QTemporaryDir temp;
    if (dataRoot.isEmpty())
        dataRoot = temp.path();
    QDir().mkpath(dataRoot);

    ScriptedPrompts prompts; // no message box may wait for an answer
    try {
        openDemoSet(QDir(dataRoot).absolutePath());
    } catch (const SqlError &e) {
        std::fprintf(stderr, "demo account set: %s\n", qPrintable(e.message()));
        resetAppState();
        return 1;
    }

    int failed = 0;
    for (const Shot &shot : shots()) {
        if (!only.isEmpty() && !only.contains(QFileInfo(shot.file).completeBaseName()))
            continue;
        QWidget *w = nullptr;
        try {
            w = shot.build();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(shot.file), e.what());
            ++failed;
            continue;
        }
        w->show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QString path = outDir + u'/' + shot.file;
        if (picture(w).save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            ++failed;
        }
        // Hidden and deleted, not closed: closing the main window would shut the program down.
        w->hide();
        delete w;
        QApplication::processEvents();
    }
    resetAppState(); // closes the connections while Qt is still up
    for (const auto &m : prompts.shown())
        std::fprintf(stderr, "message shown: [%s] %s\n", qPrintable(m.title), qPrintable(m.text));
    return failed == 0 ? 0 : 1;
}
