// The date box as a user types into it: whole dates typed in any of the taken forms,
// never a date the user did not type (a text that is no date stays until corrected),
// one change per finished date, Up/Down at once.
#include "TestMain.h"
#include "TestUtil.h"
#include "widgets/DateBox.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QDate kStart(2025, 6, 15);

// A date box on a window with a second control to move the focus to.
struct Form {
    QDialog window;
    DateBox *box;
    QLineEdit *other;
    Form()
    {
        auto *lay = new QVBoxLayout(&window);
        box = new DateBox(&window);
        other = new QLineEdit(&window);
        lay->addWidget(box);
        lay->addWidget(other);
        box->setDate(kStart);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, kPatienceMs));
    }
    QLineEdit *edit() const { return box->findChild<QLineEdit *>(); }
    // A click into the text at the given character.
    void clickAt(int column)
    {
        QLineEdit *e = edit();
        const int textLeft = e->textMargins().left() + 2;
        const QPoint at(textLeft + e->fontMetrics().horizontalAdvance(e->text().left(column)), e->height() / 2);
        QTest::mouseClick(e, Qt::LeftButton, {}, at);
    }
};

enum class Finish { Enter, Tab, Save };

void finish(Form &f, Finish how)
{
    switch (how) {
    case Finish::Enter: QTest::keyClick(f.box, Qt::Key_Return); break;
    case Finish::Tab:
        QTest::keyClick(f.box, Qt::Key_Tab);
        QVERIFY(f.other->hasFocus()); // the next control, not the next section
        break;
    case Finish::Save: f.box->finishTyping(); break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Finish)

class DateBoxTest : public QObject {
    Q_OBJECT
private slots:
    void parsesWholeDatesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dashes") << "2026-12-10" << QDate(2026, 12, 10);
        QTest::newRow("short month and day") << "2026-1-5" << QDate(2026, 1, 5);
        QTest::newRow("digits only") << "20261210" << QDate(2026, 12, 10);
        QTest::newRow("slashes") << "2026/12/10" << QDate(2026, 12, 10);
        QTest::newRow("dots and blanks") << " 2026.1.05 " << QDate(2026, 1, 5);
        QTest::newRow("29 February of a leap year") << "2028-2-29" << QDate(2028, 2, 29);
        QTest::newRow("30 February") << "2026-02-30" << QDate();
        QTest::newRow("month 13") << "2026-13-01" << QDate();
        QTest::newRow("year and month") << "2026-12" << QDate();
        QTest::newRow("year only") << "2026" << QDate();
        QTest::newRow("seven digits") << "2026121" << QDate();
        QTest::newRow("two separators mixed") << "2026-12/10" << QDate();
        QTest::newRow("two-digit year") << "26-12-10" << QDate();
        QTest::newRow("letters") << "2026-Dec-10" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parsesWholeDatesOnly()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> d = DateBox::parseTyped(text);
        QCOMPARE(d.value_or(QDate()), date);
    }

    // However the typing starts (the box entered by Tab, a click into the text, the
    // whole text selected with Ctrl+A) and however it ends, the date typed is the date
    // taken, once.
    void takesTheWholeTypedDate_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Finish>("finish");
        QTest::addColumn<QDate>("date");
        QTest::newRow("Tab in, dashes, Enter") << "tab" << "2026-12-10" << Finish::Enter << QDate(2026, 12, 10);
        QTest::newRow("Ctrl+A, dashes, Tab away") << "ctrl-a" << "2026-12-10" << Finish::Tab << QDate(2026, 12, 10);
        QTest::newRow("click into the year, digits only") << "click-year" << "20261210" << Finish::Enter
                                                          << QDate(2026, 12, 10);
        QTest::newRow("click at the end, short form") << "click-end" << "2026-1-5" << Finish::Enter << QDate(2026, 1, 5);
        QTest::newRow("click into the day, saved at once") << "click-day" << "2024-2-29" << Finish::Save
                                                           << QDate(2024, 2, 29);
        QTest::newRow("Tab in, slashes, Tab away") << "tab" << "2027/3/4" << Finish::Tab << QDate(2027, 3, 4);
    }
    void takesTheWholeTypedDate()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(Finish, finish);
        QFETCH(QDate, date);
        Form f;
        QSignalSpy changes(f.box, &QDateEdit::dateChanged);
        if (start == QLatin1String("tab")) {
            f.other->setFocus();
            QTest::keyClick(f.other, Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY(f.box->hasFocus());
        } else if (start == QLatin1String("ctrl-a")) {
            f.box->setFocus();
            QTest::keyClick(f.box, Qt::Key_A, Qt::ControlModifier);
        } else {
            const int column = start == QLatin1String("click-year") ? 2 : start == QLatin1String("click-day") ? 9 : 10;
            f.clickAt(column);
            QVERIFY(f.box->hasFocus());
        }
        QTest::keyClicks(f.box, typed);
        QCOMPARE(f.edit()->text(), typed);
        QCOMPARE(changes.count(), 0); // nothing counts while typing
        QCOMPARE(f.box->date(), kStart);
        ::finish(f, finish);
        QCOMPARE(f.box->date(), date);
        QCOMPARE(f.edit()->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(changes.count(), 1);
    }

    // A text that is no whole date never becomes a date: it stays in the box as typed,
    // also when the focus leaves and comes back (all of it selected then), nothing is
    // emitted, and Escape shows the box's date again.
    void keepsATextThatIsNoDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Finish>("finish");
        QTest::newRow("half a date, Enter") << "2026-12" << Finish::Enter;
        QTest::newRow("30 February, Tab away") << "2026-02-30" << Finish::Tab;
        QTest::newRow("year 0000") << "0000-12-02" << Finish::Enter;
        QTest::newRow("before the range") << "1700-01-01" << Finish::Save;
        QTest::newRow("seven digits") << "2026121" << Finish::Save;
    }
    void keepsATextThatIsNoDate()
    {
        QFETCH(QString, typed);
        QFETCH(Finish, finish);
        Form f;
        QSignalSpy changes(f.box, &QDateEdit::dateChanged);
        f.box->setFocus();
        QTest::keyClicks(f.box, typed);
        QVERIFY(f.box->isTyping());
        if (finish == Finish::Save)
            QVERIFY(!f.box->finishTyping());
        else
            ::finish(f, finish);
        f.other->setFocus();
        QVERIFY(f.box->isTyping());
        QVERIFY(!f.box->finishTyping());
        QCOMPARE(f.edit()->text(), typed);
        QCOMPARE(f.box->date(), kStart);

        QTest::keyClick(f.other, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(f.box->hasFocus());
        QCOMPARE(f.edit()->text(), typed);
        QCOMPARE(f.edit()->selectedText(), typed);
        QTest::keyClick(f.box, Qt::Key_Escape);
        QVERIFY(!f.box->isTyping());
        QCOMPARE(f.edit()->text(), QStringLiteral("2025-06-15"));
        QCOMPARE(f.box->date(), kStart);
        QCOMPARE(changes.count(), 0);
    }

    // Letters are not typed; Backspace edits the text in place; Escape drops the typing.
    void editsInPlaceAndRefusesLetters()
    {
        Form f;
        QSignalSpy changes(f.box, &QDateEdit::dateChanged);
        f.clickAt(10);
        QTest::keyClick(f.box, Qt::Key_Backspace);
        QTest::keyClick(f.box, Qt::Key_Backspace);
        QTest::keyClicks(f.box, QStringLiteral("2x8"));
        QCOMPARE(f.edit()->text(), QStringLiteral("2025-06-28"));
        QTest::keyClick(f.box, Qt::Key_Return);
        QCOMPARE(f.box->date(), QDate(2025, 6, 28));
        QCOMPARE(changes.count(), 1);

        QTest::keyClicks(f.box, QStringLiteral("2030"));
        QTest::keyClick(f.box, Qt::Key_Escape);
        QVERIFY(!f.box->isTyping());
        QCOMPARE(f.edit()->text(), QStringLiteral("2025-06-28"));
        f.other->setFocus();
        QCOMPARE(f.box->date(), QDate(2025, 6, 28));
        QCOMPARE(changes.count(), 1);
    }

    // Up and Down step the section under the cursor and answer at once, one change
    // per key; after typing they take the typed date first.
    void upAndDownStepTheSectionAtOnce()
    {
        Form f;
        QSignalSpy changes(f.box, &QDateEdit::dateChanged);
        f.clickAt(9); // the day
        QTest::keyClick(f.box, Qt::Key_Up);
        QCOMPARE(f.box->date(), QDate(2025, 6, 16));
        QTest::keyClick(f.box, Qt::Key_Up);
        QCOMPARE(f.box->date(), QDate(2025, 6, 17));
        QCOMPARE(changes.count(), 2);
        f.clickAt(6); // the month
        QTest::keyClick(f.box, Qt::Key_Down);
        QCOMPARE(f.box->date(), QDate(2025, 5, 17));
        f.clickAt(1); // the year
        QTest::keyClick(f.box, Qt::Key_Up);
        QCOMPARE(f.box->date(), QDate(2026, 5, 17));
        QCOMPARE(changes.count(), 4);

        // A whole typed date, then Up on the section the cursor was in (the year).
        QTest::keyClicks(f.box, QStringLiteral("2024-2-29"));
        QCOMPARE(changes.count(), 4);
        QTest::keyClick(f.box, Qt::Key_Up);
        QVERIFY(!f.box->isTyping());
        QCOMPARE(f.box->date(), QDate(2025, 2, 28));
        QCOMPARE(changes.count(), 6); // the typed date, then the step
    }

    // Enter finishes the date and stays in the box: it presses no button of the window,
    // not even a plain dialog's default button; in a read-only box too.
    void enterStaysInTheBox()
    {
        Form f;
        auto *ok = new QPushButton(QStringLiteral("确定"), &f.window);
        ok->show();
        ok->setDefault(true);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        QSignalSpy finished(f.box, &QDateEdit::editingFinished);
        f.box->setFocus();
        QTest::keyClicks(f.box, QStringLiteral("2026-12-10"));
        QTest::keyClick(f.box, Qt::Key_Return);
        QCOMPARE(f.box->date(), QDate(2026, 12, 10));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(pressed.count(), 0);
        QVERIFY(f.box->hasFocus());
        f.box->setReadOnly(true);
        QTest::keyClick(f.box, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.box->date(), QDate(2026, 12, 10));
        QCOMPARE(pressed.count(), 0);
    }

    // A window's action finishes the typing of all its date boxes first, and refuses a
    // text that is no date, whether or not the focus has left the box, with a message
    // and the focus back in that box, its text selected.
    void actionFinishesTheTyping()
    {
        TestEnv env;
        Form f;
        f.box->setFocus();
        QTest::keyClicks(f.box, QStringLiteral("20261210"));
        QVERIFY(finishDateTyping(&f.window));
        QCOMPARE(f.box->date(), QDate(2026, 12, 10));

        for (const bool leave : {false, true}) {
            env.prompts().clear();
            f.box->setFocus();
            QTest::keyClicks(f.box, QStringLiteral("2026-12-"));
            if (leave)
                f.other->setFocus();
            QVERIFY(!finishDateTyping(&f.window));
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请输入完整的日期，例如 2026-12-10！")});
            QCOMPARE(f.box->date(), QDate(2026, 12, 10));
            QVERIFY(f.box->hasFocus());
            QCOMPARE(f.edit()->selectedText(), QStringLiteral("2026-12-"));
            QTest::keyClick(f.box, Qt::Key_Escape);
        }

        // A disabled box is read by no action.
        QTest::keyClicks(f.box, QStringLiteral("2026-"));
        f.other->setFocus();
        f.box->setEnabled(false);
        QVERIFY(finishDateTyping(&f.window));
    }
};

QRX_TEST_CLASS(DateBoxTest)
#include "test_datebox.moc"
