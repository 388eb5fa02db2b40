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
//
// The print preview is shown on the partner list, the goods list and the aging report
// of the demo set (the report as the grid shows it is report_grid.png).
//
// The three vouchers are written as PDF files (voucher_ys.pdf, voucher_yf.pdf,
// voucher_jz.pdf) from demo documents and a demo settlement, and turned into PNG
// files of their first page with pdftoppm when it is installed.
#include "Generator.h"
#include "app/FrmBackUp.h"
#include "app/FrmCreatDB.h"
#include "app/FrmCreatDBInupt.h"
#include "app/FrmFindBackFile.h"
#include "app/FrmSystemInfo.h"
#include "app/frmAbout.h"
#include "app/frmDB.h"
#include "app/services/BackupService.h"
#include "core/AppState.h"
#include "core/Language.h"
#include "app/frmLogin.h"
#include "app/FrmMain.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "business/Voucher.h"
#include "chrome/Caption.h"
#include "chrome/ToolTip.h"
#include "goods/FrmGoods.h"
#include "goods/FrmGoodsInput.h"
#include "goods/FrmGoodsAddress.h"
#include "goods/FrmGoodsType.h"
#include "goods/FrmGoodsUnit.h"
#include "import/FrmImportCorp.h"
#include "import/FrmImportEmployee.h"
#include "import/FrmImportGoods.h"
#include "masterdata/FrmCorpInput.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/FrmEmployee.h"
#include "masterdata/FrmEmployeeInput.h"
#include "masterdata/FrmOperator.h"
#include "masterdata/FrmOperatorInput.h"
#include "printing/FrmPrintPreview.h"
#include "printing/FrmSharePageSetup.h"
#include "printing/FrmSharePrintDlg.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "core/Report.h"
#include "reports/services/AgingReport.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "widgets/ScriptedPrompts.h"
#include "widgets/SideBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

struct Shot {
    QString file;                         // PNG file name in the output folder
    std::function<QWidget *()> build;     // builds the window (the tool shows it)
};

// An open, unsettled document of the kind and entry form in its entry window for editing.
QWidget *storedDocument(const QString &type, bool withLines)
{
    Rows q = dataDb().exec(QStringLiteral("SELECT FPayId, FCorpId, FCorpName FROM Qrx_YsyfPay WHERE FType = ? "
                                               "AND FShowItem = ? AND FFinished = '0' AND coalesce(trim(FJzId), '') = '' "
                                               "AND FQc = 0 ORDER BY FPayId LIMIT 1"),
                                {type, withLines ? QStringLiteral("1") : QStringLiteral("0")});
    DocumentEntryWindow::Params p;
    p.kind = type == QStringLiteral("出货") ? DocKind::Receivable : DocKind::Payable;
    p.mode = DocumentEntryWindow::Mode::Edit;
    if (q.next()) {
        p.number = q.value(0).toString();
        p.corpCode = q.value(1).toString();
        p.corpName = q.value(2).toString();
    }
    return new DocumentEntryWindow(p);
}

// The aging report of the demo set's open documents, all partners, as of today.
std::shared_ptr<ReportTable> demoReport()
{
    return std::make_shared<ReportTable>(aging::agingReport(dataDb(), QString(), QDate::currentDate()));
}

// A grid showing the demo report, in a window of its own.
QWidget *reportWindow(SheetGrid **gridOut = nullptr)
{
    auto *w = new QDialog;
    w->setWindowTitle(QStringLiteral("帐龄分析"));
    w->resize(900, 480);
    auto *grid = new SheetGrid(w);
    grid->setGeometry(0, 0, 900, 480);
    grid->SetReport(demoReport());
    if (gridOut)
        *gridOut = grid;
    return w;
}

// The preview of a grid that belongs to a window the tool never shows; the window
// goes when the preview goes.
QWidget *previewOf(QWidget *owner, SheetGrid *grid, int source)
{
    appState().printSource = source;
    auto *preview = new FrmPrintPreview(grid, source);
    QObject::connect(preview, &QObject::destroyed, owner, &QObject::deleteLater);
    return preview;
}

// Lets the folder lists of the backup and restore windows read the disk.
QWidget *settled(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 400)
        QApplication::processEvents();
    return w;
}

std::vector<Shot> shots()
{
    return {
        {QStringLiteral("chooser.png"), [] { return new FrmCreatDB; }},
        {QStringLiteral("new_set.png"),
         [] {
             auto *w = new FrmCreatDBInupt;
             const QString folder = appState().paths.root();
             w->findChild<QLineEdit *>(QStringLiteral("TxtName"))->setText(QStringLiteral("二〇二五年帐套"));
             w->findChild<QLineEdit *>(QStringLiteral("TxtPath"))->setText(folder + QStringLiteral("/2025.mdb"));
             w->findChild<QGroupBox *>(QStringLiteral("Check1"))->setChecked(true);
             w->findChild<QLineEdit *>(QStringLiteral("TxtExistPath"))->setText(appState().currentDbPath);
             for (const char *box : {"ChkDB0", "ChkDB1", "ChkDB2"})
                 w->findChild<QCheckBox *>(QLatin1String(box))->setChecked(true);
             return w;
         }},
        {QStringLiteral("maintenance.png"), [] { return new frmDB; }},
        {QStringLiteral("backup.png"), [] { return settled(new FrmBackUp); }},
        {QStringLiteral("restore_file.png"),
         [] {
             backup::prepareBackupFolder();
             const QString file = backup::defaultBackupPath();
             if (!QFileInfo::exists(file))
                 backup::backupOpenSet(file);
             auto *w = new FrmFindBackFile;
             settled(w);
             w->chooseFile(QFileInfo(file).fileName());
             return w;
         }},
        {QStringLiteral("settings.png"), [] { return new FrmSystemInfo; }},
        {QStringLiteral("about.png"), [] { return new frmAbout; }},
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
             Rows q = dataDb().exec(QStringLiteral(
                 "SELECT c.FCorpCode, c.FCorpName FROM Qrx_YsyfCorp c JOIN Qrx_YsyfPay p ON p.FCorpId = c.FCorpCode "
                 "WHERE p.FFinished = '0' GROUP BY c.FCorpCode ORDER BY count(*) DESC, c.FCorpCode LIMIT 1"));
             const bool any = q.next();
             return new FrmJzDetail(any ? q.value(0).toString() : QString(), any ? q.value(1).toString() : QString());
         }},
        {QStringLiteral("corp.png"), [] { return new FrmCorp(FrmCorp::Mode::Maintain); }},
        {QStringLiteral("corp_pick.png"), [] { return new FrmCorp(FrmCorp::Mode::Pick); }},
        {QStringLiteral("corp_input.png"),
         [] {
             auto *w = new FrmCorpInput;
             const auto corps = corp::listCorps(dataDb());
             if (corps.isEmpty())
                 w->startAdd();
             else
                 w->startEdit(FrmCorp::rowCells(corps.first()));
             return w;
         }},
        {QStringLiteral("employee.png"), [] { return new FrmEmployee; }},
        {QStringLiteral("employee_input.png"), [] {
             FrmEmployee list;
             return new FrmEmployeeInput(list.grid()->RowTexts(1), false);
         }},
        {QStringLiteral("operator.png"), [] { return new FrmOperator; }},
        {QStringLiteral("operator_input.png"), [] {
             // The administrator editing another operator: every box usable.
             const auto all = operators::listOperators(dataDb());
             if (all.size() < 2)
                 return new FrmOperatorInput({}, true);
             const operators::Operator &o = all[1];
             auto *w = new FrmOperatorInput({o.code, o.name, o.password, o.remark}, false);
             w->setRights(o.rights);
             return w;
         }},
        {QStringLiteral("goods.png"), [] { return new FrmGoods(FrmGoods::Mode::Maintain); }},
        {QStringLiteral("goods_pick.png"), [] { return new FrmGoods(FrmGoods::Mode::Pick); }},
        {QStringLiteral("goods_input.png"), [] {
             FrmGoods list(FrmGoods::Mode::Maintain);
             return new FrmGoodsInput(list.grid()->RowTexts(1), false);
         }},
        {QStringLiteral("goods_type.png"), [] { return new FrmGoodsType; }},
        {QStringLiteral("goods_address.png"), [] { return new FrmGoodsAddress; }},
        {QStringLiteral("goods_unit.png"), [] { return new FrmGoodsUnit; }},
        {QStringLiteral("import_corp.png"), [] { return new FrmImportCorp; }},
        {QStringLiteral("import_employee.png"), [] { return new FrmImportEmployee; }},
        {QStringLiteral("import_goods.png"), [] { return new FrmImportGoods; }},
        {QStringLiteral("ledger.png"),
         [] {
             auto *w = new FrmBusiness;
             Rows q = dataDb().exec(QStringLiteral(
                 "SELECT c.FCorpCode, c.FCorpName FROM Qrx_YsyfCorp c JOIN Qrx_YsyfPay p ON p.FCorpId = c.FCorpCode "
                 "GROUP BY c.FCorpCode ORDER BY count(*) DESC, c.FCorpCode LIMIT 1"));
             if (q.next()) {
                 w->findChild<QDateEdit *>(QStringLiteral("BeginDate"))->setDate(QDate(QDate::currentDate().year() - 1, 1, 1));
                 w->findChild<QCheckBox *>(QStringLiteral("ChkShowPay"))->setChecked(true);
                 w->setPartner(q.value(0).toString(), q.value(1).toString());
             }
             return w;
         }},
        {QStringLiteral("receivable_new.png"),
         [] {
             Rows q = dataDb().exec(QStringLiteral(
                 "SELECT FCorpCode, FCorpName, FCorpEmployeeId FROM Qrx_YsyfCorp ORDER BY FCorpCode LIMIT 1"));
             DocumentEntryWindow::Params p;
             if (q.next()) {
                 p.corpCode = q.value(0).toString();
                 p.corpName = q.value(1).toString();
                 p.defaultEmployeeCode = q.value(2).toString();
             }
             return new DocumentEntryWindow(p);
         }},
        {QStringLiteral("receivable_edit.png"), [] { return storedDocument(QStringLiteral("出货"), true); }},
        {QStringLiteral("payable_amount.png"), [] { return storedDocument(QStringLiteral("进货"), false); }},
        {QStringLiteral("report_grid.png"), [] { return reportWindow(); }},
        {QStringLiteral("stat_nopay.png"), [] { return new FrmStatNoPay; }},
        {QStringLiteral("stat_nopay_summary.png"), [] {
             auto *w = new FrmStatNoPay;
             w->filterFrame()->optNoPay->click();
             w->filterFrame()->summary->click();
             return w;
         }},
        {QStringLiteral("stat_goods.png"), [] { return new FrmStatGoods; }},
        {QStringLiteral("stat_goods_summary.png"), [] {
             auto *w = new FrmStatGoods;
             w->filterFrame()->summary->click();
             return w;
         }},
        {QStringLiteral("aging.png"), [] { return new FrmAnalysis; }},
        {QStringLiteral("alerts.png"), [] { return new FrmAlertYsyf; }},
        {QStringLiteral("preview_corp.png"), [] {
             auto *list = new FrmCorp(FrmCorp::Mode::Maintain);
             return previewOf(list, list->grid(), 5);
         }},
        {QStringLiteral("preview_goods_whole.png"), [] {
             auto *list = new FrmGoods(FrmGoods::Mode::Maintain);
             auto *preview = static_cast<FrmPrintPreview *>(previewOf(list, list->grid(), 7));
             preview->ButtonCellClicked(FrmPrintPreview::Zoom);
             return static_cast<QWidget *>(preview);
         }},
        {QStringLiteral("preview_report.png"), [] {
             SheetGrid *grid = nullptr;
             QWidget *owner = reportWindow(&grid);
             const int zoom = appState().previewZoomIndex;
             appState().previewZoomIndex = 10; // two pages
             QWidget *preview = previewOf(owner, grid, 4);
             appState().previewZoomIndex = zoom;
             return preview;
         }},
        {QStringLiteral("print_dialog.png"), [] { return new FrmSharePrintDlg(nullptr, 1); }},
        {QStringLiteral("page_setup.png"), [] {
             appState().printSource = 5;
             return new FrmSharePageSetup(nullptr, nullptr);
         }},
    };
}

// The document of the given type with the most goods lines, as its entry window shows it.
std::optional<DocumentVoucher> demoDocument(const QString &type)
{
    Database &db = dataDb();
    Rows q = db.exec(QStringLiteral(
        "SELECT p.FPayId, p.FPayDate, p.FCorpName, p.FEmployeeName FROM Qrx_YsyfPay p "
        "JOIN Qrx_YsyfPayItem i ON i.FPayId = p.FPayId WHERE p.FType = ? "
        "GROUP BY p.FPayId ORDER BY count(*) DESC, p.FPayId LIMIT 1"), {type});
    if (!q.next())
        return std::nullopt;
    DocumentVoucher v;
    v.kind = type == QStringLiteral("进货") ? VoucherKind::Payable : VoucherKind::Receivable;
    v.number = q.value(0).toString();
    v.date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    v.corpName = q.value(2).toString();
    v.handlerName = q.value(3).toString();
    Rows items = db.exec(QStringLiteral("SELECT FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit, FGoodsCount, "
                                             "FGoodsPrice, FYsSum + FYfSum, FRemark FROM Qrx_YsyfPayItem "
                                             "WHERE FPayId = ? ORDER BY FID"), {v.number});
    double quantity = 0;
    while (items.next()) {
        const Money amount = moneyOf(items.value(6));
        v.lines.push_back({items.value(0).toString(), items.value(1).toString(), items.value(2).toString(),
                           items.value(3).toString(), items.value(4).toString(),
                           moneyOf(items.value(5)).plain(), amount.format(),
                           items.value(7).toString()});
        v.totalAmount += amount;
        quantity += Decimal::leading(items.value(4).toString()).plain().toDouble();
    }
    v.totalQuantity = Decimal::leading(QString::number(quantity, 'f', 6));
    return v;
}

// The stored settlement with the most lines, as its window listed it before the save.
std::optional<SettlementVoucher> demoSettlement()
{
    Database &db = dataDb();
    Rows q = db.exec(QStringLiteral(
        "SELECT j.FJzId, j.FJzDate, j.FJzCorpName, j.FJzEmployeeName FROM Qrx_YsyfJz j "
        "JOIN Qrx_YsyfJzItem i ON i.FJzId = j.FJzId GROUP BY j.FJzId ORDER BY count(*) DESC, j.FJzId LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    SettlementVoucher v;
    v.number = q.value(0).toString();
    v.date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    v.corpName = q.value(2).toString();
    v.handlerName = q.value(3).toString();
    Rows items = db.exec(QStringLiteral(
        "SELECT i.FJzPayId, p.FPayDate, p.FType, p.FYsSum, p.FYfSum, i.FJzYfSum - i.FJzYsSum "
        "FROM Qrx_YsyfJzItem i LEFT JOIN Qrx_YsyfPay p ON p.FPayId = i.FJzPayId WHERE i.FJzId = ? ORDER BY i.FID"),
        {v.number});
    while (items.next()) {
        const Money amount = moneyOf(items.value(5));
        v.lines.push_back({items.value(0).toString(), items.value(1).toString(), items.value(2).toString(),
                           moneyOf(items.value(3)).format(),
                           moneyOf(items.value(4)).format(), amount.format()});
        v.pendingTotal += amount;
    }
    return v;
}

// Writes one voucher as <name>.pdf and, with pdftoppm, its first page as <name>.png.
bool writeVoucher(const QString &outDir, const QString &name, const std::function<bool(const QString &, QString *)> &write)
{
    const QString pdf = outDir + u'/' + name + QStringLiteral(".pdf");
    QString error;
    if (!write(pdf, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(pdf), qPrintable(error));
        return false;
    }
    std::printf("%s\n", qPrintable(pdf));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        return true;
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-singlefile"),
                       pdf, outDir + u'/' + name});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: pdftoppm failed\n", qPrintable(pdf));
        return false;
    }
    std::printf("%s\n", qPrintable(outDir + u'/' + name + QStringLiteral(".png")));
    return true;
}

int writeVouchers(const QString &outDir, const QStringList &only)
{
    int failed = 0;
    auto wanted = [&](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    for (const auto &[name, type] : {std::pair{"voucher_ys", "出货"}, std::pair{"voucher_yf", "进货"}}) {
        if (!wanted(name))
            continue;
        const std::optional<DocumentVoucher> v = demoDocument(QString::fromUtf8(type));
        if (!v) {
            std::fprintf(stderr, "%s: the demo set has no such document with goods lines\n", name);
            ++failed;
            continue;
        }
        failed += writeVoucher(outDir, QLatin1String(name),
                               [&](const QString &pdf, QString *error) { return documentVoucherToPdf(*v, pdf, error); })
                      ? 0
                      : 1;
    }
    if (wanted("voucher_jz")) {
        const std::optional<SettlementVoucher> v = demoSettlement();
        if (!v) {
            std::fprintf(stderr, "voucher_jz: the demo set has no settlement\n");
            ++failed;
        } else if (!writeVoucher(outDir, QStringLiteral("voucher_jz"), [&](const QString &pdf, QString *error) {
                       return settlementVoucherToPdf(*v, pdf, error);
                   })) {
            ++failed;
        }
    }
    return failed;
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
    showingErrors(loadSystemSettings);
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
    useChineseLanguage(); // the windows as the program shows them
    setSkinEnabled(true);
    theme::installStyle();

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
    failed += writeVouchers(outDir, only);
    resetAppState(); // closes the connections while Qt is still up
    for (const auto &m : prompts.shown())
        std::fprintf(stderr, "message shown: [%s] %s\n", qPrintable(m.title), qPrintable(m.text));
    return failed == 0 ? 0 : 1;
}
