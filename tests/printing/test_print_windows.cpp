// The print preview, the page setup and the print dialog, driven offscreen.
#include "PrintTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "printing/FrmPrintPreview.h"
#include "printing/FrmSharePageSetup.h"
#include "printing/FrmSharePrintDlg.h"
#include "printing/GridPrint.h"
#include "printing/GridPrintSettings.h"
#include "printing/PageHeader.h"
#include "printing/PreviewPane.h"
#include "printing/services/PrintSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using printtest::containsText;
using printtest::fillGrid;
using printtest::pdfPages;

namespace {

// The trailing space belongs to the expected caption: counter(2, 5) gives "第2页 共 5 页 ", and the
// comparisons are exact.
QString counter(int page, int count) { return QStringLiteral("第%1页 共 %2 页 ").arg(page).arg(count); }

// This goes through the button itself, so a disabled button swallows the click. To reach the
// handler behind a disabled button a test has to call ButtonCellClicked directly.
void click(FrmPrintPreview &w, int column) { w.toolbarButton(column)->click(); }

// The stored row of a print source as "left|right|top|bottom|orientation|zoom".
QString storedRow(TestEnv &env, int source)
{
    // The row is read again on each call, so two calls around an action compare the database
    // before and after it. A NULL field becomes "<null>", which keeps it apart from an empty
    // string in the joined text.
    const PrintSettings s = LoadPrintSettings(env.db(), source);
    QStringList cells;
    for (const auto *v : {&s.FPrintMarginLeft, &s.FPrintMarginRight, &s.FPrintMarginTop, &s.FPrintMarginBottom,
                          &s.FPrintOrientation, &s.FPrintZoom})
        cells << (*v ? **v : QStringLiteral("<null>"));
    return cells.join(u'|');
}

// Given to setGridPrinterProbe, it makes the program believe there is no printer, whatever the
// machine running the tests has installed.
bool noPrinter() { return false; }

} // namespace

// These tests build a grid, set the print source in the shared application state and open the
// preview on it. The order matters: the window takes the source, the operator name, the zoom and
// the stored margins from what is there when it is opened.
class PreviewWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The zoom index lives in the application state and outlasts a test. Two tests here change it,
    // and without the reset their zoom would decide how many pages a later test steps by.
    void init() { appState().previewZoomIndex = 0; }

    void toolbarCounterAndPaging()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 200, 3);
        appState().printSource = 5;
        FrmPrintPreview w(&grid, 5);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("报表打印"));
        QCOMPARE(w.objectName(), QStringLiteral("FrmCorpPrintPreview"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        const QStringList captions{"下一页", "上一页", "缩放", "打印", "设置", "关闭"};
        // The columns pair up with the captions by position: column 2 is "下一页", column 16 is "关闭".
        // The columns between them hold separators, the counter and an empty cell, which are
        // clicked further down.
        const int columns[] = {2, 4, 6, 8, 10, 16};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(w.toolbarButton(columns[i])->text(), captions[i]);

        // The count is read from the pane and not fixed in the test. At least three pages are
        // needed so that there is one between the first and the last, where both paging buttons
        // are enabled.
        const int count = w.pane()->pageCount();
        QVERIFY(count >= 3);
        QCOMPARE(w.pageCounter()->text(), counter(1, count));
        QCOMPARE(w.pageCounter()->toolTip(), counter(1, count));
        // On the first page there is nothing to go back to. A disabled paging button also loses
        // its tooltip, and gets it back when it is enabled again.
        QVERIFY(!w.isButtonEnabled(FrmPrintPreview::Previous));
        QVERIFY(w.toolbarButton(FrmPrintPreview::Previous)->toolTip().isEmpty());
        QVERIFY(w.isButtonEnabled(FrmPrintPreview::Next));
        QCOMPARE(w.toolbarButton(FrmPrintPreview::Next)->toolTip(), QStringLiteral("下一页"));
        QCOMPARE(w.toolbarButton(FrmPrintPreview::Print)->toolTip(), QStringLiteral("打印"));

        click(w, FrmPrintPreview::Next);
        QCOMPARE(w.pane()->GetCurrentPage(), 2);
        QCOMPARE(w.pageCounter()->text(), counter(2, count));
        QVERIFY(w.isButtonEnabled(FrmPrintPreview::Previous));
        QCOMPARE(w.toolbarButton(FrmPrintPreview::Previous)->toolTip(), QStringLiteral("上一页"));
        // The loop relies on the Next button being disabled on the last page; that is its only way
        // to end.
        while (w.isButtonEnabled(FrmPrintPreview::Next))
            click(w, FrmPrintPreview::Next);
        QCOMPARE(w.pane()->GetCurrentPage(), count);
        QVERIFY(w.toolbarButton(FrmPrintPreview::Next)->toolTip().isEmpty());
        w.ButtonCellClicked(FrmPrintPreview::Next); // a disabled button does nothing
        QCOMPARE(w.pane()->GetCurrentPage(), count);
        // separators, the empty cell and the counter do nothing
        for (int column : {1, 3, 12, 14, 17})
            w.ButtonCellClicked(column);
        QCOMPARE(w.pane()->GetCurrentPage(), count);
        while (w.isButtonEnabled(FrmPrintPreview::Previous))
            click(w, FrmPrintPreview::Previous);
        QCOMPARE(w.pane()->GetCurrentPage(), 1);
        QVERIFY(w.isButtonEnabled(FrmPrintPreview::Next));
        // the pane takes the height below the toolbar, none when there is none
        w.setWindowState(Qt::WindowNoState);
        // Leaving the maximized state comes first so that the resize can take effect. The window
        // is made 10 pixels lower than its toolbar, which leaves a remainder of -10 for the pane,
        // and its height must come out as 0.
        w.resize(400, w.toolbar()->height() - 10);
        QCOMPARE(w.pane()->height(), 0);
        click(w, FrmPrintPreview::Close);
        QVERIFY(!w.isVisible());
    }

    void onePageDisablesBothButtons()
    {
        TestEnv env;
        SheetGrid grid;
        // Three rows fit on one page, which is the first and the last at once, so neither
        // direction has anywhere to go.
        fillGrid(grid, 3, 2);
        appState().printSource = 6;
        FrmPrintPreview w(&grid, 6);
        w.show();
        QCOMPARE(w.pageCounter()->text(), QStringLiteral("第1页 共 1 页 "));
        QVERIFY(!w.isButtonEnabled(FrmPrintPreview::Next));
        QVERIFY(!w.isButtonEnabled(FrmPrintPreview::Previous));
    }

    // Several pages at a time: a step moves by all of them, never past the last page.
    void multiPageSteps()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 220, 3);
        appState().printSource = 5;
        appState().previewZoomIndex = 11; // three pages
        FrmPrintPreview w(&grid, 5);
        w.show();
        QCOMPARE(w.pane()->GetPagesPerStep(), 3);
        const int count = w.pane()->pageCount();
        // With five pages the first step goes from 1 to 4, and the second would reach 7 and has to
        // stop at 5. Fewer pages would not leave a shortened step after a full one.
        QVERIFY(count >= 5);
        click(w, FrmPrintPreview::Next);
        QCOMPARE(w.pane()->GetCurrentPage(), 4);
        while (w.isButtonEnabled(FrmPrintPreview::Next))
            click(w, FrmPrintPreview::Next);
        QCOMPARE(w.pane()->GetCurrentPage(), count);
        // A full step back from page 2 would land on -1, so the pane has to stop at page 1 and
        // disable the button.
        w.pane()->SetCurrentPage(2);
        click(w, FrmPrintPreview::Previous);
        QCOMPARE(w.pane()->GetCurrentPage(), 1);
        QVERIFY(!w.isButtonEnabled(FrmPrintPreview::Previous));
    }

    void writesHeaderJobNameAndStoredMargins_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("jobName");
        QTest::newRow("partners") << 5 << "往来单位报表" << "往来单位报表";
        // This is the row where the title in the header and the job name differ, so it shows that
        // the two are set separately.
        QTest::newRow("goods") << 7 << "商品资料报表" << "商品资料";
        QTest::newRow("aging") << 4 << "帐龄分析报表" << "帐龄分析报表";
    }
    void writesHeaderJobNameAndStoredMargins()
    {
        QFETCH(int, source);
        QFETCH(QString, title);
        QFETCH(QString, jobName);
        TestEnv env;
        appState().operatorName = QStringLiteral("张/三");
        // The row is changed before the preview is constructed, because the constructor already
        // copies it to the grid: the checks below run without the window ever being shown.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPrint SET FPrintMarginLeft = NULL, FPrintMarginRight = '1.00', "
                                     "FPrintMarginTop = '1.00', FPrintMarginBottom = '1.50', FPrintOrientation = '0' "
                                     "WHERE FPrintType = ?"),
                      {QString::number(source)});
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        appState().printSource = source;
        FrmPrintPreview w(&grid, source);
        const GridPrintSettings &s = gridPrintSettings(grid);
        QCOMPARE(s.header, previewHeader(title, QStringLiteral("张/三")));
        QCOMPARE(s.jobName, jobName);
        // A NULL margin counts as 0. The others are the stored number times 1440: '1.00' becomes
        // 1440 and '1.50' becomes 2160.
        QCOMPARE(s.marginLeft, 0.0);
        QCOMPARE(s.marginRight, 1440.0);
        QCOMPARE(s.marginTop, 1440.0);
        QCOMPARE(s.marginBottom, 2160.0);
        // the stored orientation is applied by the page setup's OK only
        QCOMPARE(s.orientation, PrintOrientation::Default);
    }

    void otherPrintSourceWritesNothing()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        // The application state says 3 while the window is opened for 5. With the two in
        // disagreement, header, job name and margins must keep the values the grid had before,
        // such as the margin of 720.
        appState().printSource = 3;
        FrmPrintPreview w(&grid, 5);
        w.show();
        const GridPrintSettings &s = gridPrintSettings(grid);
        QVERIFY(s.header.isEmpty());
        QVERIFY(s.jobName.isEmpty());
        QCOMPARE(s.marginLeft, 720.0);
        QCOMPARE(w.pageCounter()->text(), QStringLiteral("第1页 共 1 页 ")); // bound all the same
    }

    void zoomOfTheRunAndZoomButton()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        appState().printSource = 5;
        appState().previewZoomIndex = 4; // 50%
        FrmPrintPreview w(&grid, 5);
        w.show();
        QCOMPARE(w.pane()->pageViewType(), int(PreviewPane::Percentage));
        QCOMPARE(w.pane()->pageViewPercentage(), 50);
        // The button toggles: the first click goes from the percentage to the whole page, the
        // second one back to the percentage.
        click(w, FrmPrintPreview::Zoom);
        QCOMPARE(w.pane()->effectiveViewType(), int(PreviewPane::WholePage));
        click(w, FrmPrintPreview::Zoom);
        QCOMPARE(w.pane()->effectiveViewType(), int(PreviewPane::Percentage));
    }

    // Without a printer the print start fails with the message the vouchers give; the
    // preview goes on showing the pages.
    void printWithoutPrinter()
    {
        TestEnv env;
        setGridPrinterProbe(&noPrinter);
        SheetGrid grid;
        fillGrid(grid, 200, 3);
        appState().printSource = 5;
        FrmPrintPreview w(&grid, 5);
        w.show();
        const int count = w.pane()->pageCount();
        bool shown = false;
        // The handler has to be registered before the click, because the click opens a modal
        // dialog and does not return until that is closed. The flag proves that the handler ran;
        // without it a dialog that never opened would go unnoticed.
        onModal<FrmSharePrintDlg>([&](FrmSharePrintDlg *d) {
            shown = true;
            child<QPushButton>(d, "Command2")->click();
        });
        click(w, FrmPrintPreview::Print);
        // The probe is shared by the whole program and is put back before the first check. A
        // failing check leaves the function at once, and later tests would then run without a
        // printer too.
        setGridPrinterProbe(nullptr);
        QVERIFY(shown);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("您的计算机没有安装打印机，请安装打印机后再进行此操作！"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("提示"));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Warning);
        // The failed start must leave the preview as it was: the same number of pages, the counter
        // on page 1 and the window still open.
        QCOMPARE(w.pane()->pageCount(), count);
        QCOMPARE(w.pageCounter()->text(), counter(1, count));
        QVERIFY(w.isVisible());
    }

    void printGridRefusesAnEmptyGrid()
    {
        TestEnv env;
        SheetGrid grid;
        grid.SetColumnCount(3);
        // The grid shows 50 rows but holds no data in them, so the refusal has to depend on the
        // data rows and not on the rows on screen.
        grid.SetMinimumRows(50);
        grid.SetRows({});
        appState().printSource = 0;
        printGrid(nullptr, &grid, 5);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有需要打印的数据！"));
        // The refusal comes before the print source is set: the call asks for 5 and the state
        // still holds 0.
        QCOMPARE(appState().printSource, 0);
    }
};
QRX_TEST_CLASS(PreviewWindowTest)

class PageSetupTest : public QObject {
    Q_OBJECT
private slots:
    // The dialog opens on the zoom kept for the run, and several tests here change it, so each
    // test starts again from index 0.
    void init() { appState().previewZoomIndex = 0; }

    // OK saves the row, gives the grid margins and orientation, zooms the preview and
    // keeps the zoom for the run; the preview counts its pages anew; the next opening
    // shows what was saved.
    void roundTripThroughThePreview()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPrint SET FPrintZoom = '5' WHERE FPrintType = '5'"));
        // The row of another print source is kept for comparison, to show that OK updates only the
        // row of the current one.
        const QString otherRow = storedRow(env, 6);
        SheetGrid grid;
        fillGrid(grid, 300, 3);
        appState().printSource = 5;
        FrmPrintPreview w(&grid, 5);
        w.show();
        const int portraitPages = w.pane()->pageCount();
        bool shown = false;
        // Checks inside the handler end only the handler when they fail. The flag is set on its
        // first line, so it tells that the dialog opened, not that the handler got to its end.
        onModal<FrmSharePageSetup>([&](FrmSharePageSetup *d) {
            shown = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("页面设置"));
            for (int i = 0; i < 4; ++i)
                QCOMPARE(d->margin(i)->text(), QStringLiteral("0.50"));
            QVERIFY(d->orientation(1)->isChecked()); // stored "1": 纵向
            QCOMPARE(d->zoomList()->count(), 14);
            QCOMPARE(d->zoomList()->currentIndex(), 0); // the run's zoom, not the stored one
            // The boxes are numbered left, right, top, bottom. Four different meanings with three
            // different values make a swap of top and bottom visible in the stored row and in the
            // grid.
            d->margin(0)->setText(QStringLiteral("1.00"));
            d->margin(1)->setText(QStringLiteral("1.00"));
            d->margin(2)->setText(QStringLiteral("1.50"));
            d->margin(3)->setText(QStringLiteral("0.25"));
            d->orientation(0)->setChecked(true);
            d->zoomList()->setCurrentIndex(9); // Whole Page
            child<QPushButton>(d, "CmdOk")->click();
        });
        click(w, FrmPrintPreview::PageSetup);
        QVERIFY(shown);
        QVERIFY(env.prompts().messages().isEmpty());
        // The texts are stored as typed, followed by the orientation, where 0 is landscape, and by
        // the index of the zoom list, here 9.
        QCOMPARE(storedRow(env, 5), QStringLiteral("1.00|1.00|1.50|0.25|0|9"));
        QCOMPARE(storedRow(env, 6), otherRow);
        const GridPrintSettings &s = gridPrintSettings(grid);
        // The same entries reach the grid multiplied by 1440: 1.00 gives 1440, 1.50 gives 2160 and
        // 0.25 gives 360.
        QCOMPARE(s.marginLeft, 1440.0);
        QCOMPARE(s.marginRight, 1440.0);
        QCOMPARE(s.marginTop, 2160.0);
        QCOMPARE(s.marginBottom, 360.0);
        QCOMPARE(s.orientation, PrintOrientation::Landscape);
        QCOMPARE(appState().previewZoomIndex, 9);
        QCOMPARE(w.pane()->effectiveViewType(), int(PreviewPane::WholePage));
        // the pane shows the new printout: landscape, more pages
        QVERIFY(w.pane()->job()->landscape());
        const int landscapePages = w.pane()->pageCount();
        // A landscape page is lower and holds fewer rows, so the 300 rows need more pages. This
        // shows that the pane laid the job out again and did not just turn the old pages.
        QVERIFY(landscapePages > portraitPages);
        QCOMPARE(w.pageCounter()->text(), counter(1, landscapePages));
        QVERIFY(w.isButtonEnabled(FrmPrintPreview::Next));

        // The second opening must show the saved values. It is left by Cancel, after which the
        // stored row has to be the same as before.
        onModal<FrmSharePageSetup>([&](FrmSharePageSetup *d) {
            QCOMPARE(d->margin(2)->text(), QStringLiteral("1.50"));
            QCOMPARE(d->margin(3)->text(), QStringLiteral("0.25"));
            QVERIFY(d->orientation(0)->isChecked());
            QCOMPARE(d->zoomList()->currentIndex(), 9);
            child<QPushButton>(d, "CmdCancel")->click();
        });
        click(w, FrmPrintPreview::PageSetup);
        QCOMPARE(storedRow(env, 5), QStringLiteral("1.00|1.00|1.50|0.25|0|9"));
    }

    // A margin that is not a number stops OK before anything is saved or applied.
    void marginThatIsNoNumberSavesNothing_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("top cleared") << 2 << "";
        QTest::newRow("left cleared") << 0 << "";
        QTest::newRow("bottom cleared") << 3 << "";
    }
    void marginThatIsNoNumberSavesNothing()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        appState().printSource = 5;
        const QString before = storedRow(env, 5);
        // The dialog is opened without a preview pane, so OK has to work with a null pane as well.
        FrmSharePageSetup d(&grid, nullptr);
        d.show();
        d.margin(box)->setText(text);
        d.orientation(0)->setChecked(true);
        d.zoomList()->setCurrentIndex(3);
        // Orientation and zoom were changed to valid values before this click. If OK saved or
        // applied step by step, one of them would show up in the checks below although the margin
        // is rejected.
        child<QPushButton>(&d, "CmdOk")->click();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("类型不匹配"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QVERIFY(d.isVisible());
        QCOMPARE(storedRow(env, 5), before);
        // This is a reference to the grid's own settings, so the check after the corrected OK
        // reads the new orientation through it without fetching it again.
        const GridPrintSettings &s = gridPrintSettings(grid);
        QCOMPARE(s.marginTop, 720.0);
        QCOMPARE(s.orientation, PrintOrientation::Default);
        QCOMPARE(appState().previewZoomIndex, 0);
        // corrected, OK saves everything
        d.margin(box)->setText(QStringLiteral("0.75"));
        child<QPushButton>(&d, "CmdOk")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(appState().previewZoomIndex, 3);
        QCOMPARE(s.orientation, PrintOrientation::Landscape);
    }

    void cancelChangesNothing()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        appState().printSource = 5;
        // The pane is there only to show that Cancel does not touch its zoom either; a null pane
        // could not prove that.
        PreviewPane pane;
        const QString before = storedRow(env, 5);
        FrmSharePageSetup d(&grid, &pane);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d, kPatienceMs));
        for (int i = 0; i < 4; ++i)
            d.margin(i)->setText(QStringLiteral("2.00"));
        d.orientation(0)->setChecked(true);
        d.zoomList()->setCurrentIndex(13);
        // A plain Qt dialog closes on Escape, so staying visible here is behaviour of this window
        // that has to be kept.
        QTest::keyClick(&d, Qt::Key_Escape); // Esc is nobody's key here
        QVERIFY(d.isVisible());
        child<QPushButton>(&d, "CmdCancel")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(storedRow(env, 5), before);
        QCOMPARE(gridPrintSettings(grid).marginLeft, 720.0);
        QCOMPARE(appState().previewZoomIndex, 0);
        QCOMPARE(pane.pageViewType(), int(PreviewPane::Percentage));
    }

    void loadShowsTheStoredRow_data()
    {
        QTest::addColumn<QVariant>("margin"); // invalid = NULL
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("option");
        // A NULL margin is shown as 0.00 and "1.5" is filled up to 1.50. Only the flag "0" selects
        // option 0; "1", any other number such as "2", and NULL select option 1.
        QTest::newRow("NULL margin, flag 0") << QVariant() << QVariant("0") << "0.00" << 0;
        QTest::newRow("flag 1") << QVariant("1.5") << QVariant("1") << "1.50" << 1;
        QTest::newRow("other number") << QVariant("0.25") << QVariant("2") << "0.25" << 1;
        QTest::newRow("NULL flag") << QVariant("0.50") << QVariant() << "0.50" << 1;
    }
    void loadShowsTheStoredRow()
    {
        QFETCH(QVariant, margin);
        QFETCH(QVariant, flag);
        QFETCH(QString, shown);
        QFETCH(int, option);
        TestEnv env;
        // An invalid value from the table is replaced by a null of type string, which is bound as
        // SQL NULL.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPrint SET FPrintMarginTop = ?, FPrintOrientation = ? "
                                     "WHERE FPrintType = '2'"),
                      {margin.isValid() ? margin : QVariant(QMetaType(QMetaType::QString)),
                       flag.isValid() ? flag : QVariant(QMetaType(QMetaType::QString))});
        // The print source must be the one of the changed row and must be set before the dialog is
        // constructed, because the constructor loads the row.
        appState().printSource = 2;
        FrmSharePageSetup d(nullptr, nullptr);
        QCOMPARE(d.margin(2)->text(), shown);
        QVERIFY(d.orientation(option)->isChecked());
    }

    // A print source outside 1 to 10 loads and saves nothing; the zoom is kept all the same.
    void outsideThePrintSources()
    {
        TestEnv env;
        appState().printSource = 0;
        FrmSharePageSetup d(nullptr, nullptr);
        // With nothing loaded the box shows its bare input mask, not 0.00 as for a NULL margin,
        // and option 0 stays checked where a NULL flag would select option 1.
        QCOMPARE(d.margin(0)->displayText(), QStringLiteral("_.__"));
        QVERIFY(d.orientation(0)->isChecked());
        d.zoomList()->setCurrentIndex(2);
        child<QPushButton>(&d, "CmdOk")->click();
        QVERIFY(env.prompts().messages().isEmpty());
        QCOMPARE(appState().previewZoomIndex, 2);
    }

    // The picture beside "横向" lies on its side, the one beside "纵向" stands upright.
    void picturesMatchTheirCaptions()
    {
        TestEnv env;
        appState().printSource = 5;
        FrmSharePageSetup d(nullptr, nullptr);
        const QPixmap landscape = child<QLabel>(&d, "PicLandscape")->pixmap();
        const QPixmap portrait = child<QLabel>(&d, "PicPortrait")->pixmap();
        // Width and height are compared within each picture, so exchanged pictures fail here, and
        // the positions checked next tie each picture to the option on its right.
        QVERIFY(landscape.width() > landscape.height());
        QVERIFY(portrait.height() > portrait.width());
        QVERIFY(child<QLabel>(&d, "PicLandscape")->geometry().right() < d.orientation(0)->geometry().left());
        QVERIFY(child<QLabel>(&d, "PicPortrait")->geometry().right() < d.orientation(1)->geometry().left());
    }
};
QRX_TEST_CLASS(PageSetupTest)

class PrintDialogTest : public QObject {
    Q_OBJECT
private:
    // The directory belongs to the test object and is deleted with it, including a PDF left by the
    // last test.
    QTemporaryDir m_dir;
    QString pdf() const { return m_dir.path() + QStringLiteral("/print.pdf"); }

private slots:
    void init()
    {
        // The file of the previous test is removed first, so that its existence afterwards proves
        // that this test printed.
        QFile::remove(pdf());
        // Printing goes to this file instead of a printer. The setting is global, which is why
        // cleanup clears it after each test, also after a failed one.
        setGridPrintToPdf(pdf());
    }
    void cleanup() { setGridPrintToPdf(QString()); }

    void opensFromItsDesign()
    {
        FrmSharePrintDlg d(nullptr, 1);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("打印设置"));
        QVERIFY(d.rangeOption(0)->isChecked());
        QCOMPARE(d.rangeOption(0)->text(), QStringLiteral("全部"));
        QVERIFY(!d.rangeOption(1)->isVisible());
        QCOMPARE(d.rangeOption(2)->text(), QStringLiteral("当前页"));
        QCOMPARE(d.rangeOption(3)->text(), QStringLiteral("页  由"));
        // Both page boxes start at 1 and are disabled, because they count only for the page span,
        // option 3.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(d.pageBox(i)->text(), QStringLiteral("1"));
            QVERIFY(!d.pageBox(i)->isEnabled());
        }
        const QStringList captions{"列标题", "行标题", "网格线", "边框", "只有数据格", "颜色", "阴影"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(d.optionBox(i)->text(), captions[i]);
            QVERIFY(d.optionBox(i)->isChecked());
        }
        QVERIFY(child<QPushButton>(&d, "Command2")->isDefault());
    }

    void pageBoxes()
    {
        FrmSharePrintDlg d(nullptr, 1);
        d.show();
        // A widget has the focus only in an active window, so the focus check below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&d, kPatienceMs));
        d.rangeOption(3)->click();
        QVERIFY(d.pageBox(0)->isEnabled() && d.pageBox(1)->isEnabled());
        QVERIFY(d.pageBox(0)->hasFocus());
        // The cursor is moved to the end so that the digit is appended: "1" becomes "12". A letter
        // then takes the last digit away, back to "1", and Backspace on a single digit leaves "1",
        // so the box is not left empty by typing.
        QTest::keyClick(d.pageBox(0), Qt::Key_End);
        QTest::keyClick(d.pageBox(0), Qt::Key_2);
        QCOMPARE(d.pageBox(0)->text(), QStringLiteral("12"));
        QTest::keyClick(d.pageBox(0), Qt::Key_A);
        QCOMPARE(d.pageBox(0)->text(), QStringLiteral("1"));
        QTest::keyClick(d.pageBox(1), Qt::Key_Backspace);
        QCOMPARE(d.pageBox(1)->text(), QStringLiteral("1"));
        // Choosing another range disables the boxes but keeps what was entered.
        d.pageBox(1)->setText(QStringLiteral("7"));
        d.rangeOption(0)->click();
        QVERIFY(!d.pageBox(0)->isEnabled() && !d.pageBox(1)->isEnabled());
        QCOMPARE(d.pageBox(1)->text(), QStringLiteral("7"));
    }

    // The options and the range go to the grid and stay there; the range picks the pages.
    void printsOptionsAndRange_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVector<int>>("pages");
        // The expected pages assume a printout of 4 pages opened at page 3. A reversed span 4 to 2
        // is put in order, 3 to 99 ends at page 4, and 9 to 12 has no page in common with the
        // printout.
        QTest::newRow("all") << 0 << "" << "" << QVector<int>{1, 2, 3, 4};
        QTest::newRow("current page") << 2 << "" << "" << QVector<int>{3};
        QTest::newRow("span") << 3 << "2" << "3" << QVector<int>{2, 3};
        QTest::newRow("reversed span") << 3 << "4" << "2" << QVector<int>{2, 3, 4};
        QTest::newRow("span past the end") << 3 << "3" << "99" << QVector<int>{3, 4};
        QTest::newRow("span outside") << 3 << "9" << "12" << QVector<int>{};
    }
    void printsOptionsAndRange()
    {
        QFETCH(int, option);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QVector<int>, pages);
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 170, 3);
        appState().printSource = 5;
        GridPrintSettings &s = gridPrintSettings(grid);
        // The margins are fixed because they decide how many of the 170 rows fit on a page. The
        // check that follows guards the 4 pages the table of expected pages is built on.
        s.marginTop = s.marginBottom = 720;
        QCOMPARE(gridPrintJob(grid)->pageCount(), 4);
        FrmSharePrintDlg d(&grid, 3);
        d.show();
        d.optionBox(2)->setChecked(false); // 网格线
        d.optionBox(5)->setChecked(false); // 颜色
        // The range is chosen before the page numbers are entered, since option 3 is what enables
        // the boxes.
        d.rangeOption(option)->click();
        if (option == 3) {
            d.pageBox(0)->setText(from);
            d.pageBox(1)->setText(to);
        }
        child<QPushButton>(&d, "Command2")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(lastGridPrint().pages, pages);
        QCOMPARE(lastGridPrint().pageCount, 4);
        // A span without pages writes no file, yet the dialog closes as usual and no message
        // appears.
        QCOMPARE(QFileInfo::exists(pdf()), !pages.isEmpty());
        // The expected options start from the defaults with two switched off, so the comparison
        // also proves that the other boxes arrived unchanged.
        PrintOptions expected;
        expected.gridLines = false;
        expected.colour = false;
        QVERIFY(s.options == expected);
        // The values of the range enumeration have to match the numbers of the option buttons;
        // renumbering one side breaks this check.
        QCOMPARE(int(s.range), option);
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void quitAndEscapeLeaveTheGrid()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        appState().printSource = 5;
        // Both ways out are tried on a new dialog with the same grid. Everything is changed first,
        // so a value written before the dialog is confirmed would show up in the grid.
        for (bool escape : {false, true}) {
            FrmSharePrintDlg d(&grid, 1);
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d, kPatienceMs));
            for (int i = 0; i < 7; ++i)
                d.optionBox(i)->setChecked(false);
            d.rangeOption(2)->click();
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                child<QPushButton>(&d, "Command3")->click();
            QVERIFY(!d.isVisible());
            QVERIFY(gridPrintSettings(grid).options == PrintOptions());
            QCOMPARE(gridPrintSettings(grid).range, PrintRange::All);
        }
        QVERIFY(!QFileInfo::exists(pdf()));
    }

    // The receivable document's line grid prints as a delivery note.
    void deliveryNoteOfPrintSource9()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        appState().printSource = 9;
        // The partner and the document number are handed over as an extra argument. Printing then
        // replaces the grid's header with the delivery note's and names the job after it.
        FrmSharePrintDlg d(&grid, 1, nullptr, FrmSharePrintDlg::DeliveryNote{QStringLiteral("华南五金"), QStringLiteral("YS00000007")});
        d.show();
        child<QPushButton>(&d, "Command2")->click();
        QCOMPARE(gridPrintSettings(grid).header, deliveryNoteHeader(QStringLiteral("华南五金"), QStringLiteral("YS00000007")));
        QCOMPARE(lastGridPrint().jobName, QStringLiteral("出货单"));
        QCOMPARE(pdfPages(pdf()).size(), 1);
        // The number is looked up in the text of the finished PDF, which shows that the header was
        // really printed and not only stored in the grid's settings.
        const QString text = pdfPages(pdf()).value(0);
        QVERIFY2(containsText(text, QStringLiteral("单据编号:YS00000007")), qPrintable(text));
    }

    // Enter prints; a print source outside 1 to 10 prints nothing.
    void enterPrintsAndOtherSourcesNot()
    {
        TestEnv env;
        SheetGrid grid;
        fillGrid(grid, 5, 2);
        // The source lies just past the upper end of the range. The dialog closes as it does after
        // printing, but no file may appear.
        appState().printSource = 11;
        {
            FrmSharePrintDlg d(&grid, 1);
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d, kPatienceMs));
            QTest::keyClick(&d, Qt::Key_Return);
            QVERIFY(!d.isVisible());
            QVERIFY(!QFileInfo::exists(pdf()));
        }
        appState().printSource = 6;
        // The same grid and the same key with a valid source now do produce the file. Return works
        // because Command2 is the dialog's default button.
        FrmSharePrintDlg d(&grid, 1);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d, kPatienceMs));
        QTest::keyClick(&d, Qt::Key_Return);
        QVERIFY(QFileInfo::exists(pdf()));
    }
};
QRX_TEST_CLASS(PrintDialogTest)

#include "test_print_windows.moc"
