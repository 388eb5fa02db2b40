/*
 * Drives the employee list and its entry window through their buttons, boxes and grid, then
 * compares the prompts, the grid cells and the database rows. A test starts with its own TestEnv,
 * which supplies the database and records the prompts. The list loads when it is constructed, so
 * rows are inserted before that or picked up with loadList(). Prompt answers and file names are
 * queued before the click that uses them, and a handler for a modal window is registered before
 * the action that opens it.
 */
#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "printing/FrmPrintPreview.h"
#include "core/AppState.h"
#include "app/FrmMain.h"
#include "masterdata/FrmEmployee.h"
#include "masterdata/FrmEmployeeInput.h"
#include "spreadsheet/Xls.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QDir>
#include <QTest>

namespace {

// Toolbar positions of the employee list.
enum Button { Add = 1, Modify = 2, Delete = 3, Print = 4, Export = 6, Import = 7, Guide = 9, Exit = 11 };

// Writes straight to the table, past the checks of the entry window. A list that is already open
// does not show the new row until loadList() runs.
void addEmployeeRow(const QString &code, const QString &name, const QString &phone = QString())
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode,FName,FPhone,FAddress,FRemark) VALUES (?,?,?,?,?)"),
                  {code, name, phone, QString(), QString()});
}

// Presses a toolbar button whose action shows the entry window, runs fn on the
// shown window and closes it with "退  出".
void withEntry(FrmEmployee &list, int button, const std::function<void(FrmEmployeeInput *)> &fn)
{
    // Records that the handler really ran. Without it, a button that merely showed a prompt would
    // skip the checks in fn and the test would still pass.
    bool shown = false;
    onModal<FrmEmployeeInput>([&](FrmEmployeeInput *w) {
        shown = true;
        // A failing QCOMPARE or QVERIFY inside fn returns from fn alone. The click on CmdClose
        // below therefore still happens, and the test does not hang on an open modal window.
        fn(w);
        child<QPushButton>(w, "CmdClose")->click();
    });
    // The handler above has to be in place by now, because the modal window opens inside this
    // call. It captures shown and fn by reference, which works because both outlive the call.
    list.button(button)->trigger();
    QVERIFY(shown);
}

// Overwrites the boxes completely: an argument left out clears its box. fill(w, "002", "O'Neil
// 李四") thus also empties the phone, the address and the remark left from an earlier entry.
void fill(FrmEmployeeInput *w, const QString &code, const QString &name, const QString &phone = QString(),
          const QString &address = QString(), const QString &remark = QString())
{
    // The code box is disabled when an employee is modified, so the code argument is ignored there
    // and callers pass an empty QString.
    if (child<QLineEdit>(w, "TxtYGCode")->isEnabled())
        child<QLineEdit>(w, "TxtYGCode")->setText(code);
    child<QLineEdit>(w, "TxtYGName")->setText(name);
    child<QLineEdit>(w, "TxtYGPhone")->setText(phone);
    child<QLineEdit>(w, "TxtYGAddress")->setText(address);
    child<QPlainTextEdit>(w, "TxtYGRemark")->setPlainText(remark);
}

void ok(FrmEmployeeInput *w) { child<QPushButton>(w, "CmdOk")->click(); }

// Rows count from 1, but the returned list counts from 0: value(0) is the code and value(1) the
// name. The grid's own FocusCell and GetText take the column first and count both from 1, so
// FocusCell(1, 2) goes to the second row.
QStringList gridRow(FrmEmployee &list, int row) { return list.grid()->RowTexts(row); }

} // namespace

class EmployeeListTest : public QObject {
    Q_OBJECT
private slots:
    void windowShape()
    {
        TestEnv env;
        FrmEmployee list;
        QCOMPARE(list.windowTitle(), QStringLiteral("公司员工设置"));
        // The divisions give 569 by 477, which skinnedSize turns into the expected outer size.
        QCOMPARE(list.size(), skinnedSize(QSize(8535 / 15, 7155 / 15)));
        SheetGrid *grid = child<SheetGrid>(&list, "FpSpreadMain");
        QCOMPARE(grid->GetColumnCount(), 5);
        const QStringList headers = {"员工编号", "员工姓名", "联系电话", "家庭地址", "备　　注"};
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(grid->GetHeaderText(c), headers[c - 1]);
        // One entry for each toolbar position from 1 to 11, in the order the Button values rely
        // on. An empty caption stands for a separator, here at 5, 8 and 10, which is why the enum
        // skips those numbers.
        const QStringList captions = {"增加员工", "修改员工", "删除员工", "打印员工", "", "数据导出",
                                      "数据导入", "", "操作指南", "", "退出"};
        for (int p = 1; p <= captions.size(); ++p) {
            QVERIFY(list.button(p));
            QCOMPARE(list.button(p)->isSeparator(), captions[p - 1].isEmpty());
            // The text of a separator is not compared; its kind was already checked above.
            if (!captions[p - 1].isEmpty())
                QCOMPARE(list.button(p)->text(), captions[p - 1]);
        }
        QCOMPARE(list.button(Exit)->toolTip(), QStringLiteral("退出当前窗口"));
    }

    void rowCountFollowsTheTable()
    {
        TestEnv env;
        {
            FrmEmployee list;
            // The grid is padded with blank rows up to 50, so GetRowCount says nothing about how
            // many employees there are. GetDataRowCount gives that number.
            QCOMPARE(list.grid()->GetRowCount(), 50);
            QCOMPARE(list.grid()->GetDataRowCount(), 0);
        }
        // Exactly 50 employees is the boundary: the data fills the padding and the grid must not
        // grow yet.
        for (int i = 1; i <= 50; ++i)
            addEmployeeRow(QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i));
        {
            FrmEmployee list;
            QCOMPARE(list.grid()->GetRowCount(), 50);
            QCOMPARE(list.grid()->GetDataRowCount(), 50);
        }
        addEmployeeRow(QStringLiteral("E051"), QStringLiteral("员工51"));
        FrmEmployee list;
        // One row past the boundary the grid grows with the data: 51 employees give 51 rows, and
        // the reload below gives 52.
        QCOMPARE(list.grid()->GetRowCount(), 51);
        QCOMPARE(gridRow(list, 51).value(1), QStringLiteral("员工51"));
        // Rows follow the order of entry, not the code.
        addEmployeeRow(QStringLiteral("A000"), QStringLiteral("最后"));
        // The list was built before A000 was inserted, so it has to be reloaded to see it. Sorted
        // by code, A000 would come first; it has to appear in row 52.
        list.loadList();
        QCOMPARE(list.grid()->GetRowCount(), 52);
        QCOMPARE(gridRow(list, 52).value(0), QStringLiteral("A000"));
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void emptyTableRefusals()
    {
        TestEnv env;
        FrmEmployee list;
        QVERIFY(env.prompts().messages().isEmpty()); // no row handling at load
        list.button(Modify)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择记录！"));
        // Raises the grid's signal directly for column 1, row 1, which is a blank row here. The
        // double click has to end in the same refusal as the Modify button.
        list.grid()->cellDoubleClicked(1, 1);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择记录！"));
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择正确数据行再进行删除!"));
        list.button(Print)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有需要打印的数据！"));
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有可导出的员工信息！"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        // Nothing asked for a file, nothing opened.
        for (const auto &s : env.prompts().shown())
            QCOMPARE(s.kind, ScriptedPrompts::Shown::Message);
        // One message for each of the five actions. The first two texts are identical, so
        // lastMessage alone could not tell whether the double click prompted at all; the count
        // does.
        QCOMPARE(env.prompts().messages().size(), 5);
    }

    void clickingAnEmptyRowAsksForARecord()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        FrmEmployee list;
        // Loading the list already takes over the first data row, without a click.
        QCOMPARE(list.entryValues().value(1), QStringLiteral("张三"));
        // Row 5 is padding, since the table has a single employee.
        list.grid()->FocusCell(2, 5);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择记录！"));
        QCOMPARE(list.entryValues().value(1), QStringLiteral("张三")); // kept as it was
    }

    void addEmployees()
    {
        TestEnv env;
        FrmEmployee list;
        withEntry(list, Add, [&](FrmEmployeeInput *w) {
            QVERIFY(child<QLineEdit>(w, "TxtYGCode")->isEnabled());
            QCOMPARE(w->windowTitle(), QStringLiteral("员工信息录入"));
            QVERIFY(child<QLineEdit>(w, "TxtYGCode")->text().isEmpty());
            // The blanks around code and name are there to be trimmed. The grid and the table must
            // hold "001" and "张三", while the box keeps the text as typed.
            fill(w, "  001 ", " 张三 ", "138 0000", "上海市", "老员工");
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
            // Written into the list at once, and the boxes keep their contents.
            QCOMPARE(gridRow(list, 1), QStringList({"001", "张三", "138 0000", "上海市", "老员工"}));
            QCOMPARE(child<QLineEdit>(w, "TxtYGName")->text(), QStringLiteral(" 张三 "));
            // The new row also becomes the current one.
            QCOMPARE(list.grid()->GetCurrentRow(), 1);
            // Pressing OK again asks about the namesake (the blanks around the
            // typed name do not hide it) and then tries the same code a second time.
            env.prompts().answer(PromptAnswer::Yes);
            ok(w);
            QVERIFY(env.prompts().wasShown(QStringLiteral("公司员工档案中已经存在员工名称为：张三的信息，是否要增加？")));
            // The question replaces the typed name with the stored one, so the blanks are gone
            // from the box now.
            QCOMPARE(child<QLineEdit>(w, "TxtYGName")->text(), QStringLiteral("张三"));
            // Answering Yes lets the namesake through but not the code: 001 is still in its box
            // and already stored, so the add is refused after all.
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("公司员工中已存在此编号，请重新输入新的编号！"));
            // A new code and a new name raise no question, so no answer is queued. The apostrophe
            // has to reach the table unchanged and must not end an SQL string.
            fill(w, "002", "O'Neil 李四");
            ok(w);
            QCOMPARE(gridRow(list, 2).value(1), QStringLiteral("O'Neil 李四"));
        });
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 2);
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfEmployee WHERE FCode='001'").toString(), QStringLiteral("张三"));
        QCOMPARE(env.value("SELECT FCode FROM Qrx_YsyfEmployee WHERE FName=?", {QStringLiteral("O'Neil 李四")}).toString(),
                 QStringLiteral("002"));
        // Closing the entry window must not lose or double the rows that were written into the
        // grid while it was open.
        QCOMPARE(list.grid()->GetDataRowCount(), 2);
        QCOMPARE(gridRow(list, 2).value(1), QStringLiteral("O'Neil 李四"));
    }

    void requiredFields()
    {
        TestEnv env;
        FrmEmployee list;
        withEntry(list, Add, [&](FrmEmployeeInput *w) {
            w->activateWindow();
            // One box is blank at a time, here the name and then the code, so each message can
            // come from one cause only. Blanks alone count as empty.
            fill(w, "001", "   ");
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请填写员工姓名！"));
            fill(w, "  ", "张三");
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请填写公司员工编码！"));
        });
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 0);
    }

    // Code, name and phone number are guarded against characters that show nothing or
    // break the line, with the words that name the box and the focus in it; nothing is
    // written. A name keeps the joiners its characters need.
    void hiddenCharacters_data()
    {
        // The columns are the box to fill, the table column behind it, the text, and the expected
        // refusal. An empty refusal means that the text has to be accepted and stored.
        addHiddenCharacterColumns();
        // Without its last character this code equals E0, which the test stores beforehand.
        // Accepted, it would give two employees whose codes look the same.
        QTest::newRow("code with a zero-width space") << "TxtYGCode" << "FCode" << QStringLiteral("E0\u200B")
                                                      << "员工编码中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal;
        // At the start of the name there is nothing before the non-joiner for it to act on, so it
        // is refused like any other invisible character.
        QTest::newRow("name with a lone non-joiner") << "TxtYGName" << "FName" << QStringLiteral("\u200C张三")
                                                     << "员工姓名中有不可见字符（零宽不连字U+200C）" + kInvisibleInNameRefusal;
        QTest::newRow("name with a line separator")
            << "TxtYGName" << "FName" << QStringLiteral("张\u2028三")
            << "员工姓名中有控制字符（U+2028）" + kControlRefusal;
        QTest::newRow("phone with a BOM") << "TxtYGPhone" << "FPhone" << QStringLiteral("138\uFEFF00138000")
                                          << "联系电话中有不可见字符（U+FEFF）" + kInvisibleInCodeRefusal;
        // U+200D joins the two pictures into one sign and is therefore needed, although it shows
        // nothing itself. This is the row that has to be saved, and saved with the joiner.
        QTest::newRow("name with an emoji sequence") << "TxtYGName" << "FName"
                                                     << QString::fromUtf8("厨师\U0001F468\u200D\U0001F373") << "";
    }
    void hiddenCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestEnv env;
        addEmployeeRow(QStringLiteral("E0"), QStringLiteral("甲"));
        FrmEmployee list;
        withEntry(list, Add, [&](FrmEmployeeInput *w) {
            QVERIFY(QTest::qWaitForWindowActive(w, kPatienceMs));
            // Valid values go in first and then a single box is overwritten, so a refusal can have
            // no other cause than the text under test.
            fill(w, "E1", "乙");
            child<QLineEdit>(w, box.toLatin1().constData())->setText(text);
            ok(w);
            if (message.isEmpty()) {
                // Comparing the whole message list also rules out a second prompt before or after
                // the expected one.
                QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
                // Leaves the lambda, not the test: withEntry still closes the window and the table
                // is checked below.
                return;
            }
            QCOMPARE(env.prompts().messages(), QStringList{message});
            QCOMPARE(focusName(), box);
        });
        // An accepted text is read back from its own column and must match in every character.
        // After a refusal the table must hold the seeded employee alone.
        if (message.isEmpty())
            QCOMPARE(env.value("SELECT " + column + " FROM Qrx_YsyfEmployee WHERE FCode='E1'").toString(), text);
        else
            QCOMPARE(env.rows("SELECT FCode, FName FROM Qrx_YsyfEmployee"), (QVector<QStringList>{{"E0", "甲"}}));
    }

    void namesakeQuestion()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("Zhang San"));
        FrmEmployee list;
        withEntry(list, Add, [&](FrmEmployeeInput *w) {
            // Letter case and surrounding blanks do not hide a namesake.
            fill(w, "002", " zhang san ");
            // With No the add stops after the question and nothing is stored. The entry window
            // stays open, so OK can be pressed again with the same contents.
            env.prompts().answer(PromptAnswer::No);
            ok(w);
            QCOMPARE(env.prompts().shown().last().title, QStringLiteral("询问"));
            QCOMPARE(env.prompts().lastMessage(),
                     QStringLiteral("公司员工档案中已经存在员工名称为：Zhang San的信息，是否要增加？"));
            // The box took the stored form of the name.
            QCOMPARE(child<QLineEdit>(w, "TxtYGName")->text(), QStringLiteral("Zhang San"));
            QCOMPARE(env.count("Qrx_YsyfEmployee"), 1);
            env.prompts().answer(PromptAnswer::Yes);
            // The box now holds the stored spelling, which is a namesake again, so the question
            // returns and needs its own answer.
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
            QCOMPARE(gridRow(list, 2), QStringList({"002", "Zhang San", "", "", ""}));
        });
        // Two employees may share a name as long as their codes differ.
        QCOMPARE(env.count("Qrx_YsyfEmployee", "FName='Zhang San'"), 2);
    }

    void modifyRewritesTheNameCopies()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        addEmployeeRow(QStringLiteral("002"), QStringLiteral("李四"));
        Database &db = env.db();
        // The partners, the documents and the settlements each keep the employee's name beside the
        // employee's code. Each table gets one row for 002, which is about to be renamed, and one
        // for 001 as a control.
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode,FCorpName,FCorpEmployeeId,FCorpEmployeeName) VALUES "
                "('C1','甲公司','002','李四'),('C2','乙公司','001','张三')");
        db.exec("INSERT INTO Qrx_YsyfPay (FPayId,FType,FCorpId,FEmployeeId,FEmployeeName) VALUES "
                "('YS00000001','出货','C1','002','李四'),('YS00000002','出货','C2','001','张三')");
        db.exec("INSERT INTO Qrx_YsyfJz (FJzId,FJzCorpId,FJzEmployeeId,FJzEmployeeName) VALUES "
                "('JZ00000001','C1','002','李四'),('JZ00000002','C2','001','张三')");
        FrmEmployee list;
        // Selects the second row, employee 002, which the Modify button then loads into the entry
        // window.
        list.grid()->FocusCell(1, 2);
        withEntry(list, Modify, [&](FrmEmployeeInput *w) {
            QVERIFY(!child<QLineEdit>(w, "TxtYGCode")->isEnabled());
            QCOMPARE(child<QLineEdit>(w, "TxtYGCode")->text(), QStringLiteral("002"));
            QCOMPARE(child<QLineEdit>(w, "TxtYGName")->text(), QStringLiteral("李四"));
            // The blanks must be trimmed before the name is copied to the other tables, and the
            // apostrophe must survive in each of them.
            fill(w, QString(), " 李四'新 ", "021-1", "北京", "备注");
            ok(w);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功!"));
            QCOMPARE(gridRow(list, 2), QStringList({"002", "李四'新", "021-1", "北京", "备注"}));
        });
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfEmployee WHERE FCode='002'").toString(), QStringLiteral("李四'新"));
        QCOMPARE(env.value("SELECT FCorpEmployeeName FROM Qrx_YsyfCorp WHERE FCorpCode='C1'").toString(),
                 QStringLiteral("李四'新"));
        QCOMPARE(env.value("SELECT FEmployeeName FROM Qrx_YsyfPay WHERE FPayId='YS00000001'").toString(),
                 QStringLiteral("李四'新"));
        QCOMPARE(env.value("SELECT FJzEmployeeName FROM Qrx_YsyfJz WHERE FJzId='JZ00000001'").toString(),
                 QStringLiteral("李四'新"));
        // The other employee's copies are untouched.
        QCOMPARE(env.count("Qrx_YsyfCorp", "FCorpEmployeeName='张三'"), 1);
        QCOMPARE(env.count("Qrx_YsyfPay", "FEmployeeName='张三'"), 1);
        QCOMPARE(env.count("Qrx_YsyfJz", "FJzEmployeeName='张三'"), 1);
        // No question for a modify, even with a name another employee has.
        QVERIFY(!env.prompts().messages().join("|").contains(QStringLiteral("是否要增加")));
    }

    // Texts at their column's length with a character beyond the basic plane (an import
    // stores them so) show whole and save unchanged.
    void storedTextsShowWholeAndSaveUnchanged()
    {
        TestEnv env;
        // This character lies outside the basic plane and takes two UTF-16 units in a QString.
        const QString wide = QString::fromUcs4(U"\U00020BB7", 1);
        // The phone has 20 characters but 21 UTF-16 units, the address and the remark have 100
        // characters but 101 units. A box whose limit counted units would cut the last character
        // in half, and saving would then damage the stored text.
        const QStringList row = {"001", "张三", QString(19, u'8') + wide, QString(99, u'址') + wide,
                                 QString(99, u'注') + wide};
        dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode,FName,FPhone,FAddress,FRemark) VALUES (?,?,?,?,?)"),
                      {row[0], row[1], row[2], row[3], row[4]});
        FrmEmployee list;
        list.grid()->FocusCell(1, 1);
        withEntry(list, Modify, [&](FrmEmployeeInput *w) {
            QCOMPARE(child<QLineEdit>(w, "TxtYGPhone")->text(), row[2]);
            QCOMPARE(child<QLineEdit>(w, "TxtYGAddress")->text(), row[3]);
            QCOMPARE(child<QPlainTextEdit>(w, "TxtYGRemark")->toPlainText(), row[4]);
            // OK is pressed without touching a box, so any difference in the table comes from
            // loading or saving.
            ok(w);
        });
        QCOMPARE(env.prompts().messages(), QStringList{"修改成功!"});
        // Joining the columns compares the three long texts with a single query; the table has one
        // row.
        QCOMPARE(env.value("SELECT FPhone || FAddress || FRemark FROM Qrx_YsyfEmployee").toString(),
                 row[2] + row[3] + row[4]);
    }

    void failedModifyLeavesNothingHalfDone()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        Database &db = env.db();
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode,FCorpName,FCorpEmployeeId,FCorpEmployeeName) VALUES ('C1','甲','001','张三')");
        db.exec("INSERT INTO Qrx_YsyfJz (FJzId,FJzEmployeeId,FJzEmployeeName) VALUES ('JZ00000001','001','张三')");
        // The settlements refuse the rewrite, after the employee and partner updates ran.
        db.exec("CREATE TRIGGER test_refuse BEFORE UPDATE ON Qrx_YsyfJz BEGIN SELECT RAISE(ABORT, '结帐表被锁定'); END");
        FrmEmployee list;
        // No cell is focused first: the list starts on its first data row, the only one here.
        withEntry(list, Modify, [&](FrmEmployeeInput *w) {
            fill(w, QString(), QStringLiteral("王五"));
            ok(w);
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
            // The grid may take the new name only after the whole change has succeeded.
            QCOMPARE(gridRow(list, 1).value(1), QStringLiteral("张三"));
        });
        // Both earlier updates have to be rolled back together with the refused one.
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfEmployee WHERE FCode='001'").toString(), QStringLiteral("张三"));
        QCOMPARE(env.value("SELECT FCorpEmployeeName FROM Qrx_YsyfCorp").toString(), QStringLiteral("张三"));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("修改成功!")));
    }

    void enterRunsOkWithoutMovingTheFocus()
    {
        TestEnv env;
        FrmEmployee list;
        withEntry(list, Add, [&](FrmEmployeeInput *w) {
            fill(w, "007", "赵六");
            // Focus is only tracked in the active window.
            QVERIFY(QTest::qWaitForWindowActive(w, kPatienceMs));
            auto *phone = child<QLineEdit>(w, "TxtYGPhone");
            phone->setFocus();
            // Return in a single-line box acts as OK. The focus must still be in the phone box
            // afterwards.
            QTest::keyClick(phone, Qt::Key_Return);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
            QCOMPARE(QApplication::focusWidget(), phone);
            auto *remark = child<QPlainTextEdit>(w, "TxtYGRemark");
            remark->setFocus();
            remark->setPlainText(QStringLiteral("甲"));
            // The line break goes in at the cursor, so the cursor has to stand behind the text for
            // the comparison below.
            remark->moveCursor(QTextCursor::End);
            // In the remark, Ctrl+Return breaks the line, while Return alone runs OK as it does in
            // the other boxes.
            QTest::keyClick(remark, Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(remark->toPlainText(), QStringLiteral("甲\n"));
            // The name is stored now, so the namesake question comes first.
            env.prompts().answer(PromptAnswer::Yes);
            QTest::keyClick(remark, Qt::Key_Return);
            // Employee 007 was stored by the first Return. Reaching this refusal proves that
            // Return in the remark ran OK again and did not add a line.
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("公司员工中已存在此编号，请重新输入新的编号！"));
        });
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 1);
    }

    void deleteGuardedByDocumentsOnly()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        addEmployeeRow(QStringLiteral("002"), QStringLiteral("李四"));
        Database &db = env.db();
        // Employee 001 appears in a document, while 002 appears only in a partner and a
        // settlement. That difference decides which of the two can be deleted.
        db.exec("INSERT INTO Qrx_YsyfPay (FPayId,FType,FCorpId,FEmployeeId,FEmployeeName,FQc,FRemark) VALUES "
                "('YS00000001','出货','C1','001','张三',1,'期初录入')");
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode,FCorpName,FCorpEmployeeId,FCorpEmployeeName) VALUES ('C1','甲','002','李四')");
        db.exec("INSERT INTO Qrx_YsyfJz (FJzId,FJzEmployeeId,FJzEmployeeName) VALUES ('JZ00000001','002','李四')");
        FrmEmployee list;

        // Answering No changes nothing.
        env.prompts().answer(PromptAnswer::No);
        // The first row is current after loading, so the question is about 001.
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("是否要永久删除员工名称为：张三的员工记录!"));
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 2);

        // A handler of a document (an opening-balance document too) stays.
        env.prompts().answer(PromptAnswer::Yes);
        // The check for documents comes after the question, so a Yes is needed to reach the
        // refusal.
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("员工名称为：张三的员工已发生业务,不能删除！"));
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 2);

        // Named only by a partner and a settlement: deleted, their copies stay.
        list.grid()->FocusCell(1, 2);
        // Old messages are dropped so that wasShown below can match only what this deletion shows.
        env.prompts().clear();
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QVERIFY(env.prompts().wasShown(QStringLiteral("删除记录成功!")));
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 1);
        QCOMPARE(env.count("Qrx_YsyfCorp", "FCorpEmployeeId='002'"), 1);
        QCOMPARE(env.count("Qrx_YsyfJz", "FJzEmployeeId='002'"), 1);
        // The data shrinks from two rows to one, but the grid keeps its minimum of 50 rows.
        QCOMPARE(list.grid()->GetDataRowCount(), 1);
        QCOMPARE(list.grid()->GetRowCount(), 50);
        QCOMPARE(gridRow(list, 1).value(0), QStringLiteral("001"));
    }

    void deletingTheLastEmployee()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        FrmEmployee list;
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        const QStringList shown = env.prompts().messages();
        // With the table empty the list finds no record to select and says so, just before the
        // success message. The question about deleting comes earlier, so only the last two
        // messages are compared.
        QCOMPARE(shown.mid(shown.size() - 2),
                 QStringList({QStringLiteral("请选择记录！"), QStringLiteral("删除记录成功!")}));
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 0);
        QCOMPARE(list.grid()->GetDataRowCount(), 0);
        QCOMPARE(list.grid()->GetRowCount(), 50);
    }

    void failedAddShowsItsOwnDescription()
    {
        TestEnv env;
        // Makes an insert fail for a reason that has nothing to do with the code or the name.
        env.db().exec("CREATE TRIGGER test_refuse BEFORE INSERT ON Qrx_YsyfEmployee BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        FrmEmployee list;
        withEntry(list, Add, [&](FrmEmployeeInput *w) {
            fill(w, "001", "张三");
            ok(w);
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
            // A failed insert must not be reported as a duplicate code; the table is empty, so
            // that message would mislead the user.
            QVERIFY(!env.prompts().wasShown(QStringLiteral("公司员工中已存在此编号，请重新输入新的编号！")));
            QVERIFY(!env.prompts().wasShown(QStringLiteral("添加成功")));
            QCOMPARE(list.grid()->GetDataRowCount(), 0);
        });
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 0);
    }

    void doubleClickEditsTheActiveRowAndPrintNeedsData()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        addEmployeeRow(QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("021-1"));
        FrmEmployee list;
        // Column 3 of the second row. Any column of a row has to lead to the same employee.
        list.grid()->FocusCell(3, 2);
        bool shown = false;
        onModal<FrmEmployeeInput>([&](FrmEmployeeInput *w) {
            shown = true;
            QVERIFY(!child<QLineEdit>(w, "TxtYGCode")->isEnabled());
            QCOMPARE(child<QLineEdit>(w, "TxtYGCode")->text(), QStringLiteral("002"));
            QCOMPARE(child<QLineEdit>(w, "TxtYGPhone")->text(), QStringLiteral("021-1"));
            child<QPushButton>(w, "CmdClose")->click();
        });
        // The signal is emitted directly, with the column before the row. Since the entry window
        // is modal, the handler has run by the time this returns.
        emit list.grid()->cellDoubleClicked(3, 2);
        QVERIFY(shown);
        QVERIFY(env.prompts().messages().isEmpty());

        // With data rows the print goes to the employee preview's source.
        appState().printSource = 0;
        bool previewed = false;
        onModal<FrmPrintPreview>([&](FrmPrintPreview *w) {
            // The preview class alone does not show which preview was opened; the object name
            // does. Closing it lets the print action return.
            previewed = w->objectName() == QStringLiteral("FrmEmployeePrintPreview");
            w->close();
        });
        list.button(Print)->trigger();
        QVERIFY(previewed);
        QCOMPARE(appState().printSource, 6);
        QVERIFY(!env.prompts().wasShown(QStringLiteral("没有需要打印的数据！")));
    }

    void sideBarItemOpensTheList()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        FrmMain main;
        // Ties the caption to the position that is clicked below: both use group 2, item 0.
        QCOMPARE(main.sideBar()->itemCaption(2, 0), QStringLiteral("公司员工管理"));
        bool shown = false;
        onModal<FrmEmployee>([&](FrmEmployee *list) {
            shown = true;
            QCOMPARE(list->windowTitle(), QStringLiteral("公司员工设置"));
            QCOMPARE(list->parentWidget(), &main);
            // GetText takes the column first, so this is the name in the first row.
            QCOMPARE(list->grid()->GetText(2, 1), QStringLiteral("张三"));
            // Leaves through the list's own Exit button, which ends the modal window and lets
            // itemClicked return.
            list->button(Exit)->trigger();
        });
        main.itemClicked(2, 0);
        QVERIFY(shown);
    }

    void failedDeleteIsReported()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        // The deletion is refused by the database itself, after the user has said Yes and with no
        // document in the way.
        env.db().exec("CREATE TRIGGER test_refuse BEFORE DELETE ON Qrx_YsyfEmployee BEGIN SELECT RAISE(ABORT, '数据库被锁定'); END");
        FrmEmployee list;
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("删除记录成功!")));
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 1);
        // The row must also stay in the grid, so that the list still agrees with the table.
        QCOMPARE(gridRow(list, 1).value(0), QStringLiteral("001"));
    }

    void guide()
    {
        TestEnv env;
        FrmEmployee list;
        list.button(Guide)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Information);
        // The guide is one message of two paragraphs joined by kLineBreak, so it is compared as a
        // whole.
        QCOMPARE(env.prompts().lastMessage(),
                 QStringLiteral("　　第一、使用系统时如保存有公司员工信息的电子表格，为提高效率可将已有的公司员工信息按数据导入的要求导入！")
                     + kLineBreak + QStringLiteral("　　第二、在办理业务中办理过业务的员工信息系统不允许删除！"));
    }

    void exportReadsBackCellForCell()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("13800000000"));
        addEmployeeRow(QStringLiteral("002"), QStringLiteral("李四'O"), QString());
        addEmployeeRow(QStringLiteral("003"), QStringLiteral("欧阳 王五"), QStringLiteral("021-5555"));
        env.db().exec("UPDATE Qrx_YsyfEmployee SET FAddress='北京市海淀区', FRemark='备注甲' WHERE FCode='003'");
        FrmEmployee list;
        const QString file = env.root() + QStringLiteral("/员工.xls");

        // Cancelling the save dialog counts as a failure.
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("保存失败！") + kLineBreak));
        // The message must be longer than its fixed beginning, so some reason has to follow the
        // line break.
        QVERIFY(env.prompts().lastMessage().size() > QStringLiteral("保存失败！").size() + kLineBreak.size());

        env.prompts().file(file);
        list.button(Export)->trigger();
        // The success message is the last entry shown, so the save dialog is the one before it.
        const auto &dialog = env.prompts().shown()[env.prompts().shown().size() - 2];
        QCOMPARE(dialog.kind, ScriptedPrompts::Shown::SaveFile);
        QCOMPARE(dialog.text, QStringLiteral("电子表格(*.xls)|*.xls"));
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::None);

        // The header row comes first and then the employees in order of entry. An empty field must
        // read back as an empty text.
        const QVector<QStringList> expected = {{"员工编号", "员工姓名", "联系电话", "家庭地址", "备　　注"},
                                               {"001", "张三", "13800000000", "", ""},
                                               {"002", "李四'O", "", "", ""},
                                               {"003", "欧阳 王五", "021-5555", "北京市海淀区", "备注甲"}};
        QString error;
        // Reads the file back with the program's own reader. Writer and reader could share a
        // mistake, which is why an independent library repeats the comparison below.
        const auto sheet = xls::readFirstSheet(file, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->name, QStringLiteral("Sheet 1"));
        QCOMPARE(sheet->rows.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(sheet->rows[r].value(c).text, expected[r][c]);

        // The same through python3-xlrd.
        QProcess probe;
        // Tries the import on its own first, so a machine without xlrd fails with a message that
        // says what to install and not with an exit code further down.
        probe.start("/usr/bin/python3", {"-c", "import xlrd"});
        if (!probe.waitForFinished(kPatienceMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QFAIL("/usr/bin/python3 cannot import xlrd (scripts/setup installs python3-xlrd)");
        QProcess p;
        // The script prints one JSON array: the sheet name first, then an array for each row.
        // Cells pass through str(), so a code written as a number would come back as "1.0" and not
        // as "001".
        p.start("/usr/bin/python3",
                {"-c",
                 "import json,sys,xlrd\n"
                 "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                 "sys.stdout.write(json.dumps([s.name]+[[str(s.cell_value(r,c)) for c in range(s.ncols)] for r in range(s.nrows)]))",
                 file});
        QVERIFY(p.waitForFinished(kPatienceMs));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray got = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // Four expected rows plus the sheet name make five elements, so row r is found at r + 1
        // below.
        QCOMPARE(got.size(), expected.size() + 1);
        QCOMPARE(got[0].toString(), QStringLiteral("Sheet 1"));
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(got[r + 1].toArray()[c].toString(), expected[r][c]);
    }

    void gridStaysReadOnlyAfterExport()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        FrmEmployee list;
        env.prompts().file(env.root() + QStringLiteral("/a.xls"));
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        // The lock is checked twice, as the grid's own setting and as the flags the model gives to
        // the view.
        QVERIFY(list.grid()->IsLockEnforced());
        // The model counts from 0, so this is the name in the first row, a cell that holds data.
        const QModelIndex i = list.grid()->model()->index(0, 1);
        QVERIFY(!(list.grid()->model()->flags(i) & Qt::ItemIsEditable));
    }

    void exportFailureIsReported()
    {
        TestEnv env;
        addEmployeeRow(QStringLiteral("001"), QStringLiteral("张三"));
        FrmEmployee list;
        // The folder does not exist, so the dialog succeeds but the file cannot be created.
        env.prompts().file(env.root() + QStringLiteral("/no/such/folder/a.xls"));
        list.button(Export)->trigger();
        // The file and the cause follow the failure.
        QCOMPARE(env.prompts().lastMessage(),
                 QStringLiteral("数据导出失败，请重试！\n无法写入文件“%1”：找不到文件或文件夹")
                     .arg(QDir::toNativeSeparators(env.root() + QStringLiteral("/no/such/folder/a.xls"))));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::None);
    }

    void exitCloses()
    {
        TestEnv env;
        FrmEmployee list;
        // Shown without a modal loop, so the test goes on and can compare the visibility before
        // and after Exit.
        list.show();
        QVERIFY(list.isVisible());
        list.button(Exit)->trigger();
        QVERIFY(!list.isVisible());
    }
};
QRX_TEST_CLASS(EmployeeListTest)

#include "test_employee.moc"
