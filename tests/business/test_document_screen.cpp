// The document window on a screen 800 pixels high, where it was seen: opened in the
// amount form it stands centred; grown to the goods lines it moves up and stays whole
// on the screen. The offscreen screen's size is set when a process starts, so the test
// runs in a child process of this executable with a 1280 x 800 screen.
#include "ScreenChild.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "test_ledger_fixture.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

const char kChild[] = "document-on-1280x800";

class GrowingDocumentWindow : public QObject {
    Q_OBJECT
private slots:
    void growsAndStaysWhole()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen, QRect(0, 0, 1280, 800));
        TestEnv env;
        fx::addAmountFormPartner();
        DocumentEntryWindow::Params p;
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        DocumentEntryWindow w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QCOMPARE(w.frameGeometry().height(), 4600 / 15 + 59);
        QCOMPARE(w.frameGeometry().top(), (800 - (4600 / 15 + 59)) / 2);

        child<QCheckBox>(&w, "ChkShowFpspread")->click();
        QCOMPARE(w.frameGeometry().height(), 8800 / 15 + 59);
        QVERIFY2(screen.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("at %1,%2").arg(w.frameGeometry().left()).arg(w.frameGeometry().top())));
        QCOMPARE(w.frameGeometry().bottom(), screen.bottom()); // moved up no further than it must
    }
};

int runOnSmallScreen(const QStringList &arguments)
{
    GrowingDocumentWindow test;
    return QTest::qExec(&test, QStringList{QStringLiteral("child")} + arguments);
}
const int kChildRegistered = TestRegistry::addChild(kChild, runOnSmallScreen);

} // namespace

class DocumentScreenTest : public QObject {
    Q_OBJECT
private slots:
    void grownWindowStaysWholeOnAnEightHundredPixelScreen()
    {
        const QString failure = screenchild::failureOnScreen(kChild, QSize(1280, 800));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QRX_TEST_CLASS(DocumentScreenTest)
#include "test_document_screen.moc"
