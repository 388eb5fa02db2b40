// The caption menu bar: its row, its popups and their owner-drawn look.
#include "ChromeTestWindow.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "chrome/Hooks.h"
#include "chrome/MenuBar.h"
#include "chrome/MenuStyle.h"
#include "chrome/NeoCaption.h"
#include "chrome/Timer.h"
#include "chrome/ToolbarMenu.h"

#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Tests the menu row that a skinned window draws in its caption: first the plain layout and text
// functions, then real windows driven by mouse and keys. A press or key that opens a popup does
// not return until that popup closes, so a live test queues its steps first, makes the opening
// call, and compares afterwards. A timer runs the steps inside the popup's own event loop, where
// they store what they see in locals of the test. The window fixture also records each menu about
// to show, so the order of opening can be checked as one list.
QWidget *activePopup()
{
    return QApplication::activePopupWidget();
}

// Runs the steps one after another while popups are open (QMenu::exec runs
// its own event loop inside the press or key that opened it): each step once
// a popup is shown and no switch to another row item is pending, at least
// 30 ms after the one before. If no popup comes (for longer than any slow
// machine takes), whatever is open is closed and the rest is dropped, so that a
// failing test never hangs.
class StepRunner : public QObject {
public:
    // The clock starts here, so the first step also waits at least 30 ms, and the patience limit
    // covers a popup that never opens at all.
    explicit StepRunner(QList<std::function<void()>> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &StepRunner::tick);
        m_timer.start(10);
        m_since.start();
    }

private:
    // Decides whether a step may run now. With a submenu open, the active popup is the submenu, so
    // steps that follow act on that one.
    static bool ready()
    {
        const QWidget *p = QApplication::activePopupWidget();
        if (!p || !p->isVisible())
            return false;
        // The runner isn't told which window is under test, so it looks at every top-level widget.
        // Unskinned ones, and skins without a menu bar or tracker, are passed over. A next() of 0
        // or more counts as a pending switch.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (cNeoCaption *c = skinOf(w))
                if (c->menuBar() && c->menuBar()->tracker() && c->menuBar()->tracker()->next() >= 0)
                    return false;
        return true;
    }
    // Called from within the timer's own slot, so the object must outlive the call: deleteLater
    // leaves the deletion to the event loop.
    void finish()
    {
        m_steps.clear();
        m_timer.stop();
        deleteLater();
    }
    void tick()
    {
        if (m_steps.isEmpty())
            return finish();
        if (!ready()) {
            // The time counts from the last step, or from construction, because the clock isn't
            // restarted while waiting.
            if (m_since.elapsed() > kPatienceMs) {
                // Closes from the top down: once a submenu is gone, the menu below it becomes the
                // active popup. With the last one closed, the blocked press or key can return and
                // the test goes on to its comparisons.
                while (QWidget *open = QApplication::activePopupWidget())
                    open->close();
                finish();
            }
            return;
        }
        if (m_since.elapsed() < 30)
            return;
        // The step leaves the list before it is called, so a tick arriving while it runs could not
        // start the same step twice.
        m_steps.takeFirst()();
        // Restarted after the step, so a slow one, such as grabbing an image, doesn't use up the
        // gap before the next.
        m_since.restart();
        if (m_steps.isEmpty())
            finish();
    }

    QList<std::function<void()>> m_steps;
    QTimer m_timer;
    QElapsedTimer m_since;
};

// Returns at once, and the runner deletes itself when done. Steps that capture locals by reference
// need those locals to live until they have run.
void runSteps(QList<std::function<void()>> steps)
{
    new StepRunner(std::move(steps));
}

// Goes to the topmost popup rather than the window; without an open popup nothing is sent.
void key(int k)
{
    if (QWidget *p = activePopup())
        QTest::keyClick(p, Qt::Key(k));
}

// A mouse event at a screen point, sent to a popup (which has the mouse while open).
void mouseAt(QWidget *popup, QEvent::Type type, QPoint global)
{
    // The point may lie outside the popup, as it does over the menu row, and then gives local
    // coordinates outside the popup's rectangle.
    const QPoint local = popup->mapFromGlobal(global);
    // A move carries no button, neither as its cause nor as held down, so it is a plain hover and
    // not a drag.
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &e);
}

// A skinned window with a menu bar of three popups (and a command between them).
struct MenuWindow {
    // Owns the menu bar and through it the menus and actions, so the pointers below stay valid as
    // long as this struct.
    ChromeTestWindow w;
    QMenuBar *bar;
    QMenu *file, *edit, *help, *recent;
    QAction *newAct, *disabledAct, *readOnly, *writable, *autoAct;
    // Menus in the order they were about to show, submenus included; one that is opened twice
    // appears twice.
    QList<QMenu *> opened;

    MenuWindow()
    {
        bar = new QMenuBar(&w);
        file = bar->addMenu(QStringLiteral("文件(&F)"));
        newAct = file->addAction(QStringLiteral("新建(&N)"));
        newAct->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        file->addAction(QStringLiteral("打开(&O)..."));
        // Third action of the menu: ownerDrawnItems() finds it by index 2, and the tests that
        // press Down count on it being skipped.
        file->addSeparator();
        recent = file->addMenu(QStringLiteral("最近(&R)"));
        recent->addAction(QStringLiteral("甲"));
        recent->addAction(QStringLiteral("乙"));
        // Stands between the submenu and the last item, so that one Down from the submenu's item
        // has to pass over it.
        disabledAct = file->addAction(QStringLiteral("禁用(&D)"));
        disabledAct->setEnabled(false);
        file->addAction(QStringLiteral("退出(&X)"));
        bar->addAction(QStringLiteral("刷新")); // opens no popup: no row item
        edit = bar->addMenu(QStringLiteral("编辑(&E)"));
        // A group is exclusive by default, which makes its items radio items, drawn with a bullet;
        // the checkable item outside it gets a check mark.
        auto *group = new QActionGroup(edit);
        readOnly = edit->addAction(QStringLiteral("只读(&R)"));
        writable = edit->addAction(QStringLiteral("可写(&W)"));
        for (QAction *a : {readOnly, writable}) {
            a->setCheckable(true);
            group->addAction(a);
        }
        readOnly->setChecked(true);
        autoAct = edit->addAction(QStringLiteral("自动(&A)"));
        autoAct->setCheckable(true);
        autoAct->setChecked(true);
        help = bar->addMenu(QStringLiteral("帮助(&H)"));
        help->addAction(QStringLiteral("关于(&A)"));
        for (QMenu *m : {file, edit, help, recent})
            QObject::connect(m, &QMenu::aboutToShow, [this, m] { opened.append(m); });
        // Applied once the menus exist; menuBarMadeAfterTheSkin() covers the opposite order.
        applySkin(&w);
        w.move(100, 100);
        w.show();
    }
    cMenuBar *mb() const { return skinOf(&w)->menuBar(); }
    // Input sent to the QWindow takes the way of real window input instead of going straight to
    // one widget. The handle exists only once the window has been created, here by show().
    QWindow *handle() { return w.windowHandle(); }
    // Row items count from 1 and leave out actions without a popup; 0 means no item. The rectangle
    // is in window coordinates.
    QPoint itemCenter(int n) const { return mb()->ItemRect(n).center(); }
    QPoint itemGlobal(int n) const { return w.mapToGlobal(itemCenter(n)); }
    // The press blocks while the popup is open, so all queued steps run inside it and the release
    // comes only after the popup has closed.
    void click(int n)
    {
        QTest::mousePress(handle(), Qt::LeftButton, {}, itemCenter(n));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, itemCenter(n));
    }
};

} // namespace

class MenuRowTest : public QObject {
    Q_OBJECT
private slots:
    void rowGeometry()
    {
        // Text sizes go in, so the expected numbers depend on no font. An edge is 11 wider and 4
        // higher than its text: 30 x 13 gives 41 x 17.
        const QList<MenuRowItem> items = menuRowLayout({QSize(30, 13), QSize(20, 13)});
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].text, QRect(8, 2, 30, 13));
        // Edge x 6 to 47 and y 0 to 17, right and bottom excluded.
        QCOMPARE(items[0].edge, QRect(QPoint(6, 0), QPoint(46, 16)));
        // 8 + 30 + 11 = 49: the next text starts 11 pixels after the end of the one before.
        QCOMPARE(items[1].text.left(), 49);
        QCOMPARE(items[1].edge.left(), 47); // neighbours' edges touch
    }

    // The character after the first & counts, in upper case. This differs from Qt's reading of a
    // double &, which is a literal ampersand: here it yields & as the accelerator.
    void accelerators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accelerator");
        QTest::newRow("plain") << QStringLiteral("文件(&F)") << QStringLiteral("F");
        QTest::newRow("lower case") << QStringLiteral("&open") << QStringLiteral("O");
        QTest::newRow("first & only") << QStringLiteral("a&b&c") << QStringLiteral("B");
        QTest::newRow("&&") << QStringLiteral("A&&B") << QStringLiteral("&");
        QTest::newRow("trailing &") << QStringLiteral("Save&") << QString();
        QTest::newRow("none") << QStringLiteral("帮助") << QString();
    }
    void accelerators()
    {
        QFETCH(QString, text);
        QFETCH(QString, accelerator);
        QCOMPARE(menuAccelerator(text), accelerator);
    }

    void itemSizes_data()
    {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("shortcutWidth");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QSize>("size");
        // Widths and heights are the measured ones + 1: text 50 wide, shortcut 40, line 13 high.
        QTest::newRow("text only") << 51 << 0 << false << QSize(81, 22);
        // 51 + 41 + 38 = 130, against 51 + 30 = 81 without a shortcut. The height is the line plus
        // 8: 14 + 8 = 22.
        QTest::newRow("with shortcut") << 51 << 41 << false << QSize(130, 22);
        // A separator keeps the full width of the menu; only its height differs.
        QTest::newRow("separator") << 51 << 41 << true << QSize(130, 6);
        // A CJK font's line of 19 pixels: items 28 high, the text 6 pixels further right.
        QTest::newRow("tall line") << 51 << 0 << false << QSize(87, 28);
    }
    void itemSizes()
    {
        QFETCH(int, textWidth);
        QFETCH(int, shortcutWidth);
        QFETCH(bool, separator);
        QFETCH(QSize, size);
        // The line height isn't a column but follows from the expected size: 20 for the row that
        // expects 28, else 14. A data row with another line height needs this expression extended.
        QCOMPARE(ownerDrawItemSize(PopupMetrics{textWidth, shortcutWidth, size.height() == 28 ? 20 : 14}, separator),
                 size);
    }

    void popupPosition()
    {
        const QRect screen(0, 0, 800, 600);
        // Left edges align and the popup starts right under the item: 50 + 17 = 67. In the next
        // case 517 + 200 would pass 600, so it ends at the item's top: 500 - 200 = 300.
        QCOMPARE(cToolbarMenu::PopupPosition(QRect(100, 50, 40, 17), QSize(120, 200), screen), QPoint(100, 67));
        // No room below: above the item, not over it.
        QCOMPARE(cToolbarMenu::PopupPosition(QRect(100, 500, 40, 17), QSize(120, 200), screen), QPoint(100, 300));
        // 750 + 120 would pass the right edge at 800, so the popup moves left to 800 - 120 = 680
        // and stays below the item.
        QCOMPARE(cToolbarMenu::PopupPosition(QRect(750, 50, 40, 17), QSize(120, 200), screen), QPoint(680, 67));
    }
};
QRX_TEST_CLASS(MenuRowTest)

class MenuBarTest : public QObject {
    Q_OBJECT
private slots:
    void rowInTheCaption()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        QVERIFY(m.bar->isHidden()); // the caption draws it now
        cMenuBar *mb = m.mb();
        // The bar holds four actions, but the command between the menus has no popup and gets no
        // number, so item 2 is the menu after it.
        QCOMPARE(mb->ItemCount(), 3);
        QCOMPARE(mb->ItemText(2), QStringLiteral("编辑(&E)"));
        QCOMPARE(mb->PopupOfItem(3), m.help);
        QFont f = skinOf(&m.w)->CaptionFont();
        // The row's text is measured in the caption font at normal weight; another weight would
        // give other widths.
        f.setWeight(QFont::Normal);
        const QFontMetrics fm(f);
        // TextShowMnemonic leaves the & out of the measured width.
        const QSize t1 = fm.size(Qt::TextShowMnemonic, QStringLiteral("文件(&F)"));
        // The layout of rowGeometry(), moved by 90 to the right and 26 down: its edge starts at x
        // 6.
        QCOMPARE(mb->ItemRect(1), QRect(90 + 6, 26, t1.width() + 11, t1.height() + 4));
        // Neighbouring edges touch. A text 30 wide would put this one at 90 + 8 + 30 + 11 - 2 =
        // 137.
        QCOMPARE(mb->ItemRect(2).left(), 90 + 8 + t1.width() + 11 - 2);
        QCOMPARE(mb->HitTestPoint(m.itemCenter(2)), 2);
        QCOMPARE(mb->HitTestPoint(QPoint(20, 100)), 0);

        // The row is drawn in the caption: navy text over the light band.
        const QImage shot = m.w.grab().toImage();
        // Only pixels of exactly the ink colour count. Smoothed glyph edges blend with the band
        // and drop out, so a low threshold shows that text is there without fixing its shape.
        int navy = 0;
        const QRect r = mb->ItemRect(1);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                navy += QColor(shot.pixel(x, y)) == QColor(0, 0, 128);
        QVERIFY(navy > 5);

        // Taken off a hidden window, the menu bar comes back.
        m.w.hide();
        removeSkin(&m.w);
        // isHidden() asks for the bar's own state; isVisible() would be false here in either case,
        // because the window itself is hidden.
        QVERIFY(!m.bar->isHidden());
    }

    void menuBarMadeAfterTheSkin()
    {
        ChromeTestWindow w;
        applySkin(&w);
        auto *bar = new QMenuBar(&w);
        QMenu *menu = bar->addMenu(QStringLiteral("文件(&F)"));
        menu->addAction(QStringLiteral("退出(&X)"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QVERIFY(bar->isHidden());
        QCOMPARE(skinOf(&w)->menuBar()->ItemCount(), 1);
        QList<QMenu *> opened;
        QObject::connect(menu, &QMenu::aboutToShow, [&] { opened.append(menu); });
        // Queued before the key press below, which returns only when this Escape has closed the
        // popup.
        runSteps({[] { key(Qt::Key_Escape); }});
        QTest::keyClick(w.windowHandle(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(opened, QList<QMenu *>{menu});
    }

    void hover()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        cMenuBar *mb = m.mb();
        // The hover timer notices where the pointer is.
        QCursor::setPos(m.itemGlobal(2));
        // Polled with a time limit, because the hot item changes on a timer tick and not during
        // setPos().
        QTRY_COMPARE_WITH_TIMEOUT(mb->HotItem(), 2, kPatienceMs);
        QCOMPARE(mb->hoverTimer()->Interval(), 50);
        QCursor::setPos(m.w.mapToGlobal(QPoint(300, 200)));
        QTRY_COMPARE_WITH_TIMEOUT(mb->HotItem(), 0, kPatienceMs);
        // Waited for separately, as the timer need not stop at the moment the hot item is cleared.
        // An interval of 0 stands for a stopped timer.
        QTRY_COMPARE_WITH_TIMEOUT(mb->hoverTimer()->Interval(), 0, kPatienceMs);
    }

    void clickOpensThePopupBelowTheItem()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        cMenuBar *mb = m.mb();
        // What holds only while the popup is open is stored here and compared later: a failing
        // QCOMPARE inside the lambda would return from the lambda alone, and the test would run
        // on.
        struct {
            QWidget *popup = nullptr;
            QPoint pos;
            int pressed = 0, hot = 0, state = 0;
            bool filter = false, skinned = false;
        } seen;
        runSteps({[&] {
            seen.popup = activePopup();
            seen.pos = m.file->pos();
            seen.pressed = mb->PressedItem();
            seen.hot = mb->HotItem();
            seen.state = mb->tracker()->state();
            seen.filter = MenuFilterHookInstalled();
            seen.skinned = m.file->style() == mb->style();
            // Comes last in the step, since closing the popup changes the values read above.
            key(Qt::Key_Escape);
        }});
        m.click(1);
        QCOMPARE(seen.popup, m.file);
        const QRect item = mb->ItemScreenRect(1);
        // Top plus height, because QRect::bottom() is one pixel less and the popup would seem to
        // overlap the item.
        QCOMPARE(seen.pos, QPoint(item.left(), item.top() + item.height()));
        QCOMPARE(seen.pressed, 1);
        QCOMPARE(seen.hot, 1);
        QCOMPARE(seen.state, int(cToolbarMenu::PopupOpen));
        QVERIFY(seen.filter);
        QVERIFY(seen.skinned);
        // Escape closed it and ended the tracking.
        QCOMPARE(m.opened, QList<QMenu *>{m.file});
        QVERIFY(!activePopup());
        // Zero and negative values both count as nothing pressed.
        QVERIFY(mb->PressedItem() <= 0);
        QCOMPARE(mb->tracker()->state(), int(cToolbarMenu::Idle));
        QVERIFY(!MenuFilterHookInstalled());
        // A widget without a style of its own reports the application's, so equality shows that
        // the menu's skin style was taken off.
        QCOMPARE(m.file->style(), QApplication::style()); // its own look again
        // Nothing hot or pressed any more: the hover timer stops once the pointer is away.
        QCursor::setPos(m.w.mapToGlobal(QPoint(300, 200)));
        QTRY_VERIFY_WITH_TIMEOUT(!mb->hoverTimer() || mb->hoverTimer()->Interval() == 0, kPatienceMs);
    }

    void altLetterOpensTheFirstMatchingItem()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        runSteps({[] { key(Qt::Key_Escape); }});
        QTest::keyClick(m.handle(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(m.opened, QList<QMenu *>{m.edit});
        // No item with that letter: nothing opens.
        m.opened.clear();
        QTest::keyClick(m.handle(), Qt::Key_Z, Qt::AltModifier);
        // Lets the event loop turn before checking, so that a popup opened with a delay would
        // still be caught.
        QTest::qWait(50);
        QVERIFY(m.opened.isEmpty());

        // Two items with the same letter: the first one only.
        ChromeTestWindow w;
        auto *bar = new QMenuBar(&w);
        QMenu *first = bar->addMenu(QStringLiteral("数据(&D)"));
        first->addAction(QStringLiteral("一"));
        QMenu *second = bar->addMenu(QStringLiteral("单据(&D)"));
        second->addAction(QStringLiteral("二"));
        QList<QMenu *> opened;
        for (QMenu *menu : {first, second})
            QObject::connect(menu, &QMenu::aboutToShow, [&opened, menu] { opened.append(menu); });
        applySkin(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        runSteps({[] { key(Qt::Key_Escape); }});
        QTest::keyClick(w.windowHandle(), Qt::Key_D, Qt::AltModifier);
        // Gives the second menu time to open after the first has closed; without the wait a late
        // opening would go unnoticed.
        QTest::qWait(100);
        QCOMPARE(opened, QList<QMenu *>{first});
        QVERIFY(!activePopup());
    }

    void leftAndRightWrapAround()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        // From item 1, Left wraps to 3, Right wraps back to 1, and the next Right goes to 2,
        // passing the command between them.
        runSteps({[] { key(Qt::Key_Left); }, [] { key(Qt::Key_Right); }, [] { key(Qt::Key_Right); },
                  [] { key(Qt::Key_Escape); }});
        m.click(1);
        // The outer parentheses keep the commas of the list from being read as separate macro
        // arguments.
        QCOMPARE(m.opened, (QList<QMenu *>{m.file, m.help, m.file, m.edit}));
        QVERIFY(!activePopup());
    }

    void submenus()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        QWidget *afterRight = nullptr, *afterLeft = nullptr;
        int currentInSubmenu = 0;
        bool submenuSkinned = false;
        runSteps({[&] {
                      for (int i = 0; i < 3; ++i) // to 最近, past the separator
                          key(Qt::Key_Down);
                  },
                  [&] {
                      // A step of its own, so that the highlight has settled before it and the
                      // submenu is open before the next step looks.
                      key(Qt::Key_Right); // opens the submenu
                  },
                  [&] {
                      afterRight = activePopup();
                      // The tracker goes on counting row items while a submenu is open, so this
                      // stays 1, the item whose menu holds the submenu.
                      currentInSubmenu = m.mb()->tracker()->current();
                      submenuSkinned = m.recent->style() == m.mb()->style();
                      key(Qt::Key_Left); // closes the submenu only
                  },
                  [&] {
                      afterLeft = activePopup();
                      // The same key as in the step before, but no submenu is open now, so it
                      // moves along the row from 1 to 3.
                      key(Qt::Key_Left); // the row item before, with wrap-around
                  },
                  [] { key(Qt::Key_Escape); }});
        m.click(1);
        QCOMPARE(afterRight, m.recent);
        QCOMPARE(currentInSubmenu, 1);
        QVERIFY(submenuSkinned);
        QCOMPARE(afterLeft, m.file);
        // The first menu is listed once: leaving the submenu uncovers it again without reopening
        // it.
        QCOMPARE(m.opened, (QList<QMenu *>{m.file, m.recent, m.help}));
        QCOMPARE(m.recent->style(), QApplication::style());
    }

    void mouseAlongTheRow()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        QWidget *afterOwnClick = nullptr;
        // The popup receives the mouse while it is open, so the move goes to it although the point
        // lies over the row. Being over another item, it switches menus.
        runSteps({[&] { mouseAt(m.file, QEvent::MouseMove, m.itemGlobal(2)); },
                  [&] { mouseAt(m.edit, QEvent::MouseMove, m.itemGlobal(2)); }, // its own item: nothing
                  [&] { mouseAt(m.edit, QEvent::MouseButtonPress, m.itemGlobal(2)); },
                  [&] {
                      afterOwnClick = activePopup();
                      key(Qt::Key_Escape);
                  }});
        m.click(1);
        // Hovering over or pressing the open menu's own item must neither close nor reopen it, so
        // it is listed only once.
        QCOMPARE(m.opened, (QList<QMenu *>{m.file, m.edit}));
        QCOMPARE(afterOwnClick, m.edit);
    }

    void disabledItemsAreNeverHighlighted()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        QAction *afterHover = nullptr, *afterDown = nullptr;
        runSteps({[&] {
                      const QPoint over = m.file->actionGeometry(m.disabledAct).center();
                      mouseAt(m.file, QEvent::MouseMove, m.file->mapToGlobal(over));
                  },
                  [&] {
                      // Read one step after the move, when the menu has had time to react to it.
                      afterHover = m.file->activeAction();
                      // Nothing is highlighted yet, so the count starts at the top: new, open,
                      // then the submenu's item, with the separator skipped.
                      for (int i = 0; i < 3; ++i) // to 最近
                          key(Qt::Key_Down);
                  },
                  [&] {
                      key(Qt::Key_Down); // past the disabled item
                  },
                  [&] {
                      afterDown = m.file->activeAction();
                      key(Qt::Key_Escape);
                  }});
        m.click(1);
        // No highlight at all is fine too; only the disabled item is ruled out.
        QVERIFY(afterHover != m.disabledAct);
        // Has to come before the text is read, as activeAction() may be null.
        QVERIFY(afterDown);
        QCOMPARE(afterDown->text(), QStringLiteral("退出(&X)"));
    }

    void ownerDrawnItems()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        QImage editShot;
        QRect radio, plain, check;
        QSize fileItem, fileSeparator, editItem;
        runSteps({[&] {
                      // Taken while the popup is open, when its items are laid out in the skin's
                      // style; the style is gone again after closing.
                      fileItem = m.file->actionGeometry(m.newAct).size();
                      const QList<QAction *> acts = m.file->actions();
                      fileSeparator = m.file->actionGeometry(acts[2]).size();
                      // Nothing is highlighted in this menu, so Right moves to the next row item
                      // and doesn't enter the submenu.
                      key(Qt::Key_Right);
                  },
                  [&] {
                      editShot = m.edit->grab().toImage();
                      // Item rectangles are in the popup's own coordinates, as the grabbed image
                      // is, so they serve below as pixel positions.
                      radio = m.edit->actionGeometry(m.readOnly);
                      plain = m.edit->actionGeometry(m.writable);
                      check = m.edit->actionGeometry(m.autoAct);
                      editItem = radio.size();
                      key(Qt::Key_Escape);
                  }});
        m.click(1);
        const QFont font = skinOf(&m.w)->MenuFont();
        const QFontMetrics fm(font);
        // The measured line height is the font's plus 1, and an item adds 8 to it, hence 9.
        QCOMPARE(fileItem.height(), fm.height() + 9);
        QCOMPARE(fileSeparator.height(), 6);
        const PopupMetrics fileMetrics = measurePopup(m.file, font);
        // The first menu has an item with a shortcut, so its width includes that column; the
        // second menu has none.
        QVERIFY(fileMetrics.shortcutWidth > 0);
        // The menu font's lines are taller than 13 pixels: the text starts clear of
        // the check box, and the items are wider by as much.
        const int textLeft = popupTextLeft(editItem.height());
        QVERIFY(textLeft > checkBoxRect(QRect(QPoint(), editItem)).right() + 3);
        // 38 is the extra width when the text starts at 24. Text that starts further right widens
        // the item by the difference: a start at 30 adds 6, as in the tall line case of
        // itemSizes_data().
        QCOMPARE(fileItem.width(), fileMetrics.textWidth + fileMetrics.shortcutWidth + 38 + textLeft - 24);
        // No shortcut column in this menu, so the extra width is 30 instead of 38.
        QCOMPARE(editItem.width(), measurePopup(m.edit, font).textWidth + 30 + textLeft - 24);

        // The items on the skin's background; a bullet for the checked radio
        // item, a check mark for the checked one, nothing for the other.
        const QColor back(175, 223, 167), ink(0, 0, 128);
        // A pixel near the item's corner, away from box and text, shows the plain background.
        QCOMPARE(QColor(editShot.pixel(radio.left() + 2, radio.top() + 1)), back);
        QCOMPARE(QColor(editShot.pixel(checkBoxRect(radio).center())), ink);
        QCOMPARE(QColor(editShot.pixel(checkBoxRect(plain).center())), back);
        int inkInCheck = 0;
        const QRect box = checkBoxRect(check);
        // Starts one pixel in and stops one short of the far sides, so the box's frame isn't
        // counted as part of the check mark.
        for (int y = box.top() + 1; y < box.bottom(); ++y)
            for (int x = box.left() + 1; x < box.right(); ++x)
                inkInCheck += QColor(editShot.pixel(x, y)) != back;
        QVERIFY(inkInCheck > 3);
        // The checked box is sunken: shadow at its top-left.
        QCOMPARE(QColor(editShot.pixel(checkBoxRect(radio).topLeft())), QColor(128, 128, 128));
        // Between the box and the text only the background: the text is clear of the box.
        for (const QRect &item : {radio, check}) {
            const QRect b = checkBoxRect(item);
            // QRect::right() is the last column still inside the box, so the gap begins one
            // further on.
            for (int x = b.right() + 1; x < item.left() + textLeft; ++x)
                for (int y = item.top(); y <= item.bottom(); ++y)
                    QCOMPARE(QColor(editShot.pixel(x, y)), back);
        }
    }

    void choosingAnItemTriggersItOnce()
    {
        MenuWindow m;
        QVERIFY(QTest::qWaitForWindowActive(&m.w, kPatienceMs));
        QSignalSpy spy(m.newAct, &QAction::triggered);
        // No Escape follows, because choosing an item closes the popup by itself and so ends the
        // blocked click below.
        runSteps({[&] { QTest::mouseClick(m.file, Qt::LeftButton, {}, m.file->actionGeometry(m.newAct).center()); }});
        m.click(1);
        // Compared with exactly 1, so that an action triggered twice by one click fails as well as
        // one not triggered.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!activePopup());
    }
};
QRX_TEST_CLASS(MenuBarTest)

#include "test_menubar.moc"
