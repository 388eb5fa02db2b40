// The skinned caption and frame: hit test, layout, and a skinned test window.
#include "ChromeTestWindow.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "chrome/Hooks.h"
#include "chrome/MenuBar.h"
#include "chrome/NeoCaption.h"
#include "chrome/SkinPictures.h"
#include "chrome/Subclass.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

const QMargins kFrame(10, 49, 10, 10);

QWindow *handle(QWidget *w)
{
    return w->windowHandle();
}

// Shows a skinned window and waits until it is active.
bool showActive(QWidget *w)
{
    w->show();
    return QTest::qWaitForWindowActive(w, kPatienceMs);
}

int countColor(const QImage &img, const QRect &area, QRgb color)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (color & 0xffffff))
                ++n;
    return n;
}

} // namespace

class CaptionLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("sizable");
        QTest::addColumn<int>("code");
        const struct {
            const char *name;
            QPoint p;
            int sizable, fixed;
        } cases[] = {
            {"top-left corner", {0, 0}, HTTOPLEFT, HTCLIENT},
            {"left edge", {10, 100}, HTLEFT, HTCLIENT},
            {"bottom-left", {3, 290}, HTBOTTOMLEFT, HTCLIENT},
            {"top-right", {399, 10}, HTTOPRIGHT, HTCLIENT},
            {"right edge", {390, 150}, HTRIGHT, HTCLIENT},
            {"bottom-right", {399, 299}, HTBOTTOMRIGHT, HTCLIENT},
            {"top band: bottom border high", {200, 10}, HTTOP, HTCLIENT},
            {"bottom edge", {200, 290}, HTBOTTOM, HTCLIENT},
            {"caption", {200, 11}, HTCAPTION, HTCAPTION},
            {"caption's last row", {200, 29}, HTCAPTION, HTCAPTION},
            {"menu row band", {200, 30}, HTCLIENT, HTCLIENT},
            {"top margin's last row", {200, 48}, HTCLIENT, HTCLIENT},
            {"system zone", {11, 20}, HTSYSMENU, HTSYSMENU},
            {"system zone's edge", {19, 29}, HTSYSMENU, HTSYSMENU},
            {"right of the system zone", {20, 20}, HTCAPTION, HTCAPTION},
            {"client", {200, 150}, HTCLIENT, HTCLIENT},
            {"left of the window", {-1, 150}, HTCLIENT, HTCLIENT},
            {"below the window", {200, 300}, HTCLIENT, HTCLIENT},
        };
        for (const auto &c : cases) {
            QTest::addRow("%s, sizable", c.name) << c.p << true << c.sizable;
            QTest::addRow("%s, fixed", c.name) << c.p << false << c.fixed;
        }
    }
    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, sizable);
        QFETCH(int, code);
        QCOMPARE(NCHitTestCode(point, QSize(400, 300), kFrame, sizable), code);
    }

    void layoutOfAWideActiveWindow()
    {
        const CaptionLayout l = captionLayout(QSize(400, 300), QSize(642, 49), 10, CaptionGeometry(), true, true,
                                              true, true, false);
        QCOMPARE(l.leftPiece, (CaptionPiece{QRect(0, 0, 90, 49), QPoint(0, 0)}));
        QCOMPARE(l.rightPiece, (CaptionPiece{QRect(140, 0, 101, 49), QPoint(300, 0)}));
        QVERIFY(!l.crowded);
        // (W - 25, 5, W - 5, 25), (W - 45 ...), (W - 65 ...), right and bottom excluded.
        QCOMPARE(l.buttonRect[CloseButton], QRect(375, 5, 20, 20));
        QCOMPARE(l.buttonRect[MaxButton], QRect(355, 5, 20, 20));
        QCOMPARE(l.buttonRect[MinButton], QRect(335, 5, 20, 20));
        QCOMPARE(l.buttonSourceX[CloseButton], 241);
        QCOMPARE(l.buttonSourceX[MaxButton], 278);
        QCOMPARE(l.buttonSourceX[MinButton], 297);
        const QList<CaptionPiece> tiles = {
            {QRect(91, 0, 52, 49), QPoint(90, 0)},  {QRect(91, 0, 52, 49), QPoint(142, 0)},
            {QRect(91, 0, 52, 49), QPoint(194, 0)}, {QRect(91, 0, 52, 49), QPoint(246, 0)},
            {QRect(91, 0, 2, 49), QPoint(298, 0)},
        };
        QCOMPARE(l.tiles, tiles);
        QCOMPARE(l.titleRect, QRect(QPoint(92, 11), QPoint(303, 28)));
        QCOMPARE(l.menuBand, QRect(90, 26, 210, 24));
        QCOMPARE(l.leftColumn, QRect(0, 49, 10, 251));
        QCOMPARE(l.rightColumn, QRect(390, 49, 10, 251));
        QCOMPARE(l.bottomY, 290);
    }

    void layoutVariants()
    {
        const CaptionGeometry g;
        // W = 200 is crowded: the right piece right after the left piece, no title.
        CaptionLayout l = captionLayout(QSize(200, 40), QSize(642, 49), 10, g, true, true, false, false, false);
        QVERIFY(l.crowded);
        QCOMPARE(l.rightPiece.target, QPoint(101, 0));
        QVERIFY(l.titleRect.isNull());
        QCOMPARE(l.buttonRect[CloseButton], QRect(176, 5, 20, 20));
        QCOMPARE(l.tiles, (QList<CaptionPiece>{{QRect(91, 0, 11, 49), QPoint(90, 0)}}));
        QCOMPARE(l.menuBand.width(), 11);
        QCOMPARE(l.bottomY, 49); // a window lower than its caption
        QVERIFY(!captionLayout(QSize(201, 300), QSize(642, 49), 10, g, true, true, false, false, false).crowded);

        // Without a maximise button the minimise button stands next to the close button.
        l = captionLayout(QSize(400, 300), QSize(642, 49), 10, g, true, true, false, true, false);
        QVERIFY(!l.hasButton[MaxButton]);
        QCOMPARE(l.buttonRect[MinButton], QRect(355, 5, 20, 20));
        // Without a close button the maximise button takes its place.
        l = captionLayout(QSize(400, 300), QSize(642, 49), 10, g, true, false, true, true, false);
        QCOMPARE(l.buttonRect[MaxButton], QRect(375, 5, 20, 20));
        QCOMPARE(l.buttonRect[MinButton], QRect(355, 5, 20, 20));

        // Inactive: the pieces 400 further right, the buttons where they were.
        l = captionLayout(QSize(400, 300), QSize(642, 49), 10, g, false, true, true, true, false);
        QCOMPARE(l.leftPiece.source, QRect(400, 0, 90, 49));
        QCOMPARE(l.tiles.first().source.left(), 491);
        QCOMPARE(l.rightPiece.source.left(), 540);
        QCOMPARE(l.buttonSourceX[CloseButton], 241);

        // Maximised: the restore image.
        l = captionLayout(QSize(400, 300), QSize(642, 49), 10, g, true, true, true, true, true);
        QCOMPARE(l.buttonSourceX[MaxButton], 259);
    }

    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside") << QRect(100, 100, 400, 300) << QPoint(100, 100);
        QTest::newRow("above the top") << QRect(100, -30, 400, 300) << QPoint(100, 0);
        QTest::newRow("below the bottom") << QRect(100, 590, 400, 300) << QPoint(100, 551);
        QTest::newRow("far right") << QRect(900, 100, 400, 300) << QPoint(700, 100);
        QTest::newRow("far left") << QRect(-500, 100, 400, 300) << QPoint(-300, 100);
        QTest::newRow("larger than the screen") << QRect(-50, -50, 1000, 900) << QPoint(-50, 0);
    }
    void keepOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(::keepOnScreen(frame, QRect(0, 0, 800, 600), 49), expected);
    }
};
QRX_TEST_CLASS(CaptionLayoutTest)

class SkinnedWindowTest : public QObject {
    Q_OBJECT
private slots:
    void setupFollowsTheSwitch()
    {
        const bool wasOn = skinEnabled();
        setSkinEnabled(false);
        ChromeTestWindow plain;
        QCOMPARE(SetupFormCaption(&plain), QMargins());
        QVERIFY(!(plain.windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(!skinOf(&plain));
        QCOMPARE(plain.palette().color(QPalette::Window), QColor(207, 203, 207));

        setSkinEnabled(true);
        ChromeTestWindow w;
        const QMargins m = SetupFormCaption(&w);
        setSkinEnabled(wasOn);
        QCOMPARE(m, kFrame);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.contentsMargins(), kFrame);
        QCOMPARE(w.palette().color(QPalette::Window), QColor(207, 203, 207));
        cNeoCaption *c = skinOf(&w);
        QVERIFY(c);
        QCOMPARE(c->ActiveCaptionColor(), QColor(255, 255, 15));
        QCOMPARE(c->InActiveCaptionColor(), QColor(192, 192, 192));
        QCOMPARE(c->MenuBackgroundColor(), QColor(175, 223, 167));
        QCOMPARE(c->CaptionFont().pointSize(), 9);
        QCOMPARE(c->CaptionFont().families().first(), QStringLiteral("宋体"));
        QVERIFY(!c->Sizable());
        QCOMPARE(c->Buttons(), int(CloseBox));
    }

    void captionPixelsAndTitle()
    {
        ChromeTestWindow w;
        applySkin(&w);
        QVERIFY(showActive(&w));
        const int W = w.width(), V = w.height();
        const QImage strip = SkinPictures::captionStrip();
        const QImage border = SkinPictures::borderStrip();
        QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(400, 299));
        struct Spot {
            QPoint window;
            QImage source;
            QPoint at;
        };
        const QList<Spot> spots = {
            {{5, 5}, strip, {5, 5}},                            // left piece, frame
            {{25, 30}, strip, {25, 30}},                        // system zone emblem
            {{120, 3}, strip, {121, 3}},                        // first middle tile
            {{W - 80, 40}, strip, {160, 40}},                   // right piece
            {{W - 25 + 6, 5 + 9}, strip, {241 + 6, 9}},         // close button, up
            {{3, 100}, border, {3, (100 - 49) % 10}},           // left side
            {{W - 2, 100}, border, {48, (100 - 49) % 10}},      // right side
            {{W / 2, V - 4}, border, {30 + (W / 2 - 10) % 10, 6}}, // bottom edge
            {{2, V - 2}, border, {22, 8}},                      // bottom-left corner
            {{W - 1, V - 1}, border, {69, 9}},                  // bottom-right corner
        };
        for (const Spot &s : spots)
            QCOMPARE(shot.pixel(s.window), s.source.pixel(s.at));

        // The active title: yellow, inside its rectangle only.
        const QRect title(92, 11, W - 96 - 92, 18);
        const QRgb yellow = qRgb(255, 255, 15), silver = qRgb(192, 192, 192);
        QVERIFY(countColor(shot, title, yellow) > 10);
        QCOMPARE(countColor(shot, QRect(0, 0, W, 49), yellow), countColor(shot, title, yellow));

        // Inactive: the pieces from the inactive part of the strip, a silver title.
        QWidget other;
        other.resize(50, 50);
        QVERIFY(showActive(&other));
        QTRY_VERIFY_WITH_TIMEOUT(!skinOf(&w)->frame()->WindowActive(), kPatienceMs);
        shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.pixel(5, 5), strip.pixel(405, 5));
        QCOMPARE(shot.pixel(120, 3), strip.pixel(521, 3));
        QCOMPARE(countColor(shot, title, yellow), 0);
        QVERIFY(countColor(shot, title, silver) > 10);

        // The title with tails below its line, in the CJK font, stands inside the band
        // (rows 1 to 24): from its dark bottom line (row 25) down the caption is
        // what it is without a title.
        w.setWindowTitle(QStringLiteral("Qgjpy 帐龄分析"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(countColor(shot, QRect(92, 1, W - 96 - 92, 24), yellow) > 10);
        w.setWindowTitle(QString());
        const QImage untitled = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.copy(0, 25, W, 49 - 25), untitled.copy(0, 25, W, 49 - 25));

        // A long title ends with an ellipsis inside its rectangle.
        w.setWindowTitle(QString(80, QChar(u'长')));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(countColor(shot, title, yellow) > 10);
        QCOMPARE(countColor(shot, QRect(W - 96, 0, 96, 49), yellow), 0);
    }

    void closeButtonActsOnPressAndReleaseOverIt()
    {
        ChromeTestWindow w;
        cNeoCaption *c = applySkin(&w);
        QVERIFY(showActive(&w));
        const QPoint close = c->layout().buttonRect[CloseButton].center();
        const QPoint caption(200, 20);

        QTest::mousePress(handle(&w), Qt::LeftButton, {}, close);
        QVERIFY(c->ButtonPressed(CloseButton));
        QVERIFY(c->ButtonDrawnDown(CloseButton));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, close);
        QTRY_COMPARE_WITH_TIMEOUT(w.closeRequests, 1, kPatienceMs);
        QVERIFY(!c->ButtonPressed(CloseButton));

        // Off the button before the release: nothing; the button pops up while off it.
        QTest::mousePress(handle(&w), Qt::LeftButton, {}, close);
        QTest::mouseMove(handle(&w), caption);
        QVERIFY(!c->ButtonDrawnDown(CloseButton));
        QTest::mouseMove(handle(&w), close);
        QVERIFY(c->ButtonDrawnDown(CloseButton));
        QTest::mouseMove(handle(&w), QPoint(200, 150));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, QPoint(200, 150));
        QTest::qWait(20);
        QCOMPARE(w.closeRequests, 1);
        QVERIFY(!c->ButtonPressed(CloseButton));
        QVERIFY(!c->ButtonDrawnDown(CloseButton));

        // A press on the caption and a release over the button is no click on it.
        QTest::mousePress(handle(&w), Qt::LeftButton, {}, caption);
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, close);
        QTest::qWait(20);
        QCOMPARE(w.closeRequests, 1);

        // A double click counts as the one click it began with.
        QTest::mouseDClick(handle(&w), Qt::LeftButton, {}, close);
        QTRY_COMPARE_WITH_TIMEOUT(w.closeRequests, 2, kPatienceMs);
        QTest::qWait(20);
        QCOMPARE(w.closeRequests, 2);

        w.acceptClose = true;
        QTest::mouseClick(handle(&w), Qt::LeftButton, {}, close);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kPatienceMs);
    }

    void minimiseButtonOnTheMainWindow()
    {
        ChromeTestWindow w(SkinKind::Main);
        cNeoCaption *c = applySkin(&w, SkinKind::Main);
        QVERIFY(c->Sizable());
        QVERIFY(showActive(&w));
        const CaptionLayout l = c->layout();
        QVERIFY(l.hasButton[CloseButton] && l.hasButton[MinButton] && !l.hasButton[MaxButton]);
        QCOMPARE(l.buttonRect[MinButton], QRect(w.width() - 45, 5, 20, 20));
        const QPoint min = l.buttonRect[MinButton].center();

        // Pressed, moved off and released elsewhere: nothing.
        QTest::mousePress(handle(&w), Qt::LeftButton, {}, min);
        QTest::mouseMove(handle(&w), QPoint(200, 20));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, QPoint(200, 20));
        QTest::qWait(20);
        QVERIFY(!w.isMinimized());

        // A double click minimises once and does not close the window.
        QTest::mouseDClick(handle(&w), Qt::LeftButton, {}, min);
        QTRY_VERIFY_WITH_TIMEOUT(w.isMinimized(), kPatienceMs);
        QTest::qWait(20);
        QCOMPARE(w.closeRequests, 0);
        QVERIFY(w.isVisible());
    }

    void systemZone()
    {
        ChromeTestWindow w;
        applySkin(&w);
        QVERIFY(showActive(&w));
        const QPoint zone(25, 25);
        QTest::mouseClick(handle(&w), Qt::LeftButton, {}, zone);
        cNCCalcSize *frame = skinOf(&w)->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->systemMenu() && frame->systemMenu()->isVisible(), kPatienceMs);
        QStringList texts, enabled;
        for (QAction *a : frame->systemMenu()->actions()) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            if (a->isEnabled())
                enabled << a->text();
        }
        QCOMPARE(texts, (QStringList{"还原", "最小化", "最大化", "关闭"}));
        QCOMPARE(enabled, QStringList{"关闭"});
        frame->systemMenu()->close();

        // The main window may also be minimised.
        ChromeTestWindow main(SkinKind::Main);
        applySkin(&main, SkinKind::Main);
        QVERIFY(showActive(&main));
        skinOf(&main)->frame()->ShowSystemMenu();
        QMenu *menu = skinOf(&main)->frame()->systemMenu();
        QStringList mainEnabled;
        for (QAction *a : menu->actions())
            if (a->isEnabled() && !a->isSeparator())
                mainEnabled << a->text();
        QCOMPARE(mainEnabled, (QStringList{"最小化", "关闭"}));
        menu->close();

        // A double click on the zone closes the window.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QTest::mouseDClick(handle(&w), Qt::LeftButton, {}, zone);
        QTRY_COMPARE_WITH_TIMEOUT(w.closeRequests, 1, kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kPatienceMs);
    }

    // Windows that no code of ours placed: a dialog Qt puts over its owner and a window
    // the window system would place. Each shows at a position of its own that its
    // native window knows too (a system move starts from it), and the first caption
    // drag moves it by the pointer's way, not from 0,0.
    void placedByQtThenDraggedByTheCaption()
    {
        QWidget owner;
        owner.setGeometry(60, 80, 500, 400);
        owner.show();
        QDialog dialog(&owner);
        dialog.setWindowTitle(QStringLiteral("对话框"));
        applySkin(&dialog);
        dialog.resize(skinnedSize(QSize(260, 120)));
        QWidget window;
        window.setWindowTitle(QStringLiteral("窗口"));
        applySkin(&window);
        window.resize(skinnedSize(QSize(300, 200)));
        const QRect screen = window.screen()->availableGeometry();
        const QPoint centred = screen.center() - QPoint(window.width() / 2, window.height() / 2);
        for (QWidget *w : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(&window)}) {
            QVERIFY(showActive(w));
            QCOMPARE(handle(w)->position(), w->pos());
            QVERIFY(screen.contains(w->frameGeometry()));
            if (w == &window)
                QCOMPARE(w->pos(), centred);
            else // over its owner, as Qt centres it
                QVERIFY((w->geometry().center() - owner.geometry().center()).manhattanLength() <= 4);
            const QPoint start = w->pos();
            QTest::mousePress(handle(w), Qt::LeftButton, {}, QPoint(150, 20));
            QTest::mouseMove(handle(w), QPoint(190, 50));
            QTest::mouseRelease(handle(w), Qt::LeftButton, {}, QPoint(150, 20));
            QTRY_COMPARE_WITH_TIMEOUT(w->pos(), start + QPoint(40, 30), kPatienceMs);
            QCOMPARE(handle(w)->position(), w->pos());
        }
    }

    void movedByTheCaptionAndKeptOnScreen()
    {
        ChromeTestWindow w;
        applySkin(&w);
        w.move(100, 100);
        QVERIFY(showActive(&w));
        const QPoint start = w.pos();
        // Positions are the window's own, and the window moves under the pointer:
        // the release comes where the pointer then is.
        QTest::mousePress(handle(&w), Qt::LeftButton, {}, QPoint(200, 20));
        QTest::mouseMove(handle(&w), QPoint(230, 35));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, QPoint(200, 20));
        QTRY_COMPARE_WITH_TIMEOUT(w.pos(), start + QPoint(30, 15), kPatienceMs);

        // Dragged far up: the caption stays on the screen.
        const QRect screen = w.screen()->availableGeometry();
        QTest::mousePress(handle(&w), Qt::LeftButton, {}, QPoint(200, 20));
        QTest::mouseMove(handle(&w), QPoint(200, 20 - 400));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, QPoint(200, 20));
        QTRY_COMPARE_WITH_TIMEOUT(w.pos().y(), screen.top(), kPatienceMs);

        // Shown off screen, it comes back.
        w.hide();
        w.move(screen.right() + 500, screen.bottom() + 500);
        w.show();
        QVERIFY(screen.intersects(QRect(w.pos(), QSize(w.width(), 49))));
    }

    void mainWindowResizedByItsEdge()
    {
        ChromeTestWindow w(SkinKind::Main);
        applySkin(&w, SkinKind::Main);
        w.setMinimumSize(300, 200);
        w.move(50, 50);
        QVERIFY(showActive(&w));
        const QSize start = w.size();
        const QPoint edge(w.width() - 3, 150);
        QTest::mouseMove(handle(&w), edge);
        QCOMPARE(handle(&w)->cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(handle(&w), QPoint(w.width() / 2, w.height() - 2));
        QCOMPARE(handle(&w)->cursor().shape(), Qt::SizeVerCursor);
        QTest::mouseMove(handle(&w), QPoint(200, 150));
        QCOMPARE(handle(&w)->cursor().shape(), Qt::ArrowCursor);

        QTest::mousePress(handle(&w), Qt::LeftButton, {}, edge);
        QTest::mouseMove(handle(&w), edge - QPoint(40, 0));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, edge - QPoint(40, 0));
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), start - QSize(40, 0), kPatienceMs);
        // Never below the minimum size.
        const QPoint right(w.width() - 3, 150);
        QTest::mousePress(handle(&w), Qt::LeftButton, {}, right);
        QTest::mouseMove(handle(&w), QPoint(100, 150));
        QTest::mouseRelease(handle(&w), Qt::LeftButton, {}, QPoint(100, 150));
        QTRY_COMPARE_WITH_TIMEOUT(w.width(), 300, kPatienceMs);

        // A fixed window has no sizing edges.
        ChromeTestWindow fixed;
        applySkin(&fixed);
        QVERIFY(showActive(&fixed));
        QTest::mouseMove(handle(&fixed), QPoint(fixed.width() - 3, 150));
        QCOMPARE(handle(&fixed)->cursor().shape(), Qt::ArrowCursor);
    }

    void keyboardReachesTheControls()
    {
        ChromeTestWindow w;
        applySkin(&w);
        QVERIFY(showActive(&w));
        w.first->setFocus();
        for (char c : {'a', 'b'})
            QTest::keyClick(handle(&w), c);
        QTest::keyClick(handle(&w), Qt::Key_Tab);
        for (char c : {'c', 'd'})
            QTest::keyClick(handle(&w), c);
        QCOMPARE(w.first->text(), QStringLiteral("ab"));
        QCOMPARE(w.second->text(), QStringLiteral("cd"));
        // The controls sit in the client area, below the caption.
        QCOMPARE(w.first->geometry().topLeft(), QPoint(30, 69));
        QVERIFY(w.contentsRect().contains(w.first->geometry()));
    }

    void setupTwiceAndDetachTwice()
    {
        ChromeTestWindow w;
        applySkin(&w);
        applySkin(&w);
        QCOMPARE(w.contentsMargins(), kFrame);
        QCOMPARE(SubclassHandlerCount(&w, QEvent::Paint), 1);
        QCOMPARE(SubclassHandlerCount(&w, QEvent::MouseButtonPress), 2); // menu bar and frame
        QCOMPARE(AltKeyHandlerCount(), 1);
        QVERIFY(AltKeyHookInstalled());

        removeSkin(&w);
        removeSkin(&w);
        QCOMPARE(SubclassAttachCount(&w), 0);
        QCOMPARE(w.contentsMargins(), QMargins());
        QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(AltKeyHandlerCount(), 0);
        QVERIFY(!AltKeyHookInstalled());

        // Skinned again, and gone with its window.
        auto *again = new ChromeTestWindow;
        applySkin(again);
        QVERIFY(skinOf(again));
        QCOMPARE(AltKeyHandlerCount(), 1);
        delete again;
        QCOMPARE(AltKeyHandlerCount(), 0);
    }
};
QRX_TEST_CLASS(SkinnedWindowTest)

#include "test_caption.moc"
