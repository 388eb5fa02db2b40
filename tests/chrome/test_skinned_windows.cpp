// The program's skinned windows as the program shows them: caption and frame
// painted around a client area that holds every control, the close button
// working, one frame after a second set-up, the keyboard reaching controls.
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmBackUp.h"
#include "app/FrmCreatDB.h"
#include "app/FrmCreatDBInupt.h"
#include "app/FrmFindBackFile.h"
#include "app/FrmMain.h"
#include "app/FrmSystemInfo.h"
#include "app/frmAbout.h"
#include "app/frmDB.h"
#include "app/frmLogin.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "business/FrmYfDetail.h"
#include "business/FrmYsDetail.h"
#include "chrome/Caption.h"
#include "chrome/NeoCaption.h"
#include "chrome/SkinPictures.h"
#include "chrome/Subclass.h"
#include "goods/FrmGoods.h"
#include "goods/FrmGoodsAddress.h"
#include "goods/FrmGoodsInput.h"
#include "goods/FrmGoodsType.h"
#include "goods/FrmGoodsUnit.h"
#include "import/FrmImportCorp.h"
#include "import/FrmImportEmployee.h"
#include "import/FrmImportGoods.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/FrmCorpInput.h"
#include "masterdata/FrmEmployee.h"
#include "masterdata/FrmEmployeeInput.h"
#include "masterdata/FrmOperator.h"
#include "masterdata/FrmOperatorInput.h"
#include "printing/FrmPrintPreview.h"
#include "printing/FrmSharePageSetup.h"
#include "printing/FrmSharePrintDlg.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<QWidget *()>;
using Step = std::function<void(QWidget *)>;

// Supplies the parameters for a document window that starts a new entry; the fields other than the
// mode keep their defaults.
DocumentEntryWindow::Params newDocument()
{
    DocumentEntryWindow::Params p;
    p.mode = DocumentEntryWindow::Mode::New;
    return p;
}

// Counts the pixels of one exact colour. The masks drop the alpha byte, so images with different
// alpha compare by red, green and blue alone.
int countColor(const QImage &img, const QRect &area, QRgb color)
{
    int n = 0;
    // Clipped to the image, because pixel() must not be asked for a point outside it. QRect's
    // right and bottom belong to the rectangle, hence the <= in the loops; an empty overlap has
    // right below left and gives 0.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (color & 0xffffff))
                ++n;
    return n;
}

// Waits until the window is active and not merely visible, as key input and focus need that.
// Returns false when the time runs out.
bool showActive(QWidget *w)
{
    w->show();
    return QTest::qWaitForWindowActive(w, kPatienceMs);
}

// The thirty skinned windows, as the program makes them; true for the main window.
QList<std::tuple<const char *, Factory, bool>> skinnedWindows()
{
    // Holds factories and not windows: the table is built before a test function runs, while a
    // window is to be made inside it, after its TestEnv.
    return {
        {"FrmCreatDB", [] { return new FrmCreatDB; }, false},
        {"FrmCreatDBInupt", [] { return new FrmCreatDBInupt; }, false},
        {"frmDB", [] { return new frmDB; }, false},
        {"FrmBackUp", [] { return new FrmBackUp; }, false},
        {"FrmFindBackFile", [] { return new FrmFindBackFile; }, false},
        {"FrmSystemInfo", [] { return new FrmSystemInfo; }, false},
        {"frmAbout", [] { return new frmAbout; }, false},
        {"FrmMain", [] { return new FrmMain; }, true},
        {"FrmCorp", [] { return new FrmCorp(ListWindow::Mode::Maintain); }, false},
        {"FrmCorpInput", [] { return new FrmCorpInput; }, false},
        {"FrmEmployee", [] { return new FrmEmployee; }, false},
        {"FrmEmployeeInput", [] { return new FrmEmployeeInput({}, true); }, false},
        {"FrmOperator", [] { return new FrmOperator; }, false},
        {"FrmOperatorInput", [] { return new FrmOperatorInput({}, true); }, false},
        {"FrmGoods", [] { return new FrmGoods(ListWindow::Mode::Maintain); }, false},
        {"FrmGoodsInput", [] { return new FrmGoodsInput; }, false},
        {"FrmGoodsType", [] { return new FrmGoodsType; }, false},
        {"FrmGoodsUnit", [] { return new FrmGoodsUnit; }, false},
        {"FrmGoodsAddress", [] { return new FrmGoodsAddress; }, false},
        {"FrmBusiness", [] { return new FrmBusiness; }, false},
        {"FrmJzDetail", [] { return new FrmJzDetail(QString(), QString()); }, false},
        {"FrmYsDetail", [] { return new FrmYsDetail(newDocument()); }, false},
        {"FrmYfDetail", [] { return new FrmYfDetail(newDocument()); }, false},
        {"FrmAnalysis", [] { return new FrmAnalysis; }, false},
        {"FrmAlertYsyf", [] { return new FrmAlertYsyf; }, false},
        {"FrmStatNoPay", [] { return new FrmStatNoPay; }, false},
        {"FrmStatGoods", [] { return new FrmStatGoods; }, false},
        {"FrmImportCorp", [] { return new FrmImportCorp; }, false},
        {"FrmImportEmployee", [] { return new FrmImportEmployee; }, false},
        {"FrmImportGoods", [] { return new FrmImportGoods; }, false},
    };
}

} // namespace

// Lets the std::function types travel through QTest's data tables, by addColumn and QFETCH. It
// stands outside the unnamed namespace because the macro specialises a template of Qt at global
// scope.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Step)

class SkinnedWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void carriesTheCaptionAroundItsControls_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("main");
        const auto windows = skinnedWindows();
        // Each row carries the factory and the flag; the window's name becomes the row's name.
        for (const auto &[name, make, main] : windows)
            QTest::newRow(name) << make << main;
    }

    // Opened as the program opens it: frameless, caption and frame painted
    // from the strips, the title in the caption, every control inside the
    // client area, the close button closing it.
    void carriesTheCaptionAroundItsControls()
    {
        QFETCH(Factory, make);
        QFETCH(bool, main);
        // Declared before the window, so that it is destroyed after it.
        TestEnv env;
        std::unique_ptr<QWidget> w(make());
        w->setWindowTitle(QStringLiteral("窗口标题"));
        QVERIFY(showActive(w.get()));
        cNeoCaption *caption = skinOf(w.get());
        QVERIFY(caption && caption->isAttached());
        // The flag in the table doubles as the expected answer: the main window is the one that
        // can be resized.
        QCOMPARE(caption->Sizable(), main);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->contentsMargins(), kSkinFrame);

        const QImage strip = SkinPictures::captionStrip();
        // Brought to a format without transparency, so that pixel() gives full alpha for each
        // point of the shot.
        const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int W = shot.width();
        QCOMPARE(shot.pixel(5, 5), strip.pixel(5, 5));                // left piece
        QCOMPARE(shot.pixel(25, 30), strip.pixel(25, 30));            // system zone emblem
        // The right piece is tied to the right edge of the window: strip x 160 appears at W - 80,
        // so strip x 240 would fall on W. It keeps that distance whatever the width.
        QCOMPARE(shot.pixel(W - 80, 40), strip.pixel(160, 40));       // right piece
        // The button's picture starts at strip x 241 and is drawn from W - 25. The sample lies 6
        // pixels inside it, and 5 pixels lower in the window than in the strip.
        QCOMPARE(shot.pixel(W - 25 + 6, 14), strip.pixel(241 + 6, 9)); // close button
        // The title's area runs from x 92 to 96 pixels before the right edge. A window 500 wide
        // leaves 500 - 96 - 92 = 312 pixels for the text.
        const QRect title(92, 11, W - 96 - 92, 18);
        // Asks for more than 10 pixels of the pure text colour and not for exact shapes, since
        // fonts differ and smoothed edges have mixed colours.
        QVERIFY(countColor(shot, title, qRgb(255, 255, 15)) > 10);

        // Nothing the window shows covers its caption or frame.
        const QRect client = w->contentsRect();
        // The left margin is 10 and the top margin, which includes the caption, is 49.
        QCOMPARE(client.topLeft(), QPoint(10, 49));
        // Direct children alone, because geometry() is relative to the parent and can be compared
        // with the client area only for them.
        for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Separate windows and hidden children take no room in the client area. The menu bar
            // is exempt from the check.
            if (child->isWindow() || !child->isVisible() || qobject_cast<QMenuBar *>(child))
                continue;
            QVERIFY2(client.contains(child->geometry()),
                     qPrintable(child->objectName() + QStringLiteral(" at %1,%2 %3x%4")
                                                          .arg(child->x())
                                                          .arg(child->y())
                                                          .arg(child->width())
                                                          .arg(child->height())));
        }

        if (main)
            return; // closing the main window ends the program's session
        const QPoint close = caption->layout().buttonRect[CloseButton].center();
        // Sent to the native window and not to a widget, so the click goes through Qt's normal
        // delivery, as a real one would.
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, close);
        // The press alone must not close the window; the release over the button does.
        QVERIFY(w->isVisible());
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, close);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kPatienceMs);
    }

    // Every window fits a 1024 x 768 screen whole, its frame included, also after it
    // grew; the ledger keeps its designed outer size of 15240 x 11010 twips.
    void fitsA1024x768Screen_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<Step>("grow");
        QTest::addColumn<QSize>("exactly");
        // An empty Step means that nothing is to grow, and an invalid QSize that no exact size is
        // demanded. For the ledger 15 twips make a pixel: 15240 / 15 = 1016 and 11010 / 15 = 734.
        for (const auto &[name, make, main] : skinnedWindows())
            QTest::newRow(name) << make << Step() << (QLatin1String(name) == QLatin1String("FrmBusiness")
                                                           ? QSize(15240 / 15, 11010 / 15)
                                                           : QSize());
        // Static because the factories run after this function has returned; it also lets the
        // lambdas below use &grid without a capture.
        static SheetGrid grid;
        QTest::newRow("frmLogin") << Factory([] { return new frmLogin; }) << Step() << QSize();
        QTest::newRow("FrmSharePageSetup") << Factory([] { return new FrmSharePageSetup(&grid, nullptr); }) << Step()
                                           << QSize();
        QTest::newRow("FrmSharePrintDlg") << Factory([] { return new FrmSharePrintDlg(&grid, 1); }) << Step() << QSize();
        QTest::newRow("FrmPrintPreview") << Factory([] { return new FrmPrintPreview(&grid, 5); }) << Step() << QSize();
        // The document windows opened in the amount form, then grown to the goods lines.
        const Step grow = [](QWidget *w) { child<QCheckBox>(w, "ChkShowFpspread")->click(); };
        // Wraps a factory so that the setting is written just before the window is made. The
        // statement runs when the test calls the factory, with the TestEnv already set up, and not
        // while the table is being filled.
        const auto amountForm = [](Factory make) {
            return Factory([make] {
                dataDb().exec("UPDATE Qrx_YsyfSystem SET FShowItem=0");
                return make();
            });
        };
        QTest::newRow("FrmYsDetail grown") << amountForm([] { return new FrmYsDetail(newDocument()); }) << grow << QSize();
        QTest::newRow("FrmYfDetail grown") << amountForm([] { return new FrmYfDetail(newDocument()); }) << grow << QSize();
    }
    void fitsA1024x768Screen()
    {
        QFETCH(Factory, make);
        QFETCH(Step, grow);
        QFETCH(QSize, exactly);
        TestEnv env;
        std::unique_ptr<QWidget> w(make());
        w->show();
        // Being exposed is enough here, since sizes are measured and no keys are sent.
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kPatienceMs));
        // True only for the rows that carry a step; an empty std::function must not be called.
        if (grow) {
            const int before = w->frameGeometry().height();
            grow(w.get());
            // Without this check a click that had no effect would let the row pass at its small
            // size.
            QVERIFY(w->frameGeometry().height() > before);
        }
        if (w->isMaximized()) { // the print preview: whatever the screen is
            QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
            return;
        }
        // The frame geometry includes whatever decoration the window system adds, as some of these
        // windows may not be frameless.
        const QSize outer = w->frameGeometry().size();
        QVERIFY2(outer.width() <= 1024 && outer.height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(outer.width()).arg(outer.height())));
        // A default QSize is -1 x -1 and therefore not valid, so rows without a fixed size stop at
        // the limit above.
        if (exactly.isValid())
            QCOMPARE(outer, exactly);
    }

    // A second set-up keeps one frame and leaves the controls where they are.
    void secondSetupLeavesOneFrame()
    {
        TestEnv env;
        // The constructor makes the first set-up, so the calls below are the second one.
        FrmSystemInfo w;
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("TxtName"));
        QVERIFY(name);
        // Taken in window coordinates, which also reveal a shift of a container between the box
        // and the window.
        const QPoint at = name->mapTo(&w, QPoint());
        const QSize size = w.size();
        QCOMPARE(SetupFormCaption(&w), kSkinFrame);
        // Must notice that the controls already lie in the client area; moving them again would
        // add the margins a second time.
        shiftIntoClientArea(&w);
        QCOMPARE(w.contentsMargins(), kSkinFrame);
        // A repeated set-up must not attach another painter, or the frame would be painted twice
        // for one event.
        QCOMPARE(SubclassHandlerCount(&w, QEvent::Paint), 1);
        QCOMPARE(name->mapTo(&w, QPoint()), at);
        QCOMPARE(w.size(), size);
        QVERIFY(showActive(&w));
        // The frame still has to be painted after the second set-up, not merely be attached.
        QCOMPARE(w.grab().toImage().pixel(5, 5), SkinPictures::captionStrip().pixel(5, 5));
    }

    // Typing reaches the controls of a skinned window, and Tab moves on.
    void keyboardReachesTheControls()
    {
        TestEnv env;
        FrmSystemInfo w;
        QVERIFY(showActive(&w));
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("TxtName"));
        auto *address = w.findChild<QLineEdit *>(QStringLiteral("TxtAddress"));
        // The keys below go to the window, so the focus decides which box receives them. Both
        // boxes are emptied first, as the window may have filled them.
        name->setFocus();
        name->clear();
        address->clear();
        for (char c : {'a', 'b'})
            QTest::keyClick(w.windowHandle(), c);
        // Moves the focus from the name to the address by the tab order; setFocus is not called
        // for the second box.
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        for (char c : {'c', 'd'})
            QTest::keyClick(w.windowHandle(), c);
        QCOMPARE(name->text(), QStringLiteral("ab"));
        QCOMPARE(address->text(), QStringLiteral("cd"));
        // The boxes lie below the caption, at their design place in the client area.
        QCOMPARE(name->mapTo(&w, QPoint()), QPoint(10 + 120 / 15 + 960 / 15, 49 + 120 / 15 + 480 / 15));
    }
};
QRX_TEST_CLASS(SkinnedWindowsTest)

#include "test_skinned_windows.moc"
