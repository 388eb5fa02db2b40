// What Escape and Enter do in every window of the program, in one table: Escape closes
// a window only through its cancel button, Enter presses only the default button or
// does what the window gives Enter in that box; nothing else reacts. The push button
// that Enter presses shows the focus.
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
#include "core/AppState.h"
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
#include "widgets/SheetGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<QWidget *()>;
using Prepare = std::function<void(QWidget *)>;

// Parameters for the FrmYsDetail and FrmYfDetail rows. Code C1 and its name match the partner that
// escapeAndEnter inserts, so the new document refers to a partner that exists in the test
// database.
DocumentEntryWindow::Params newDocument()
{
    DocumentEntryWindow::Params p;
    p.mode = DocumentEntryWindow::Mode::New;
    p.corpCode = QStringLiteral("C1");
    p.corpName = QStringLiteral("单位一");
    return p;
}

// The grid the print windows serve, with a few rows.
SheetGrid *printedGrid()
{
    // Built on the first call and shared by every later row, so a change that one print window
    // makes to the grid is still there for the next. The printSource below stands outside this
    // initialiser and is therefore set again on each call.
    static SheetGrid *grid = [] {
        auto *g = new SheetGrid;
        g->SetColumnCount(2);
        g->SetRowCount(3);
        // Rows count from 1. Both %1 markers take the same number, so row 2 gets "2", a tab and
        // "行2".
        for (int r = 1; r <= 3; ++r)
            g->SetBlockText(1, r, QStringLiteral("%1\t行%1").arg(r));
        return g;
    }();
    // A print source that prints nothing, so that a pressed "打印" leaves no file.
    appState().printSource = 11;
    return grid;
}

// The widget that takes the keys of the control of this name.
QWidget *keyTarget(QWidget *window, const QString &name)
{
    // An empty name stands for the window itself, which lets a row send its key without choosing a
    // control.
    if (name.isEmpty())
        return window;
    QWidget *w = window->findChild<QWidget *>(name);
    // A SheetGrid is addressed by its own name, but focus and keys must go to the view inside it.
    // A name that is not found gives null here, the cast passes null through, and the caller gets
    // null to check.
    if (auto *grid = qobject_cast<SheetGrid *>(w))
        return grid->view();
    return w;
}

// Falls back to the class name, so an unnamed window still leaves a readable event such as "open:"
// followed by its class.
QString nameOf(const QObject *o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// Records, in order, every button pressed and every action triggered in the window and
// every modal window that opens meanwhile (which it closes at once).
class Witness : public QObject {
public:
    // Connects only to the buttons and actions that exist now, so it must be made after the window
    // is fully set up. It lives on the stack of the test and takes its connections with it when it
    // goes.
    explicit Witness(QWidget *window) : m_window(window)
    {
        // Buttons in other top-level windows owned by this one are left out, as are unnamed
        // buttons, which the expected text could not identify. The pressed signal comes before
        // clicked, so "press:" is recorded ahead of whatever the button's handler then opens.
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->window() == window && !b->objectName().isEmpty())
                connect(b, &QAbstractButton::pressed, this, [this, b] { m_events << QStringLiteral("press:") + nameOf(b); });
        // No row of the table expects an "action:" event, so a key that triggers any named action
        // makes its row fail.
        for (QAction *a : window->findChildren<QAction *>())
            if (!a->objectName().isEmpty())
                connect(a, &QAction::triggered, this, [this, a] { m_events << QStringLiteral("action:") + nameOf(a); });
        // A modal window opened with exec() keeps the key click from returning. This timer still
        // fires inside that nested event loop and closes the window, which lets the test go on.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // The window under test may be modal itself and must not be closed by its own witness.
            if (modal && modal != m_window && modal->isVisible()) {
                // The name is taken before close(), which may destroy the window. One that refused
                // to close would be recorded again at each tick.
                m_events << QStringLiteral("open:") + nameOf(modal);
                modal->close();
            }
        });
        m_timer.start(10);
    }
    QStringList events() const { return m_events; }

private:
    QWidget *m_window;
    QTimer m_timer;
    QStringList m_events;
};

} // namespace

// QFETCH and addColumn need these types known to the meta-type system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Prepare)

class WindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void escapeAndEnter_data()
    {
        // The table holds factories, not windows, because this function runs before the test body:
        // each window must be built after its own TestEnv and test records are in place.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QString>("focus"); // the control that has the focus (empty: the window)
        QTest::addColumn<int>("key");
        // An empty text means that the key did nothing visible here: no event, the window still
        // open and the focus unmoved.
        QTest::addColumn<QString>("expected"); // events, then "closed" or "focus:<control>"

        // Enter is the main key, Qt::Key_Return; the keypad's Qt::Key_Enter is not sent by this
        // table.
        const int esc = Qt::Key_Escape, enter = Qt::Key_Return;
        const Prepare none;
        // The window name serves only as a label in the row's tag; the factory decides what is
        // built. Without a prepare argument the function is empty and is skipped later.
        auto row = [](const char *window, const char *focus, int key, Factory make, const QString &expected,
                      Prepare prepare = {}) {
            // Gives tags such as "frmLogin Enter in TxtPwd", or "FrmMain Esc in window" when no
            // control is named.
            const QString tag = QStringLiteral("%1 %2 in %3").arg(QLatin1String(window),
                                                                 key == Qt::Key_Escape ? QStringLiteral("Esc")
                                                                                       : QStringLiteral("Enter"),
                                                                 QLatin1String(*focus ? focus : "window"));
            // The values must follow the order of the addColumn calls above.
            QTest::newRow(qPrintable(tag)) << make << prepare << QString::fromLatin1(focus) << key << expected;
        };
        // Runs before the Witness exists, so the lookup rows do not expect a "press:CmdAdd".
        const Prepare clickAdd = [](QWidget *w) { child<QAbstractButton>(w, "CmdAdd")->click(); };

        // Account sets, maintenance, settings, about box, log-in.
        const Factory chooser = [] { return new FrmCreatDB; };
        row("FrmCreatDB", "FpSpreadMain", esc, chooser, "");
        row("FrmCreatDB", "FpSpreadMain", enter, chooser, "closed"); // Enter on a row opens its set
        const Factory newSet = [] { return new FrmCreatDBInupt; };
        row("FrmCreatDBInupt", "TxtName", esc, newSet, "");
        row("FrmCreatDBInupt", "TxtName", enter, newSet, "press:CmdOk");
        const Factory maintenance = [] { return new frmDB; };
        row("frmDB", "BeginDate", esc, maintenance, "");
        row("frmDB", "BeginDate", enter, maintenance, ""); // it finishes the date, and no more
        // Two events in order: the press, then the modal window its handler opens. The witness
        // closes that window, and as the focus is back on cmdCover no "focus:" entry follows.
        row("frmDB", "cmdCover", enter, maintenance, "press:cmdCover open:FrmFindBackFile");
        const Factory backup = [] { return new FrmBackUp; };
        row("FrmBackUp", "Text1", esc, backup, "");
        row("FrmBackUp", "Text1", enter, backup, "press:Command1");
        const Factory restoreFile = [] { return new FrmFindBackFile; };
        row("FrmFindBackFile", "File1", esc, restoreFile, "");
        row("FrmFindBackFile", "File1", enter, restoreFile, "press:Command1 closed");
        const Factory settings = [] { return new FrmSystemInfo; };
        row("FrmSystemInfo", "TxtName", esc, settings, "");
        row("FrmSystemInfo", "TxtName", enter, settings, "");
        // Enter moves on to the next box here, while the row above shows that TxtName keeps the
        // focus.
        row("FrmSystemInfo", "TxtYSCode", enter, settings, "focus:TxtYFCode");
        const Factory about = [] { return new frmAbout; };
        // The one button answers both keys: Escape and Enter each press cmdOK.
        row("frmAbout", "cmdOK", esc, about, "press:cmdOK closed");
        row("frmAbout", "", enter, about, "press:cmdOK closed");
        const Factory main = [] { return new FrmMain; };
        row("FrmMain", "", esc, main, "");
        row("FrmMain", "", enter, main, "");
        const Factory login = [] { return new frmLogin; };
        row("frmLogin", "TxtPwd", esc, login, "");
        row("frmLogin", "TxtPwd", enter, login, "closed"); // the administrator's empty password logs in

        // Partners, employees, operators.
        const Factory corps = [] { return new FrmCorp(ListWindow::Mode::Maintain); };
        row("FrmCorp", "FpSpreadMain", esc, corps, "");
        row("FrmCorp", "FpSpreadMain", enter, corps, "closed"); // Enter in the grid picks the row
        const Factory corpInput = [] { return new FrmCorpInput; };
        row("FrmCorpInput", "txtCode", esc, corpInput, "");
        // The window stays open after the press, so the focus is compared and its move from
        // txtCode to txtName is added.
        row("FrmCorpInput", "txtCode", enter, corpInput, "press:CmdOk focus:txtName"); // the save asks for a name
        const Factory employees = [] { return new FrmEmployee; };
        row("FrmEmployee", "FpSpreadMain", esc, employees, "");
        row("FrmEmployee", "FpSpreadMain", enter, employees, "");
        const Factory employeeInput = [] { return new FrmEmployeeInput({}, true); };
        row("FrmEmployeeInput", "TxtYGCode", esc, employeeInput, "");
        row("FrmEmployeeInput", "TxtYGCode", enter, employeeInput, "press:CmdOk focus:TxtYGName");
        const Factory operators = [] { return new FrmOperator; };
        row("FrmOperator", "FpSpreadMain", esc, operators, "");
        row("FrmOperator", "FpSpreadMain", enter, operators, "");
        const Factory operatorInput = [] { return new FrmOperatorInput({}, true); };
        row("FrmOperatorInput", "TxtId", esc, operatorInput, "");
        row("FrmOperatorInput", "TxtId", enter, operatorInput, "press:CmdOk focus:TxtName");

        // Goods.
        const Factory goods = [] { return new FrmGoods(ListWindow::Mode::Maintain); };
        row("FrmGoods", "FpSpreadMain", esc, goods, "");
        row("FrmGoods", "FpSpreadMain", enter, goods, ""); // the maintained list hands no pick on
        const Factory goodsPicker = [] { return new FrmGoods(ListWindow::Mode::Pick); };
        // Same class and key as in the maintained list; only the mode differs, and with Pick the
        // window closes.
        row("FrmGoods picker", "FpSpreadMain", enter, goodsPicker, "closed");
        const Factory goodsInput = [] { return new FrmGoodsInput; };
        row("FrmGoodsInput", "TxtGoodsNoID", esc, goodsInput, "");
        // Enter steps to the next box without pressing any named button.
        row("FrmGoodsInput", "TxtGoodsNoID", enter, goodsInput, "focus:TxtGoodsName");
        const std::pair<const char *, Factory> lookups[] = {{"FrmGoodsType", [] { return new FrmGoodsType; }},
                                                             {"FrmGoodsUnit", [] { return new FrmGoodsUnit; }},
                                                             {"FrmGoodsAddress", [] { return new FrmGoodsAddress; }}};
        // Each lookup window gets two rows, both with its add button clicked first.
        for (const auto &[name, make] : lookups) {
            row(name, "TxtCode", esc, make, "", clickAdd);
            row(name, "TxtCode", enter, make, "focus:TxtName", clickAdd);
        }

        // Business handling.
        const Factory ledger = [] { return new FrmBusiness; };
        row("FrmBusiness", "BeginDate", esc, ledger, "");
        row("FrmBusiness", "BeginDate", enter, ledger, "");
        // FrmCorp is closed by the witness without a pick, and the focus must be back in the box,
        // or a "focus:" entry would be added.
        row("FrmBusiness", "TxtCorpName", enter, ledger, "open:FrmCorp");
        const Factory settlement = [] { return new FrmJzDetail(QStringLiteral("C1"), QStringLiteral("单位一")); };
        row("FrmJzDetail", "txtCode", esc, settlement, "");
        row("FrmJzDetail", "BeginDate", enter, settlement, "");
        row("FrmJzDetail", "txtJZRemark", enter, settlement, "");
        const Factory ys = [] { return new FrmYsDetail(newDocument()); };
        const Factory yf = [] { return new FrmYfDetail(newDocument()); };
        // Only the first element spells out the pair type; the list's element type is deduced from
        // it and the second follows.
        for (const auto &[name, make] : {std::pair<const char *, Factory>{"FrmYsDetail", ys}, {"FrmYfDetail", yf}}) {
            row(name, "txtCode", esc, make, "");
            row(name, "ReturnDate", esc, make, "");
            row(name, "txtCode", enter, make, "");
            row(name, "ReturnDate", enter, make, "");
            row(name, "BeginDate", enter, make, "");
        }

        // Analysis and statistics.
        const Factory aging = [] { return new FrmAnalysis; };
        row("FrmAnalysis", "BeginDate", esc, aging, "");
        row("FrmAnalysis", "BeginDate", enter, aging, "");
        row("FrmAnalysis", "TxtCorpName", enter, aging, "");
        const Factory alerts = [] { return new FrmAlertYsyf; };
        row("FrmAlertYsyf", "cboTypeName", esc, alerts, "");
        row("FrmAlertYsyf", "cboTypeName", enter, alerts, "");
        row("FrmAlertYsyf", "TxtCorpName", enter, alerts, "open:FrmCorp"); // a key that types picks too
        // Escape must not count as one of the typing keys that open the partner list from this
        // box.
        row("FrmAlertYsyf", "TxtCorpName", esc, alerts, "");
        const Factory stat = [] { return new FrmStatNoPay; };
        row("FrmStatNoPay", "BeginDate", esc, stat, "");
        row("FrmStatNoPay", "BeginDate", enter, stat, "");
        row("FrmStatNoPay", "EndDate", enter, stat, "");
        row("FrmStatNoPay", "cboCorpName", enter, stat, "");
        const Factory statGoods = [] { return new FrmStatGoods; };
        row("FrmStatGoods", "EndDate", esc, statGoods, "");
        row("FrmStatGoods", "BeginDate", enter, statGoods, "");
        row("FrmStatGoods", "EndDate", enter, statGoods, "");

        // Printing.
        const Factory setup = [] { return new FrmSharePageSetup(printedGrid(), nullptr); };
        row("FrmSharePageSetup", "pagemargin2", esc, setup, "");
        row("FrmSharePageSetup", "pagemargin2", enter, setup, "");
        const Factory printDialog = [] { return new FrmSharePrintDlg(printedGrid(), 1); };
        row("FrmSharePrintDlg", "", esc, printDialog, "press:Command3 closed");
        // The press runs the button's real handler, which is why printedGrid() sets a print source
        // that leaves no file.
        row("FrmSharePrintDlg", "", enter, printDialog, "press:Command2 closed");
        const Factory preview = [] { return new FrmPrintPreview(printedGrid(), 5); };
        row("FrmPrintPreview", "", esc, preview, "");
        row("FrmPrintPreview", "", enter, preview, "");

        // Import.
        const std::pair<const char *, Factory> imports[] = {{"FrmImportCorp", [] { return new FrmImportCorp; }},
                                                             {"FrmImportEmployee", [] { return new FrmImportEmployee; }},
                                                             {"FrmImportGoods", [] { return new FrmImportGoods; }}};
        for (const auto &[name, make] : imports) {
            row(name, "", esc, make, "");
            row(name, "", enter, make, "");
        }
    }

    void escapeAndEnter()
    {
        QFETCH(Factory, make);
        QFETCH(Prepare, prepare);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, expected);
        // Declared before the window, so it is destroyed after it and the database outlives the
        // window that uses it.
        TestEnv env;
        // Inserted before make(), so windows that load their lists on opening find one record to
        // show and to pick.
        env.db().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '单位一')");
        env.db().exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName) VALUES ('G1', '螺丝')");
        env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')");

        // Owned here and still read after it has closed, so a window in this table must not delete
        // itself on closing.
        std::unique_ptr<QWidget> w(make());
        w->show();
        w->activateWindow();
        // A control gets the keyboard focus only in the active window, so this wait has to come
        // before setFocus().
        QVERIFY(QTest::qWaitForWindowActive(w.get(), kPatienceMs));
        if (prepare)
            prepare(w.get());
        QWidget *target = keyTarget(w.get(), focus);
        QVERIFY2(target, qPrintable(QStringLiteral("no control ") + focus));
        target->setFocus(Qt::OtherFocusReason);
        // The window itself is exempt, because it may not take the focus or may leave it with a
        // child.
        QVERIFY(target->hasFocus() || target == w.get());
        // Taken after the setup, so that only a focus move caused by the key is reported.
        QWidget *before = QApplication::focusWidget();

        // Made after prepare and setFocus, so that nothing done to set up the row is recorded.
        Witness witness(w.get());
        QTest::keyClick(target, Qt::Key(key));
        processPendingEvents(); // queued work and a modal window the key opened

        QStringList seen = witness.events();
        // A closed window ends the record, as the focus then lies elsewhere and says nothing.
        // Otherwise a move is added only if some widget still has the focus.
        if (!w->isVisible())
            seen << QStringLiteral("closed");
        else if (QApplication::focusWidget() != before && QApplication::focusWidget())
            seen << QStringLiteral("focus:") + nameOf(QApplication::focusWidget());
        // For example "press:CmdOk" and "focus:txtName" join to "press:CmdOk focus:txtName"; order
        // counts, and any extra event fails the row.
        QCOMPARE(seen.join(u' '), expected);
    }

    // Every push button that can take the focus paints a mark while it has it, however
    // the focus came (here not by a key), in skinned windows, an unskinned one and a
    // message box.
    void focusedPushButtonsShowIt_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("skinned");
        QTest::newRow("frmDB") << Factory([] { return new frmDB; }) << true;
        QTest::newRow("FrmCorpInput") << Factory([] { return new FrmCorpInput; }) << true;
        QTest::newRow("FrmCreatDB") << Factory([] { return new FrmCreatDB; }) << true;
        QTest::newRow("FrmBackUp unskinned") << Factory([] { return new FrmBackUp; }) << false;
        QTest::newRow("message box") << Factory([] {
            return new QMessageBox(QMessageBox::Question, QStringLiteral("请确认"), QStringLiteral("确定吗？"),
                                   QMessageBox::Yes | QMessageBox::No);
        }) << false;
    }
    void focusedPushButtonsShowIt()
    {
        QFETCH(Factory, make);
        QFETCH(bool, skinned);
        TestEnv env;
        // The setting has to be in place while the window is built. It is put back before the
        // first check, since a failing check leaves the function at once and would otherwise pass
        // an unskinned state on to later tests.
        setSkinEnabled(skinned);
        std::unique_ptr<QWidget> w(make());
        setSkinEnabled(true);
        // Makes sure the row tests the kind of window it names.
        QCOMPARE(skinOf(w.get()) != nullptr, skinned);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), kPatienceMs));
        int buttons = 0;
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            // Buttons that are hidden, disabled, unable to take the focus or in another window
            // have no mark to show.
            if (b->window() != w.get() || !b->isVisible() || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus)
                continue;
            ++buttons;
            // The window may have given this button the focus when it opened; without clearing it,
            // both pictures would show the mark and be equal.
            b->clearFocus();
            const QImage plain = b->grab().toImage();
            b->setFocus(Qt::OtherFocusReason);
            QVERIFY(b->hasFocus());
            // The pictures are compared pixel by pixel, so any visible difference counts as the
            // mark.
            QVERIFY2(b->grab().toImage() != plain, qPrintable(nameOf(b) + QStringLiteral(" shows no focus")));
        }
        // Keeps the test from passing with nothing checked. The message box, with Yes and No, just
        // reaches the two.
        QVERIFY(buttons >= 2);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QRX_TEST_CLASS(WindowKeysTest)
#include "test_window_keys.moc"
