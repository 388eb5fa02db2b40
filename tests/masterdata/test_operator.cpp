/*
 * Drives the operator list and its entry window as a user would, then compares prompts, grid
 * cells, stored rows and the rights a later log-in gives. A test sets up a TestEnv, puts in
 * operators with insertOperator, opens a window and triggers a toolbar action. Add and Modify open
 * the entry window in a nested modal loop, so trigger() returns after that window closes. An
 * EntryDriver made beforehand therefore does the typing and checking from inside the loop, and the
 * test goes on with what is left in the database and the grid. The logged-in operator lives in the
 * shared appState(), which decides what the windows allow.
 */
#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "app/FrmMain.h"
#include "app/frmLogin.h"
#include "business/FrmBusiness.h"
#include "core/AppState.h"
#include "masterdata/FrmOperator.h"
#include "masterdata/FrmOperatorInput.h"
#include "masterdata/services/OperatorService.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// Toolbar positions of the operator list.
enum Button { Add = 1, Modify = 2, Delete = 3, Guide = 5, Exit = 7 };

// A refusal is this prefix, the operator's name and one of the tails below, which is why the tails
// start with a comma. Messages are compared whole, so a changed character in any part fails the
// test.
const QString kAdminPrefix = QStringLiteral("此次登录软件的操作者为：");
const QString kAddRefused = QStringLiteral("，其只能对自身进行修改和删除，没有增加操作人员的权限，如需添加其它操作员只有以管理员身份登录才能添加，请以管理员身份重新登录软件后再进行此操作！");
const QString kModifyRefused = QStringLiteral("，其只能对自身进行修改，如需修改其它操作员只有以管理员身份登录才能修改，请以管理员身份重新登录软件后再进行此操作！");
const QString kDeleteRefused = QStringLiteral("，其只能对自身进行删除，如需删除其它操作员只有以管理员身份登录才能删除，请以管理员身份重新登录软件后再进行此操作！");
const QString kRightsFocus = QStringLiteral("，只有管理员才具有修改所有人员权限的权力，如需修改操作员权限请以管理员身份重新登录软件后再进行此操作！");
const QString kMismatch = QStringLiteral("两次密码不同，请重新输入");
const QString kDuplicate = QStringLiteral("操作员信息中已存在此编号，请重新输入新的编号！");

// Writes the row straight into the table, past the checks of the entry window, so a test can store
// what a save would refuse, such as null rights or an operator with no rights. The tests call it
// before they build the list, which then shows the row.
void insertOperator(const QString &code, const QString &name, const QVariant &password = QString(),
                    const QVariant &rights = QStringLiteral("000000"), const QVariant &remark = QVariant())
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode,FName,FPassWord,FRight,FRemark) VALUES (?,?,?,?,?)"),
                  {code, name, password, rights, remark});
}

// Changes the code and name in the shared state without a password check. The rights in appState()
// stay as they were; tests that need real rights go through logInThroughWindow.
void logIn(const QString &code, const QString &name)
{
    appState().operatorCode = code;
    appState().operatorName = name;
}

// Logs in through the log-in window as the operator listed under name, with the typed
// password: the window's result (Accepted when the log-in succeeds; it stays open
// otherwise).
int logInThroughWindow(const QString &name, const QString &password)
{
    // Emptied first, so that what a test finds in appState() afterwards was put there by this
    // log-in and not by an earlier one.
    appState().operatorCode.clear();
    appState().operatorName.clear();
    appState().operatorRights.clear();
    frmLogin login;
    // show() returns at once, unlike exec(), so the steps below can work on the window in a
    // straight line.
    login.show();
    auto *user = child<QComboBox>(&login, "CmbUser");
    const int at = user->findText(name);
    // -1 is neither Rejected (0) nor Accepted (1), so a name that is not listed fails a comparison
    // with either.
    if (at < 0) // not listed as the operators now stand
        return -1;
    user->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
    // Emitting it by hand lets the window react as it would to a picked name.
    emit user->activated(at);
    child<QLineEdit>(&login, "TxtPwd")->setText(password);
    // The log-in is started from a label, which has no click() as a button has, so a real mouse
    // event is sent.
    QTest::mouseClick(child<QLabel>(&login, "Label3"), Qt::LeftButton);
    return login.result();
}

// Runs fn on every operator entry window as it shows (its modal loop running), then
// closes the window as "退  出" does.
class EntryDriver : public QObject {
public:
    // The filter sits on the application because the entry window does not exist yet when the
    // driver is made. Create the driver before the trigger, and after the locals its function
    // captures by reference, so that it is destroyed before them.
    explicit EntryDriver(std::function<void(FrmOperatorInput *)> fn = {}) : m_fn(std::move(fn))
    {
        qApp->installEventFilter(this);
    }
    // Runs before the members are destroyed, so no further Show event can reach m_fn once it is
    // gone.
    ~EntryDriver() override { qApp->removeEventFilter(this); }
    // Counts entry windows that were shown, whatever their save did. Tests use 0 to prove that a
    // refusal came before a window was opened.
    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            // An application filter sees the Show events of all widgets, child boxes included; the
            // cast lets through just the entry windows.
            if (auto *w = qobject_cast<FrmOperatorInput *>(o)) {
                ++m_shown;
                // The Show event comes before the window's modal loop runs. A queued call waits
                // for that loop, so the function meets a window that is ready for input. With w as
                // its context the call is dropped if the window is destroyed first; the driver
                // itself has to outlive the window.
                QMetaObject::invokeMethod(
                    w,
                    [this, w] {
                        // A driver made without a function only counts the windows and closes
                        // them.
                        if (m_fn)
                            m_fn(w);
                        // Closing is what lets the blocked trigger() return. A QCOMPARE that fails
                        // inside the function leaves just that function, so this line still runs
                        // and the test does not hang.
                        child<QPushButton>(w, "CmdClose")->click();
                    },
                    Qt::QueuedConnection);
            }
        }
        // False passes the event on; true would keep the window from handling its own Show event.
        return false;
    }

private:
    // Runs again for every entry window shown during the driver's life, so a function that serves
    // several windows has to tell them apart, by isAddMode() or by the code box.
    std::function<void(FrmOperatorInput *)> m_fn;
    int m_shown = 0;
};

QLineEdit *box(FrmOperatorInput *w, const char *name) { return child<QLineEdit>(w, name); }
QPlainTextEdit *remark(FrmOperatorInput *w) { return child<QPlainTextEdit>(w, "TxtRemark"); }
// i counts from 0 and matches the character position in a rights string, while names() counts
// rights from 1: right 1 is chkRight_0. The temporary behind qPrintable lives until the full
// expression ends, so the pointer holds for the call.
QCheckBox *rightBox(FrmOperatorInput *w, int i)
{
    return child<QCheckBox>(w, qPrintable(QStringLiteral("chkRight_%1").arg(i)));
}
// click() returns when the save is done, prompts included, so the next line can check the result.
// An answer to a question has to be set before this call.
void ok(FrmOperatorInput *w) { child<QPushButton>(w, "CmdOk")->click(); }

// Ticks the rights boxes as a string of "0" and "1".
void tick(FrmOperatorInput *w, const QString &rights)
{
    // The string needs at least six characters. "100101" ticks boxes 0, 3 and 5 and clears the
    // others. setChecked moves no focus, so it does not set off the message tied to entering a
    // rights box.
    for (int i = 0; i < 6; ++i)
        rightBox(w, i)->setChecked(rights.at(i) == u'1');
}

// The ticks and the enabled states of the entry window's boxes, e.g. "add code remark rights 000000".
QString entryState(FrmOperatorInput *w)
{
    // Words are added for what is enabled, and the ticks come last. An ordinary row opened for
    // modifying gives "remark rights 110000"; the administrator's own gives just "111111", since
    // code, remark and rights are all disabled there.
    QStringList s;
    if (w->isAddMode())
        s << QStringLiteral("add");
    if (box(w, "TxtId")->isEnabled())
        s << QStringLiteral("code");
    if (remark(w)->isEnabled())
        s << QStringLiteral("remark");
    // Counted instead of testing one box, so that a window with a part of the boxes enabled reads
    // "some-rights". No expected value holds that word, so such a window fails the comparison.
    int enabled = 0;
    for (int i = 0; i < 6; ++i)
        enabled += rightBox(w, i)->isEnabled() ? 1 : 0;
    if (enabled == 6)
        s << QStringLiteral("rights");
    else if (enabled > 0)
        s << QStringLiteral("some-rights");
    // The ticks are added in every case, which keeps the state of a shown window apart from the
    // empty string that stands for no window.
    s << w->rights();
    return s.join(u' ');
}

void fill(FrmOperatorInput *w, const QString &code, const QString &name, const QString &password,
          const QString &again, const QString &remarkText = QString())
{
    // setText would also change a disabled box, so the test on isEnabled keeps to what a user
    // could type. A modify can therefore pass an empty code without wiping the one shown.
    if (box(w, "TxtId")->isEnabled())
        box(w, "TxtId")->setText(code);
    box(w, "TxtName")->setText(name);
    box(w, "TxtPd")->setText(password);
    box(w, "TxtPWagain")->setText(again);
    // When the remark is enabled it is replaced even if the caller gave none, so a modify through
    // fill() without remarkText empties the stored remark.
    if (remark(w)->isEnabled())
        remark(w)->setPlainText(remarkText);
}

// Builds the text expected in the rights column: positions count from 1, so {1, 3, 5} takes
// entries 0, 2 and 4 of rightNames(), joined by two blanks. An empty list gives an empty string,
// which is the cell of "000000".
QString names(const QList<int> &positions)
{
    QStringList out;
    for (int k : positions)
        out << operators::rightNames().at(k - 1);
    return out.join(QStringLiteral("  "));
}

} // namespace

// Covers the list window: its shape, who may press which button, rows without data, growth past 50
// rows and database errors. Tests that do not call logIn run as the administrator, the operator in
// place once TestEnv is built.
class OperatorListTest : public QObject {
    Q_OBJECT
private slots:
    void windowShape()
    {
        // Has to come first, since the insert and the windows work on the database and state it
        // prepares. The table already holds operator 001, so an inserted 002 lands in row 2.
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("abc"), QStringLiteral("101010"),
                       QStringLiteral("备注"));
        FrmOperator list;
        QCOMPARE(list.windowTitle(), QStringLiteral("操作员管理（此次登录者：管理员）"));
        // The divisions give 819 by 475, which skinnedSize turns into the size expected of the
        // window.
        QCOMPARE(list.size(), skinnedSize(QSize(12285 / 15, 7125 / 15)));
        QCOMPARE(child<QGroupBox>(&list, "Frame1")->title(), QStringLiteral("操作员信息列表"));
        SheetGrid *grid = child<SheetGrid>(&list, "FpSpreadMain");
        const QStringList headers = {"操作员编号", "操作员姓名", "操作员密码", "操作员权限", "备    注"};
        QCOMPARE(grid->GetColumnCount(), 5);
        // Grid columns count from 1 and the list of headers from 0.
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(grid->GetHeaderText(c), headers[c - 1]);
        // With two operators the grid still has 50 rows. GetRowCount counts the padding as well;
        // GetDataRowCount counts the rows that hold an operator.
        QCOMPARE(grid->GetRowCount(), 50);
        QVERIFY(grid->IsLockEnforced());
        // RowTexts gives the real text of the cells, so the password reads "abc" here even though
        // the screen shows it masked. The rights "101010" become the names of rights 1, 3 and 5.
        QCOMPARE(grid->RowTexts(2), (QStringList{"002", "张三", "abc", names({1, 3, 5}), "备注"}));
        // The password column is masked in every row, data or not.
        QCOMPARE(grid->GetCellType(3), CellType::Password);
        // Rows 1 and 2 hold operators and row 50 is padding. The three characters must show as
        // three stars in each of them. The model counts from 0, so column 3 of row r is index (r -
        // 1, 2).
        for (int r : {1, 2, 50})
            grid->SetText(3, r, QStringLiteral("x'y"));
        for (int r : {1, 2, 50})
            QCOMPARE(grid->model()->index(r - 1, 2).data().toString(), QStringLiteral("***"));

        const QStringList captions = {"增  加", "修  改", "删  除", "", "操作指南", "", "退  出"};
        // An empty caption stands for a separator. Separators take up positions too, at 4 and 6,
        // which is why Guide is 5 and Exit is 7 in the enum.
        for (int p = 1; p <= captions.size(); ++p) {
            QVERIFY(list.button(p));
            QCOMPARE(list.button(p)->isSeparator(), captions[p - 1].isEmpty());
            if (!captions[p - 1].isEmpty())
                QCOMPARE(list.button(p)->text(), captions[p - 1]);
        }
        // One past the last position gives null, so the bar holds exactly seven entries.
        QVERIFY(!list.button(8));
        QCOMPARE(list.button(Exit)->toolTip(), QStringLiteral("退出当前窗口"));

        list.button(Guide)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Information);
        const QStringList guide = env.prompts().lastMessage().split(u'\n');
        // The number of lines, the start of the first and the end of the last are checked; the
        // second line may change without failing the test.
        QCOMPARE(guide.size(), 3);
        QVERIFY(guide[0].startsWith(QStringLiteral("　　第一、管理员是系统默认的最高权限管理者")));
        QVERIFY(guide[2].endsWith(QStringLiteral("提高业务和系统操作安全性！")));
    }

    // The rights column and the entry window's ticks read a stored string as a log-in
    // grants it. (The column holds six characters; longer strings are read alike by
    // the same function, see the service test.)
    void rightsShownAsNames_data()
    {
        // A QVariant, because one of the rows needs a database null and not an empty string.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ticks");
        QTest::newRow("000000") << QVariant(QStringLiteral("000000")) << QString() << "000000";
        QTest::newRow("null") << QVariant() << QString() << "000000";
        // A blank counts as a right not granted and keeps its place. The ones stand at positions 2
        // to 5, giving "011110"; trimming first would have moved them to rights 1 to 4.
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 1111 ")) << names({2, 3, 4, 5}) << "011110";
        QTest::newRow("101010") << QVariant(QStringLiteral("101010")) << names({1, 3, 5}) << "101010";
        QTest::newRow("111111") << QVariant(QStringLiteral("111111")) << names({1, 2, 3, 4, 5, 6}) << "111111";
    }
    void rightsShownAsNames()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QFETCH(QString, ticks);
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"), QString(), stored);
        FrmOperator list;
        QCOMPARE(list.grid()->GetText(4, 2), text);
        QString seen;
        EntryDriver driver([&](FrmOperatorInput *w) { seen = w->rights(); });
        // Modify works on the focused row, so the focus has to be on row 2 before the trigger.
        list.grid()->FocusCell(1, 2);
        list.button(Modify)->trigger();
        QCOMPARE(driver.shown(), 1);
        QCOMPARE(seen, ticks);
    }

    // Who may do what: the administrator "001" and an ordinary operator, on their own
    // row and on another's, pressing add, modify and delete (a question is answered Yes).
    void permissionMatrix_data()
    {
        QTest::addColumn<bool>("admin");
        // Own means the row of whoever is logged in: row 1 for the administrator, row 2 for the
        // clerk.
        QTest::addColumn<bool>("ownRow");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("entry");        // entryState of the shown entry window; empty = none shown
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("deleted");      // code deleted, if any

        const QString question1 = QStringLiteral("是否要永久删除名称为：管理员的操作员信息记录!");
        const QString question2 = QStringLiteral("是否要永久删除名称为：张三的操作员信息记录!");
        const QString done = QStringLiteral("删除记录成功!");
        // The beginning of each refusal to the clerk; the tail for the pressed button is added in
        // the rows below.
        const QString clerk = kAdminPrefix + QStringLiteral("张三");
        const QString none;
        const QStringList quiet;

        // Add does not depend on the focused row: the administrator gets the same empty window
        // from either, and the clerk the same refusal.
        QTest::newRow("admin, own row, add") << true << true << int(Add) << "add code remark rights 000000" << quiet << none;
        QTest::newRow("admin, other row, add") << true << false << int(Add) << "add code remark rights 000000" << quiet
                                               << none;
        QTest::newRow("clerk, own row, add") << false << true << int(Add) << "" << QStringList{clerk + kAddRefused} << none;
        QTest::newRow("clerk, other row, add") << false << false << int(Add) << "" << QStringList{clerk + kAddRefused}
                                               << none;

        // The administrator's own window shows all six rights ticked, but code, remark and rights
        // are disabled, so just the ticks are left in the state string.
        QTest::newRow("admin, own row, modify") << true << true << int(Modify) << "111111" << quiet << none;
        QTest::newRow("admin, other row, modify") << true << false << int(Modify) << "remark rights 110000" << quiet
                                                  << none;
        // The clerk's own window has the same boxes enabled as the administrator's view of that
        // row. The limit on rights lies in the save, which ordinaryOperator() checks.
        QTest::newRow("clerk, own row, modify") << false << true << int(Modify) << "remark rights 110000" << quiet
                                                << none;
        QTest::newRow("clerk, other row, modify") << false << false << int(Modify) << ""
                                                  << QStringList{clerk + kModifyRefused} << none;

        // The question comes before the refusal, so answering Yes gives two messages and still
        // deletes nothing.
        QTest::newRow("admin, own row, delete") << true << true << int(Delete) << ""
                                                << QStringList{question1, QStringLiteral("系统管理员不可以删除！")} << none;
        QTest::newRow("admin, other row, delete") << true << false << int(Delete) << "" << QStringList{question2, done}
                                                  << "002";
        // An ordinary operator may delete its own record, and does so while logged in as that
        // operator.
        QTest::newRow("clerk, own row, delete") << false << true << int(Delete) << "" << QStringList{question2, done}
                                                << "002";
        QTest::newRow("clerk, other row, delete") << false << false << int(Delete) << ""
                                                  << QStringList{clerk + kDeleteRefused} << none;
    }
    void permissionMatrix()
    {
        QFETCH(bool, admin);
        QFETCH(bool, ownRow);
        QFETCH(int, button);
        QFETCH(QString, entry);
        QFETCH(QStringList, messages);
        QFETCH(QString, deleted);

        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("a"), QStringLiteral("110000"));
        insertOperator(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("b"), QStringLiteral("001100"));
        if (admin)
            logIn(QStringLiteral("001"), QStringLiteral("管理员"));
        else
            logIn(QStringLiteral("002"), QStringLiteral("张三"));
        // Rows: 1 = 001, 2 = 002, 3 = 003.
        const int row = admin ? (ownRow ? 1 : 2) : (ownRow ? 2 : 3);
        // Built after the log-in, since the window shows the logged-in operator in its title.
        FrmOperator list;
        list.grid()->FocusCell(1, row);
        // Focusing a row, even another operator's, gives no message; a refusal waits for the
        // button.
        QVERIFY(env.prompts().messages().isEmpty());

        QString seen;
        QStringList values;
        EntryDriver driver([&](FrmOperatorInput *w) {
            seen = entryState(w);
            // Copied while the window is open, because the checks below run after it has closed.
            values = {box(w, "TxtId")->text(), box(w, "TxtName")->text(), box(w, "TxtPd")->text(),
                      box(w, "TxtPWagain")->text()};
        });
        // Set before the trigger, which runs through question and delete without coming back here.
        // Add and Modify ask nothing in these cases, so the answer matters just for Delete.
        env.prompts().answer(PromptAnswer::Yes);
        list.button(button)->trigger();

        QCOMPARE(driver.shown(), entry.isEmpty() ? 0 : 1);
        QCOMPARE(seen, entry);
        if (button == Modify && !entry.isEmpty()) {
            const QString code = list.grid()->GetText(1, row);
            QCOMPARE(values.value(0), code);
            // Compared with the database because the administrator's row was not written by this
            // test, so its password is not spelled out here.
            QCOMPARE(values.value(2), env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode=?", {code}).toString());
            QCOMPARE(values.value(3), QString()); // the confirmation starts empty
        }
        if (button == Add && !entry.isEmpty())
            QCOMPARE(values, (QStringList{"", "", "", ""}));
        QCOMPARE(env.prompts().messages(), messages);
        // Three operators to start with, 001 from TestEnv and the two inserted. The next check
        // makes sure that the missing one is the row that was meant.
        QCOMPARE(env.count("Qrx_YsyfLogin"), deleted.isEmpty() ? 3 : 2);
        if (!deleted.isEmpty())
            QCOMPARE(env.count("Qrx_YsyfLogin", "FCode=?", {deleted}), 0);
        // The list is read again whatever came of it.
        QCOMPARE(list.grid()->GetDataRowCount(), env.count("Qrx_YsyfLogin"));
    }

    void administratorIsAskedBeforeTheRefusal()
    {
        TestEnv env;
        FrmOperator list;
        // Cells are given column first: this is column 2 of row 1, the administrator's row.
        list.grid()->FocusCell(2, 1);
        env.prompts().answer(PromptAnswer::No);
        list.button(Delete)->trigger();
        // After No there must be the question and nothing else; a refusal at this point would make
        // a second message.
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("是否要永久删除名称为：管理员的操作员信息记录!")});
        QCOMPARE(env.prompts().shown().last().title, QStringLiteral("询问"));
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("系统管理员不可以删除！"));
        QCOMPARE(env.count("Qrx_YsyfLogin", "FCode='001'"), 1);
    }

    void emptyRows()
    {
        TestEnv env;
        FrmOperator list;
        // If a window opened by mistake, this driver would close and count it, so the test would
        // fail on shown() instead of waiting in the modal loop.
        EntryDriver driver;
        list.grid()->FocusCell(2, 10); // a click below the data says nothing
        QVERIFY(env.prompts().messages().isEmpty());
        list.button(Modify)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择正确数据行再进行修改!"));
        // The list is read again after an action, so the focus is put back on the empty row before
        // each new one.
        list.grid()->FocusCell(2, 10);
        // Called directly in place of a mouse double click. The total of two messages below shows
        // that it gives one of its own, with the same text as Modify.
        list.grid()->cellDoubleClicked(2, 10);
        QCOMPARE(env.prompts().messages().size(), 2);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择正确数据行再进行修改!"));
        list.grid()->FocusCell(2, 10);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择正确数据行再进行删除!"));
        QCOMPARE(env.prompts().messages().size(), 3);
        QCOMPARE(driver.shown(), 0);
        // A double click on a data row modifies it.
        list.grid()->FocusCell(1, 1);
        list.grid()->cellDoubleClicked(1, 1);
        QCOMPARE(driver.shown(), 1);
    }

    // Past 50 operators the grid has as many rows as operators, and an added one is
    // written into a row of its own at once.
    void gridGrowsWithTheList()
    {
        TestEnv env;
        // Adds 002 to 050, 49 operators. With 001 that makes 50, the last number that fits the
        // grid without growing.
        for (int i = 2; i <= 50; ++i)
            insertOperator(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("员%1").arg(i));
        FrmOperator list;
        QCOMPARE(list.grid()->GetRowCount(), 50);
        QCOMPARE(list.grid()->GetDataRowCount(), 50);
        int rowsWhileOpen = 0;
        EntryDriver driver([&](FrmOperatorInput *w) {
            fill(w, QStringLiteral("051"), QStringLiteral("新员"), QString(), QString());
            tick(w, QStringLiteral("100000"));
            ok(w);
            // Read while the entry window is still open, which proves that the save itself adds
            // the row and that it does not wait for the list to be read again on closing.
            rowsWhileOpen = list.grid()->GetRowCount();
        });
        list.button(Add)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(rowsWhileOpen, 51);
        QCOMPARE(list.grid()->GetRowCount(), 51);
        QCOMPARE(list.grid()->RowTexts(51), (QStringList{"051", "新员", "", names({1}), ""}));
    }

    void failuresShownUnderTheErrorTitle()
    {
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"));
        FrmOperator list;
        // RAISE(ABORT) in a BEFORE trigger makes the statement fail and leaves the row as it was,
        // so the triggers below bring about a database error while reading goes on working.
        Database &db = env.db();
        // A delete the database refuses.
        db.exec("CREATE TRIGGER no_delete BEFORE DELETE ON Qrx_YsyfLogin BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        list.grid()->FocusCell(1, 2);
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QCOMPARE(env.count("Qrx_YsyfLogin"), 2);
        // The row must still be in the grid after the failed delete, in step with the table.
        QCOMPARE(list.grid()->GetText(1, 2), QStringLiteral("002"));

        // Saves the database refuses for another reason than a duplicate code.
        db.exec("CREATE TRIGGER no_insert BEFORE INSERT ON Qrx_YsyfLogin BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        // Both triggers are needed: Add inserts and Modify updates.
        db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON Qrx_YsyfLogin BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        env.prompts().clear();
        // One driver serves both windows. In the modify the code is passed empty, since its box is
        // disabled and fill() skips it.
        EntryDriver driver([&](FrmOperatorInput *w) {
            if (w->isAddMode()) {
                fill(w, QStringLiteral("003"), QStringLiteral("李四"), QString(), QString());
                tick(w, QStringLiteral("100000"));
            } else {
                fill(w, QString(), QStringLiteral("张三丰"), QString(), QString());
            }
            ok(w);
        });
        list.button(Add)->trigger();
        list.grid()->FocusCell(1, 2);
        list.button(Modify)->trigger();
        // One message for each failed save. The loop then checks title and text of both, so
        // neither may pass as a duplicate code.
        QCOMPARE(env.prompts().messages().size(), 2);
        for (const auto &shown : env.prompts().shown()) {
            QCOMPARE(shown.title, QStringLiteral("错误提示"));
            QVERIFY(shown.text.contains(QStringLiteral("数据库操作没有完成")));
        }
        QCOMPARE(env.count("Qrx_YsyfLogin"), 2);
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), QStringLiteral("张三"));

        // The modify cannot read the operator.
        db.exec("ALTER TABLE Qrx_YsyfLogin RENAME TO Gone");
        // The next check looks at the first message because the table is now gone for the reading
        // of the list too, which may add messages of its own.
        env.prompts().clear();
        list.grid()->FocusCell(1, 2);
        list.button(Modify)->trigger();
        QCOMPARE(env.prompts().shown().first().title, QStringLiteral("错误提示"));
        // Still the two windows from the saves above: a modify that cannot read its operator opens
        // no third one.
        QCOMPARE(driver.shown(), 2);
    }
};
QRX_TEST_CLASS(OperatorListTest)

class OperatorEntryTest : public QObject {
    Q_OBJECT
private slots:
    // The refusals of a save, in their order; nothing is stored by any of them.
    void refusalsInOrder_data()
    {
        // The rows keep later faults in place to prove the order name, confirmation, code, rights.
        // "nothing filled" breaks all four rules, yet just the name is reported.
        QTest::addColumn<QStringList>("boxes"); // code, name, password, confirmation
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");

        const QString info = QStringLiteral("Qrx软件提示");
        QTest::newRow("nothing filled") << QStringList{"", "", "a", "b"} << "000000"
                                        << QStringLiteral("请填写操作员名称！") << info << "TxtName";
        QTest::newRow("blank name") << QStringList{"", "   ", "", ""} << "100000" << QStringLiteral("请填写操作员名称！")
                                    << info << "TxtName";
        // Passwords are compared with regard to letter case. Code and rights are missing here as
        // well, but the mismatch is told first.
        QTest::newRow("confirmation in another case") << QStringList{"", "张三", "Secret", "secret"} << "000000"
                                                      << kMismatch << "错误" << "TxtPd";
        // The two boxes are compared as typed, before any trimming: "pw" and "pw " differ even
        // though both would be stored as "pw".
        QTest::newRow("confirmation with a trailing blank") << QStringList{"", "张三", "pw", "pw "} << "000000"
                                                            << kMismatch << "错误" << "TxtPd";
        QTest::newRow("confirmation with a leading blank") << QStringList{"", "张三", "pw", " pw"} << "000000"
                                                           << kMismatch << "错误" << "TxtPd";
        QTest::newRow("confirmation missing") << QStringList{"", "张三", "pw", ""} << "000000" << kMismatch << "错误"
                                              << "TxtPd";
        // A code of blanks counts as none. The rights are missing too, which shows that the code
        // is tested before them.
        QTest::newRow("no code") << QStringList{"  ", "张三", "pw", "pw"} << "000000"
                                 << QStringLiteral("请填写操作员编号！") << info << "TxtId";
        // Two empty passwords match, so the save gets as far as the rights. The empty last column
        // means that the focus is not checked.
        QTest::newRow("no rights") << QStringList{"002", "张三", "", ""} << "000000"
                                   << QStringLiteral("请给操作员进行授权！") << info << "";
        // Codes hold no invisible character, names only the joiners they need.
        QTest::newRow("code with a zero-width space")
            << QStringList{"002\u200B", "张三", "pw", "pw"} << "100000"
            << QStringLiteral("操作员编号中有不可见字符（零宽空格U+200B）") + kInvisibleInCodeRefusal
            << info << "TxtId";
        // Code, passwords and rights are in order here, so the character inside the name is the
        // one fault left to report.
        QTest::newRow("name with a BOM")
            << QStringList{"002", "张\uFEFF三", "", ""} << "100000"
            << QStringLiteral("操作员姓名中有不可见字符（U+FEFF）") + kInvisibleInNameRefusal
            << info << "TxtName";
    }
    void refusalsInOrder()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, rights);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        TestEnv env;
        FrmOperator list;
        QString focused;
        EntryDriver driver([&](FrmOperatorInput *w) {
            // Focus events reach a widget only in an active window, so the focus checks wait for
            // it. On failure QVERIFY leaves just this function; the driver still closes the
            // window.
            QVERIFY(QTest::qWaitForWindowActive(w, kPatienceMs));
            fill(w, boxes[0], boxes[1], boxes[2], boxes[3]);
            tick(w, rights);
            box(w, "TxtName")->setFocus(); // wherever the save leaves it
            // The focus starts on the button, because click() does not move it. Finding it in a
            // box afterwards proves that the save put it there; left on TxtName, the name cases
            // would pass without that.
            child<QPushButton>(w, "CmdOk")->setFocus();
            ok(w);
            // Kept as a string because the window has closed by the time it is compared.
            // focusWidget() can be null.
            focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        });
        list.button(Add)->trigger();
        QCOMPARE(env.prompts().messages(), QStringList{message});
        QCOMPARE(env.prompts().lastTitle(), title);
        // The mismatch is the one refusal with the critical icon; the others carry the information
        // icon.
        QCOMPARE(env.prompts().shown().last().icon,
                 title == QStringLiteral("错误") ? PromptIcon::Critical : PromptIcon::Information);
        if (!focus.isEmpty())
            QCOMPARE(focused, focus);
        // The administrator's row alone, so the refused operator was not stored.
        QCOMPARE(env.count("Qrx_YsyfLogin"), 1);
    }

    // Every field with a quote and a percent sign, within the column limits, is stored
    // trimmed and shown as typed, by an add and by a modify.
    void quotesAndPercentSigns()
    {
        TestEnv env;
        // A quote would end a text literal in SQL, a percent sign is a wildcard in LIKE, and "%12"
        // is a place marker to QString::arg, so text pasted into a statement or message would come
        // out changed.
        const QString code = QStringLiteral("O'Brien%1234567890A");         // 19 + 1 blank = 20
        const QString name = QStringLiteral("王'五%六七");                    // 6 + blanks
        const QString password = QStringLiteral("p'%w 567890123456");        // 17 + blanks
        // The blanks count towards what the boxes have to hold, as trimming comes later: the name
        // is typed with 2 + 6 + 1 = 9 characters, the password with 1 + 17 + 2 = 20 and the remark
        // with 1 + 97 + 2 = 100.
        const QString note = QString(95, u'注') + QStringLiteral("'%");      // 97 + blanks
        FrmOperator list;
        QStringList written;
        // Held by pointer so that it can be ended before the second driver is made. With both
        // alive, each would run its function on the modify window, and this one would type the old
        // values again.
        auto driver = std::make_unique<EntryDriver>([&](FrmOperatorInput *w) {
            fill(w, u' ' + code, QStringLiteral("  ") + name + u' ', u' ' + password + QStringLiteral("  "),
                 u' ' + password + QStringLiteral("  "), QStringLiteral(" ") + note + QStringLiteral("  "));
            tick(w, QStringLiteral("100101"));
            ok(w);
            // Taken with the window still open, so it shows the row as the save wrote it. The
            // comparison after the trigger repeats it for the list as read again.
            written = list.grid()->RowTexts(2);
        });
        list.button(Add)->trigger();
        driver.reset();
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("添加成功")});
        const QStringList cells{code, name, password, names({1, 4, 6}), note};
        QCOMPARE(written, cells);
        QCOMPARE(list.grid()->RowTexts(2), cells);
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfLogin WHERE FCode=?", {code}).toString(), name);
        QCOMPARE(env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode=?", {code}).toString(), password);
        QCOMPARE(env.value("SELECT FRight FROM Qrx_YsyfLogin WHERE FCode=?", {code}).toString(), QStringLiteral("100101"));
        QCOMPARE(env.value("SELECT FRemark FROM Qrx_YsyfLogin WHERE FCode=?", {code}).toString(), note);

        // The modify: the same characters, other values.
        const QString name2 = QStringLiteral("%'李四'%");
        const QString password2 = QStringLiteral("%'%'");
        env.prompts().clear();
        EntryDriver modify([&](FrmOperatorInput *w) {
            // The rights are not ticked again: the window loads "100101", and the save must keep
            // it, as the cells expected below show.
            fill(w, QString(), u' ' + name2, password2 + u' ', password2 + u' ', QStringLiteral("'%"));
            ok(w);
            written = list.grid()->RowTexts(2);
        });
        list.grid()->FocusCell(1, 2);
        list.button(Modify)->trigger();
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("修改成功")});
        const QStringList cells2{code, name2, password2, names({1, 4, 6}), QStringLiteral("'%")};
        QCOMPARE(written, cells2);
        QCOMPARE(list.grid()->RowTexts(2), cells2);
        QCOMPARE(env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode=?", {code}).toString(), password2);
        // The stored (trimmed) password logs in, also typed with blanks around it; the
        // password before the modify no longer does.
        QCOMPARE(logInThroughWindow(name2, password), int(QDialog::Rejected));
        QCOMPARE(logInThroughWindow(name2, u' ' + password2 + u' '), int(QDialog::Accepted));
        // logInThroughWindow cleared these values first, so code and rights were read for the name
        // chosen there.
        QCOMPARE(appState().operatorCode, code);
        QCOMPARE(appState().operatorRights, QStringLiteral("100101"));
    }

    void addTwiceAndNamesakes()
    {
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("Zhang San"));
        FrmOperator list;
        EntryDriver driver([&](FrmOperatorInput *w) {
            // Letter case and blanks around do not hide a namesake; No stores nothing.
            fill(w, QStringLiteral("k03"), QStringLiteral(" zhang san"), QString(), QString());
            tick(w, QStringLiteral("010000"));
            // The answer has to be in place before ok(), which runs through the question before it
            // returns.
            env.prompts().answer(PromptAnswer::No);
            ok(w);
            QCOMPARE(env.prompts().lastMessage(),
                     QStringLiteral("操作员信息档案中已经存在操作员名为：Zhang San的信息，是否要增加？"));
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("询问"));
            // The name box now holds the stored spelling in place of the typed " zhang san", so
            // the second save stores "Zhang San". The exact count of that name after the trigger
            // rests on this.
            QCOMPARE(box(w, "TxtName")->text(), QStringLiteral("Zhang San"));
            QCOMPARE(env.count("Qrx_YsyfLogin"), 2);
            env.prompts().answer(PromptAnswer::Yes);
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
            // The same again: the code is taken now, also in another letter case.
            for (const QString &again : {QStringLiteral("k03"), QStringLiteral("K03")}) {
                // Just the code is set again. The add left the window open in add mode, so another
                // operator can be entered in it.
                box(w, "TxtId")->setText(again);
                env.prompts().answer(PromptAnswer::Yes);
                ok(w);
                QCOMPARE(env.prompts().lastMessage(), kDuplicate);
                QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
                QVERIFY(w->isVisible());
                QVERIFY(w->isAddMode());
            }
        });
        list.button(Add)->trigger();
        QCOMPARE(env.count("Qrx_YsyfLogin", "FName='Zhang San'"), 2);
        // LIKE ignores the case of ASCII letters in SQLite, so a row stored as "K03" would be
        // counted here as well.
        QCOMPARE(env.count("Qrx_YsyfLogin", "FCode LIKE 'k03'"), 1);
        QCOMPARE(env.value("SELECT FRight FROM Qrx_YsyfLogin WHERE FCode='k03'").toString(), QStringLiteral("010000"));
    }

    void ordinaryOperator()
    {
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("110000"),
                       QStringLiteral("旧"));
        logIn(QStringLiteral("002"), QStringLiteral("张三"));
        FrmOperator list;
        list.grid()->FocusCell(1, 2);
        EntryDriver driver([&](FrmOperatorInput *w) {
            QVERIFY(QTest::qWaitForWindowActive(w, kPatienceMs));
            // The password is typed again on every edit.
            QCOMPARE(box(w, "TxtPd")->text(), QStringLiteral("pw"));
            QCOMPARE(box(w, "TxtPWagain")->text(), QString());
            // The confirmation is still empty while the password box holds the stored "pw", so
            // saving an untouched window is refused.
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), kMismatch);
            // The administrator's name is reserved.
            env.prompts().clear();
            // The blanks around the name do not get it past the check, so it is compared trimmed.
            // Password and confirmation match here, which leaves the name as the one fault.
            fill(w, QString(), QStringLiteral(" 管理员 "), QStringLiteral("pw"), QStringLiteral("pw"), QStringLiteral("新"));
            ok(w);
            QCOMPARE(env.prompts().messages(),
                     QStringList{QStringLiteral("管理员为系统特定名称，只允许有一个，请换个名称重新录入！")});
            QCOMPARE(w->focusWidget(), box(w, "TxtName"));

            // The rights boxes: a move onto one by keyboard or mouse tells that only the
            // administrator grants rights; the focus coming back says nothing.
            env.prompts().clear();
            // The reason given to setFocus decides: Tab, Backtab and a mouse click bring the
            // message, three in all, while ActiveWindowFocusReason and OtherFocusReason bring
            // none.
            rightBox(w, 2)->setFocus(Qt::TabFocusReason);
            QCOMPARE(env.prompts().messages(), QStringList{kAdminPrefix + QStringLiteral("张三") + kRightsFocus});
            rightBox(w, 3)->setFocus(Qt::BacktabFocusReason);
            QTest::mouseClick(rightBox(w, 4), Qt::LeftButton);
            QCOMPARE(env.prompts().messages().size(), 3);
            // Moves the focus off the rights boxes without a message, so the next call starts from
            // another box and is a real change of focus.
            box(w, "TxtName")->setFocus(Qt::OtherFocusReason);
            rightBox(w, 5)->setFocus(Qt::ActiveWindowFocusReason);
            rightBox(w, 0)->setFocus(Qt::OtherFocusReason);
            QCOMPARE(env.prompts().messages().size(), 3);

            // Ticked boxes are usable, but an ordinary operator's save keeps the rights.
            tick(w, QStringLiteral("111111"));
            // All six boxes are ticked at this point, yet the row below must still show rights 1
            // and 2. The name, password and remark of the same save do change.
            fill(w, QString(), QStringLiteral("张三丰"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("新"));
            env.prompts().clear();
            ok(w);
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("修改成功")});
            QCOMPARE(list.grid()->RowTexts(2), (QStringList{"002", "张三丰", "new", names({1, 2}), "新"}));
        });
        list.button(Modify)->trigger();
        QCOMPARE(driver.shown(), 1);
        QCOMPARE(env.value("SELECT FRight FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), QStringLiteral("110000"));
        QCOMPARE(env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), QStringLiteral("new"));
        QCOMPARE(list.grid()->GetText(4, 2), names({1, 2}));
    }

    void administratorEdits()
    {
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"), QString(), QStringLiteral("110000"),
                       QStringLiteral("备注"));
        FrmOperator list;
        EntryDriver driver([&](FrmOperatorInput *w) {
            QVERIFY(QTest::qWaitForWindowActive(w, kPatienceMs));
            // The function runs for both windows, first for 002 and then for 001, and tells them
            // apart by the code.
            if (box(w, "TxtId")->text() == QStringLiteral("001")) {
                // Its own name and password only.
                fill(w, QString(), QStringLiteral("老板"), QStringLiteral("Boss"), QStringLiteral("Boss"));
                // A disabled box takes no focus. The message list compared after the save must
                // therefore hold nothing but the success.
                rightBox(w, 0)->setFocus(Qt::TabFocusReason); // disabled: no focus, no message
                ok(w);
                QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("修改成功")});
            } else {
                // Every right taken away (no test of the rights on an edit); the reserved
                // name given without a question; an empty password saved with both boxes empty.
                QCOMPARE(w->rights(), QStringLiteral("110000"));
                tick(w, QStringLiteral("000000"));
                // Operator 001 still bears this name at the time, so the edit would show a
                // namesake question if one were asked. An ordinary operator is refused the same
                // name in ordinaryOperator().
                fill(w, QString(), QStringLiteral("管理员"), QString(), QString(), QStringLiteral("备注2"));
                rightBox(w, 1)->setFocus(Qt::TabFocusReason); // the administrator is told nothing
                ok(w);
                QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("修改成功")});
                QCOMPARE(list.grid()->RowTexts(2), (QStringList{"002", "管理员", "", "", "备注2"}));
            }
        });
        // 002 is edited first because the other edit renames the administrator, after which the
        // name would no longer be in use.
        list.grid()->FocusCell(1, 2);
        list.button(Modify)->trigger();
        QCOMPARE(env.value("SELECT FRight FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), QStringLiteral("000000"));
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), QStringLiteral("管理员"));
        // The function compares the whole message list, so the messages of the first edit have to
        // go.
        env.prompts().clear();
        list.grid()->FocusCell(1, 1);
        list.button(Modify)->trigger();
        QCOMPARE(driver.shown(), 2);
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfLogin WHERE FCode='001'").toString(), QStringLiteral("老板"));
        QCOMPARE(env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode='001'").toString(), QStringLiteral("Boss"));
        // The rights boxes of 001 are disabled, and the save leaves its full rights in place.
        QCOMPARE(env.value("SELECT FRight FROM Qrx_YsyfLogin WHERE FCode='001'").toString(), QStringLiteral("111111"));
    }

    // A stored name or password at its column's limit that holds a character beyond the
    // basic plane shows whole and is saved unchanged; typing still stops at the limit.
    void storedTextsShowWholeAndSaveUnchanged()
    {
        TestEnv env;
        // One character that takes two UTF-16 units in a QString. The name has 10 characters but
        // 11 units, the password 20 and 21, so a box that cuts at 10 or 20 units would lose half
        // of the last character.
        const QString wide = QString::fromUcs4(U"\U00020BB7", 1);
        const QString name = QString(9, u'名') + wide, password = QString(19, u'p') + wide;
        insertOperator(QStringLiteral("002"), name, password, QStringLiteral("110000"));
        FrmOperator list;
        EntryDriver driver([&](FrmOperatorInput *w) {
            QCOMPARE(box(w, "TxtName")->text(), name);
            QCOMPARE(box(w, "TxtPd")->text(), password);
            // Name and password stay as loaded; the confirmation is the one box that has to be
            // filled for the save.
            box(w, "TxtPWagain")->setText(password);
            ok(w);
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("修改成功")});
            QLineEdit *typed = box(w, "TxtName");
            typed->clear();
            typed->setFocus();
            // Twelve characters are typed into the emptied box and ten remain. They are not saved,
            // as the driver closes the window next, and the stored name checked below is still the
            // old one.
            QTest::keyClicks(typed, QString(12, u'x'));
            QCOMPARE(typed->text(), QString(10, u'x'));
        });
        list.grid()->FocusCell(1, 2);
        list.button(Modify)->trigger();
        QCOMPARE(driver.shown(), 1);
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), name);
        QCOMPARE(env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode='002'").toString(), password);
    }

    // Enter runs the save from any box (the remark box too); Ctrl+Enter types a line
    // break in the remark; Enter on "退  出" closes.
    void enterKeys()
    {
        TestEnv env;
        FrmOperator list;
        bool closedByEnter = false;
        EntryDriver driver([&](FrmOperatorInput *w) {
            QVERIFY(QTest::qWaitForWindowActive(w, kPatienceMs));
            box(w, "TxtId")->setFocus();
            // The window is empty, so every save ends in the refusal about the name. The growing
            // number of messages therefore counts how many times Enter has started a save.
            QTest::keyClick(box(w, "TxtId"), Qt::Key_Return);
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请填写操作员名称！")});
            QCOMPARE(remark(w)->toPlainText(), QString());
            remark(w)->setFocus();
            QTest::keyClicks(remark(w), QStringLiteral("a"));
            QTest::keyClick(remark(w), Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(remark(w), QStringLiteral("b"));
            QCOMPARE(remark(w)->toPlainText(), QStringLiteral("a\nb"));
            // Enter without Ctrl starts the second save and adds no line break, so the text stays
            // "a\nb".
            QTest::keyClick(remark(w), Qt::Key_Return);
            QCOMPARE(env.prompts().messages().size(), 2);
            QCOMPARE(remark(w)->toPlainText(), QStringLiteral("a\nb"));
            rightBox(w, 0)->setFocus();
            QTest::keyClick(rightBox(w, 0), Qt::Key_Return);
            QCOMPARE(env.prompts().messages().size(), 3);
            auto *close = child<QPushButton>(w, "CmdClose");
            close->setFocus();
            QTest::keyClick(close, Qt::Key_Return);
            // Read here, before the driver presses CmdClose itself; afterwards the window would be
            // hidden whatever Enter had done.
            closedByEnter = !w->isVisible();
        });
        list.button(Add)->trigger();
        QVERIFY(closedByEnter);
        QCOMPARE(env.count("Qrx_YsyfLogin"), 1);
    }
};
QRX_TEST_CLASS(OperatorEntryTest)

class OperatorRightsTest : public QObject {
    Q_OBJECT
private slots:
    void sideBarOpensTheList()
    {
        TestEnv env;
        FrmMain main;
        QString caption;
        // Set up before the side bar is used, because the list opens in a modal loop that blocks
        // itemClicked. Exit ends that loop; the caption is copied first, as the window may be gone
        // afterwards.
        onModal<FrmOperator>([&](FrmOperator *w) {
            caption = w->windowTitle();
            w->button(Exit)->trigger();
        });
        main.itemClicked(3, 0);
        QCOMPARE(caption, QStringLiteral("操作员管理（此次登录者：管理员）"));
    }

    // An operator added in the windows logs in through the log-in window with exactly
    // the rights granted: side-bar groups of the main window, buttons 1 to 3 of the
    // ledger. A later change of rights counts from the next log-in.
    void newOperatorLogsInWithItsRights_data()
    {
        QTest::addColumn<QString>("rights");
        // The two strings are opposites, so each of the six rights is tested once granted and once
        // withheld, and the change made later in the test turns one into the other.
        QTest::newRow("100110") << "100110";
        QTest::newRow("011001") << "011001";
    }
    void newOperatorLogsInWithItsRights()
    {
        QFETCH(QString, rights);
        TestEnv env;
        {
            // The block ends the list and its driver before any log-in, so nothing of the
            // administrator's windows is open then.
            FrmOperator list;
            EntryDriver driver([&](FrmOperatorInput *w) {
                fill(w, QStringLiteral("007"), QStringLiteral("新人"), QStringLiteral("Pw 1"), QStringLiteral("Pw 1"));
                tick(w, rights);
                ok(w);
            });
            list.button(Add)->trigger();
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("添加成功")});
        }

        // A failed QCOMPARE in this function or the next leaves just that function; the test goes
        // on and is still reported as failed.
        auto logInAs = [&](const QString &name, const QString &password) {
            QCOMPARE(logInThroughWindow(name, password), int(QDialog::Accepted));
        };
        // The windows are built anew on each call, since they are to show the rights of the log-in
        // just made.
        auto checkRights = [&](const QString &granted) {
            QCOMPARE(appState().operatorRights, granted);
            FrmMain main;
            QString groups;
            for (int g = 0; g < 5; ++g)
                groups += main.sideBar()->isGroupEnabled(g) ? u'1' : u'0';
            // Rights 4 to 6 switch groups 1 to 3, while groups 0 and 4 stay enabled for everyone
            // tested. For "100110" the middle is "110", so "11101" is expected, and the ledger
            // buttons must read "100".
            QCOMPARE(groups, u'1' + granted.mid(3, 3) + u'1');
            FrmBusiness ledger;
            QString buttons;
            for (const char *name : {"Button1", "Button2", "Button3"}) {
                QAction *a = ledger.findChild<QAction *>(QLatin1String(name));
                QVERIFY(a);
                buttons += a->isEnabled() ? u'1' : u'0';
            }
            QCOMPARE(buttons, granted.left(3));
        };

        // Blanks around the password are dropped at the log-in, but the one inside "Pw 1" counts.
        logInAs(QStringLiteral("新人"), QStringLiteral(" Pw 1 "));
        QCOMPARE(appState().operatorCode, QStringLiteral("007"));
        checkRights(rights);

        // The administrator changes the rights; the running session keeps its own.
        QString changed = rights;
        // Flips every right: "100110" becomes "011001".
        for (QChar &c : changed)
            c = c == u'1' ? u'0' : u'1';
        // Goes to the service directly, with name and password unchanged, so the next log-in can
        // use the same ones.
        operators::updateOperator(env.db(), {QStringLiteral("007"), QStringLiteral("新人"), QStringLiteral("Pw 1"),
                                             changed, QString()},
                                  true);
        // The update changes the stored row and not appState(), so the rights hold until the
        // log-in below reads the new ones.
        QCOMPARE(appState().operatorRights, rights);
        logInAs(QStringLiteral("新人"), QStringLiteral("Pw 1"));
        checkRights(changed);
    }
};
QRX_TEST_CLASS(OperatorRightsTest)

#include "test_operator.moc"
