// The voucher's print preview on a 1024 x 768 screen: it opens whole on the screen, as
// high as Qt opens it, with every button of its toolbar shown, none of them behind the
// toolbar's overflow button.
// The offscreen screen's size is set when a process starts, so the test runs in a child
// process of this executable.
#include "ScreenChild.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "business/Voucher.h"
#include "test_settlement_fixture.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTest>
#include <QToolBar>

namespace {

const char kChild[] = "voucher-preview-on-1024x768";

class VoucherPreviewOnScreen : public QObject {
    Q_OBJECT
private slots:
    void everyButtonShows()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen, QRect(0, 0, 1024, 768));
        TestEnv env;
        settletest::addCorp("C01", "甲公司");
        settletest::addEmployee("E1", "赵一");
        setPrinterProbe([] { return true; });
        DocumentEntryWindow::Params params;
        params.corpCode = QStringLiteral("C01");
        params.corpName = QStringLiteral("甲公司");
        params.defaultEmployeeCode = QStringLiteral("E1");
        DocumentEntryWindow w(params);
        w.lineGrid()->SetBlockText(1, 1, QStringLiteral("G1\t螺丝\t五金\t广州\t个\t2\t5\t10.00\t"));
        w.recalcTotals();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));

        bool opened = false;
        QRect frame;
        QStringList hidden;
        onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
            opened = true;
            frame = preview->frameGeometry();
            const auto *bar = preview->findChild<QToolBar *>();
            for (QAction *a : bar ? bar->actions() : QList<QAction *>()) {
                const QWidget *button = bar->widgetForAction(a);
                if (!a->isSeparator() && (!button || !button->isVisible()))
                    hidden << (a->text().isEmpty() ? a->toolTip() : a->text());
            }
            if (!bar)
                hidden << QStringLiteral("no toolbar");
            preview->reject();
        });
        child<QAction>(&w, "ToolBarPrint")->trigger();
        setPrinterProbe(nullptr);
        QVERIFY(opened);
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("hidden: ") + hidden.join(QStringLiteral(", "))));
        // as high as Qt opens it (two thirds of the screen), with room for the page
        QVERIFY2(screen.contains(frame) && frame.height() >= screen.height() * 2 / 3, qPrintable(QStringLiteral("%1 x %2 at %3,%4")
                                                        .arg(frame.width())
                                                        .arg(frame.height())
                                                        .arg(frame.left())
                                                        .arg(frame.top())));
    }
};

int runOnScreen(const QStringList &arguments)
{
    VoucherPreviewOnScreen test;
    return QTest::qExec(&test, QStringList{QStringLiteral("child")} + arguments);
}
const int kChildRegistered = TestRegistry::addChild(kChild, runOnScreen);

} // namespace

class VoucherPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void wholeToolbarOnA1024x768Screen()
    {
        const QString failure = screenchild::failureOnScreen(kChild, QSize(1024, 768));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QRX_TEST_CLASS(VoucherPreviewTest)
#include "test_voucher_preview.moc"
