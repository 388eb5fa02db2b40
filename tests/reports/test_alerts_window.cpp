// The due-date alert window, driven through its widgets from the main window's side bar.
#include "TestMain.h"
#include "TestUtil.h"
#include "GridFit.h"
#include "XlsCheck.h"
#include "app/FrmMain.h"
#include "business/DocumentEntryWindow.h"
#include "masterdata/FrmCorp.h"
#include "printing/FrmPrintPreview.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/services/DueAlerts.h"
#include "services/report_fixture.h"
#include "spreadsheet/Xls.h"
#include "widgets/SheetGrid.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QScopeGuard>
#include <QToolButton>
#include <utility>

using namespace reportfx;

namespace {

const QDate kToday = QDate::currentDate();

// Due: a receivable of 甲公司, a payable of 乙公司 due today and 乙公司's opening
// balance. Not due: one due tomorrow and a settled one.
void addBooks()
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    addCorp(QStringLiteral("C02"), QStringLiteral("乙公司"));
    addDoc({QStringLiteral("YS00000001"), QStringLiteral("出货"), QStringLiteral("C01"), kToday.addDays(-40),
            kToday.addDays(-10), "1234.5", "34.5"});
    addDoc({QStringLiteral("YF00000001"), QStringLiteral("进货"), QStringLiteral("C02"), kToday.addDays(-30), kToday, "5"});
    addDoc({QStringLiteral("YS00000002"), QStringLiteral("出货"), QStringLiteral("C02"), kToday.addDays(-60),
            kToday.addDays(-30), "888", "0", false, alerts::kOpeningBalanceRemark});
    addDoc({QStringLiteral("YS00000003"), QStringLiteral("出货"), QStringLiteral("C01"), kToday, kToday.addDays(1), "1"});
    addDoc({QStringLiteral("YS00000004"), QStringLiteral("出货"), QStringLiteral("C01"), kToday.addDays(-9),
            kToday.addDays(-3), "2", "2", true});
}

void pickIn(FrmCorp *list, const QString &code)
{
    for (int r = 1; r <= list->grid()->GetDataRowCount(); ++r) {
        if (list->grid()->GetText(1, r) == code) {
            list->grid()->FocusCell(1, r);
            list->buttonFor(ListWindow::Action::Pick)->trigger();
            return;
        }
    }
    list->reject();
}

// A double click with the mouse on a row of the grid.
void doubleClickRow(SheetGrid *g, int row)
{
    QTableView *v = g->view();
    const QModelIndex i = v->model()->index(row - 1, alerts::ColKind - 1);
    v->scrollTo(i);
    const QPoint at = v->visualRect(i).center();
    // press, release, double click, release
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, at);
}

QStringList payIds(const FrmAlertYsyf *w)
{
    QStringList out;
    for (int i = 0; i < w->alertList().count(); ++i)
        out << w->alertList().at(i).payId;
    return out;
}

void trigger(QWidget *w, const char *button) { child<QAction>(w, button)->trigger(); }

} // namespace

class AlertsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The road through the window: side bar, the list, kind and partner filters, the
    // double clicks, export, print preview, refresh, exit.
    void fromTheSideBar()
    {
        TestEnv env;
        addBooks();
        const QString xls = env.root() + QStringLiteral("/提醒.xls");
        bool seen = false;
        FrmMain main;
        main.show();
        onModal<FrmAlertYsyf>([&](FrmAlertYsyf *w) {
            seen = true;
            const auto closing = qScopeGuard([w] { w->reject(); }); // also when a check fails
            QCOMPARE(w->windowTitle(), QStringLiteral("往来单位业务到期提醒"));
            QCOMPARE(w->parentWidget(), &main);
            auto *box = child<QLineEdit>(w, "TxtCorpName");
            auto *kinds = child<QComboBox>(w, "cboTypeName");
            QCOMPARE(box->text(), QStringLiteral("全部"));
            QCOMPARE(child<QLabel>(w, "LblDate")->text(), alerts::dateLine(kToday));
            QCOMPARE(kinds->count(), 3);
            QCOMPARE(kinds->currentText(), QStringLiteral("<全部>"));
            SheetGrid *g = w->grid();
            QCOMPARE(g->GetRowCount(), 50);
            QCOMPARE(payIds(w), (QStringList{"YS00000001", "YF00000001", "YS00000002"}));
            QCOMPARE(g->GetText(1, 1), QStringLiteral("到期应收款提醒"));
            QVERIFY(g->GetText(2, 1).startsWith(QStringLiteral("甲公司在")));
            QVERIFY(g->GetText(2, 1).contains(QStringLiteral("1,234.50 的应收款"))); // the full amount
            QVERIFY(g->IsColumnHidden(alerts::ColRemark) && g->IsColumnHidden(alerts::ColPayId));

            kinds->setCurrentIndex(2); // 进货
            QCOMPARE(payIds(w), QStringList{"YF00000001"});
            kinds->setCurrentIndex(0);
            QCOMPARE(payIds(w).size(), 3);

            // a key in the partner box opens the picker and is not typed into the box; the
            // list filtered by it shown, its row is picked
            onModal<FrmCorp>([](FrmCorp *list) {
                processPendingEvents();
                pickIn(list, QStringLiteral("C02"));
            });
            QTest::keyClick(box, Qt::Key_2);
            processPendingEvents();
            QCOMPARE(box->text(), QStringLiteral("乙公司"));
            QCOMPARE(payIds(w), (QStringList{"YF00000001", "YS00000002"}));

            // the opening balance is refused with the hint, nothing opens
            doubleClickRow(g, 2);
            QCOMPARE(env.prompts().lastMessage(), alerts::kOpeningBalanceHint);
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
            QCOMPARE(w->browseNumber(), QStringLiteral("YS00000002"));

            // a payable opens in the payable window for browsing; the list reloads after it
            QString opened;
            onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
                const auto closing = qScopeGuard([e] { e->reject(); });
                opened = e->objectName();
                QCOMPARE(e->mode(), DocumentEntryWindow::Mode::Browse);
                QCOMPARE(child<QLineEdit>(e, "txtCode")->text(), QStringLiteral("YF00000001"));
                addDoc({QStringLiteral("YF00000002"), QStringLiteral("进货"), QStringLiteral("C02"), kToday.addDays(-2),
                        kToday.addDays(-1), "3"});
            });
            doubleClickRow(g, 1);
            QCOMPARE(opened, QStringLiteral("FrmYfDetail"));
            QCOMPARE(payIds(w), (QStringList{"YF00000001", "YS00000002", "YF00000002"}));

            // an empty row
            const int before = int(env.prompts().shown().size());
            doubleClickRow(g, 10);
            QCOMPARE(env.prompts().shown().size(), before + 1);
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择数据！"));

            // export, read back: the heading and the three sentences, hidden columns left out
            env.prompts().file(xls);
            trigger(w, "Button2");
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
            QString error;
            const std::optional<xls::Sheet> sheet = xls::readFirstSheet(xls, &error);
            QVERIFY2(sheet, qPrintable(error));
            QCOMPARE(sheet->rows.size(), 4);
            QCOMPARE(sheet->rows[0][0].text, QStringLiteral("到期提醒"));
            QCOMPARE(sheet->rows[1][0].text, QStringLiteral("到期应付款提醒"));
            QCOMPARE(sheet->rows[3][1].text, g->GetText(2, 3));
            QCOMPARE(sheet->rows[0].size(), 2);

            QString preview;
            onModal<FrmPrintPreview>([&](FrmPrintPreview *p) {
                const auto closing = qScopeGuard([p] { p->close(); });
                preview = p->objectName();
                QCOMPARE(p->grid(), g);
            });
            trigger(w, "Button1");
            QCOMPARE(preview, QStringLiteral("FrmAlertYsyfPrintPreview"));
            QCOMPARE(appState().printSource, 3);

            kinds->setCurrentIndex(1);
            trigger(w, "Button3");
            QCOMPARE(box->text(), QStringLiteral("全部"));
            QCOMPARE(kinds->currentIndex(), 0);
            QCOMPARE(payIds(w).size(), 4);

            trigger(w, "Button5");
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
            QCOMPARE(env.prompts().lastMessage(), FrmAlertYsyf::guideText());
            trigger(w, "Button9");
            QVERIFY(!w->isVisible());
        });
        main.sideBar()->setCurrentGroup(1);
        QTest::mouseClick(main.sideBar()->itemButton(1, 2), Qt::LeftButton);
        QVERIFY(seen);
    }

    // No due document: 50 empty rows; print, export and a double click refuse.
    void noDueDocuments()
    {
        TestEnv env;
        addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        addDoc({QStringLiteral("YS00000001"), QStringLiteral("出货"), QStringLiteral("C01"), QDate(2024, 2, 4),
                QDate(2024, 3, 6), "5"});
        FrmAlertYsyf w(nullptr, [] { return QDate(2024, 3, 5); });
        w.show();
        QCOMPARE(child<QLabel>(&w, "LblDate")->text(), QStringLiteral("到期提醒：今天是2024年03月05日"));
        QCOMPARE(w.alertList().count(), 0);
        QCOMPARE(w.grid()->GetRowCount(), 50);
        QCOMPARE(w.grid()->GetText(alerts::ColSentence, 1), QString());
        trigger(&w, "Button1");
        trigger(&w, "Button2");
        doubleClickRow(w.grid(), 1);
        QCOMPARE(env.prompts().messages(), (QStringList{QStringLiteral("没有需要打印的数据！"),
                                                        QStringLiteral("全部没有可导出的数据！"),
                                                        QStringLiteral("请选择数据！")}));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));

        FrmAlertYsyf dueDay(nullptr, [] { return QDate(2024, 3, 6); });
        QCOMPARE(dueDay.alertList().count(), 1);
    }

    // The sentences show whole with the longest amounts, also those far below the first
    // screen; the window stays on a 1024 x 768 screen and its grid scrolls. The longest
    // amounts lie among the rows read with the list, or beyond them (read while the
    // program is idle: the column widens when the last row is read).
    void amountsShowWhole_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("in the first rows") << 60;
        QTest::newRow("beyond the first rows") << 2100;
    }
    void amountsShowWhole()
    {
        QFETCH(int, before);
        TestEnv env;
        addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        Transaction tx(env.db());
        for (int i = 1; i <= before; ++i)
            addDoc({QStringLiteral("YS%1").arg(i, 8, 10, QChar(u'0')), QStringLiteral("出货"), QStringLiteral("C01"),
                    QDate(2024, 1, 5), QDate(2024, 2, 4), "5"});
        tx.commit();
        const char *amounts[] = {"123456789.12", "5000000000000", "-10000000000000"};
        for (int i = 0; i < 3; ++i)
            addDoc({QStringLiteral("YF%1").arg(i + 1, 8, 10, QChar(u'0')), QStringLiteral("进货"), QStringLiteral("C01"),
                    QDate(2024, 1, 5), QDate(2024, 2, 4), amounts[i]});
        FrmAlertYsyf w(nullptr, [] { return QDate(2024, 3, 5); });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QCOMPARE(w.alertList().count(), before + 3);
        QTRY_VERIFY_WITH_TIMEOUT(w.alertList().isComplete(), kPatienceMs);
        QVERIFY(w.grid()->GetText(alerts::ColSentence, before + 3).contains(QStringLiteral("-10,000,000,000,000.00")));
        QCOMPARE(gridfit::firstCutCell(w.grid(), {alerts::ColKind, alerts::ColSentence}), QString());
        QCOMPARE(gridfit::windowMisfit(&w, w.grid(), {alerts::ColKind, alerts::ColSentence}), QString());
        // The sentences are measured from their parts, none is made: the column is about as
        // wide as the widest.
        QTableView *view = w.grid()->view();
        int widest = 0;
        for (int r = 0; r < w.alertList().count(); ++r)
            widest = qMax(widest, gridfit::neededWidth(view, view->model()->index(r, alerts::ColSentence - 1)));
        QVERIFY(view->columnWidth(alerts::ColSentence - 1) <= widest + 16);
    }

    // Every load of the list takes today anew: after midnight the refresh, a kind
    // chosen and the reload after a double click list what is due by the new day.
    void reloadAfterMidnight()
    {
        TestEnv env;
        addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        addDoc({QStringLiteral("YS00000001"), QStringLiteral("出货"), QStringLiteral("C01"), QDate(2024, 1, 5),
                QDate(2024, 3, 5), "5"});
        addDoc({QStringLiteral("YF00000001"), QStringLiteral("进货"), QStringLiteral("C01"), QDate(2024, 1, 6),
                QDate(2024, 3, 6), "6"});
        QDate today(2024, 3, 5);
        FrmAlertYsyf w(nullptr, [&today] { return today; });
        QCOMPARE(payIds(&w), QStringList{"YS00000001"});
        QVERIFY(w.alertList().at(0).sentence.contains(QStringLiteral("在2024-1-5 发生")));
        today = QDate(2024, 3, 6);
        trigger(&w, "Button3");
        QCOMPARE(payIds(&w), (QStringList{"YS00000001", "YF00000001"}));
        QCOMPARE(child<QLabel>(&w, "LblDate")->text(), QStringLiteral("到期提醒：今天是2024年03月06日"));
        QVERIFY(w.alertList().at(1).sentence.endsWith(QStringLiteral("付款期限为：2024-3-6")));
        today = QDate(2024, 3, 4);
        child<QComboBox>(&w, "cboTypeName")->setCurrentIndex(1);
        QVERIFY(payIds(&w).isEmpty());
    }

    // The picker from the box: a click or a key; a cancelled pick lists again only when
    // the box names a partner; a failed query shows under "错误提示".
    void partnerBox()
    {
        TestEnv env;
        addBooks();
        FrmAlertYsyf w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        std::optional<CorpPick> next;
        int offered = 0;
        w.setCorpPicker([&](QWidget *) {
            ++offered;
            return std::exchange(next, std::nullopt);
        });
        auto *box = child<QLineEdit>(&w, "TxtCorpName");
        QVERIFY(box->isReadOnly());
        addDoc({QStringLiteral("YF00000009"), QStringLiteral("进货"), QStringLiteral("C02"), kToday.addDays(-9),
                kToday.addDays(-1), "4"});

        QTest::keyClick(box, Qt::Key_X); // cancelled with "全部": no new list
        processPendingEvents();
        QCOMPARE(offered, 1);
        QCOMPARE(box->text(), QStringLiteral("全部"));
        QCOMPARE(w.alertList().count(), 3);

        next = CorpPick{QStringLiteral("C01"), QStringLiteral("甲公司")};
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(offered, 2, kPatienceMs);
        QCOMPARE(box->text(), QStringLiteral("甲公司"));
        QCOMPARE(payIds(&w), QStringList{"YS00000001"});

        addDoc({QStringLiteral("YS00000008"), QStringLiteral("出货"), QStringLiteral("C01"), kToday.addDays(-9),
                kToday.addDays(-1), "4"});
        child<QPushButton>(&w, "CmdGetCorp")->click(); // cancelled with a name: listed again
        QCOMPARE(offered, 3);
        QCOMPARE(box->text(), QStringLiteral("甲公司"));
        QCOMPARE(payIds(&w), (QStringList{"YS00000001", "YS00000008"}));
        QVERIFY(env.prompts().messages().isEmpty());

        dataDb().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPay RENAME TO Qrx_YsyfPayGone"));
        trigger(&w, "Button3");
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QCOMPARE(box->text(), QStringLiteral("全部"));
    }

    // More due documents than a sheet holds rows: 数据导出 writes them all, those beyond
    // the first sheet onto "Sheet 2" and "Sheet 3" of the same file, each headed by the
    // column headings; every document once, in the list's order, as the program's reader
    // and xlrd read the file; the file is made under a temporary name, none stays.
    void exportBeyondASheet()
    {
        TestEnv env;
        addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        addCorp(QStringLiteral("C02"), QStringLiteral("乙公司"));
        constexpr int kDue = 140000;
        // YS00000001 ...: receivables of 甲公司, every third a payable of 乙公司, all due.
        env.db().exec(QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?), "
                          "d(i, pay) AS (SELECT i, i % 3 = 0 FROM n) "
                          "INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                          "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FShowItem, FRemark, FQc) "
                          "SELECT printf('%s%08d', CASE WHEN pay THEN 'YF' ELSE 'YS' END, i), "
                          "date('2023-01-01', '+' || (i % 400) || ' days'), CASE WHEN pay THEN '进货' ELSE '出货' END, "
                          "CASE WHEN pay THEN 'C02' ELSE 'C01' END, CASE WHEN pay THEN '乙公司' ELSE '甲公司' END, "
                          "CASE WHEN pay THEN 0 ELSE i * 101 END, CASE WHEN pay THEN i * 101 ELSE 0 END, 'E01', '张三', "
                          "'2024-03-05', '0', 0, '0', '', 0 FROM d"),
                      {kDue});
        env.db().exec(QStringLiteral(
            "UPDATE Qrx_YsyfCorp SET "
            "FCorpYssum = (SELECT total(FYsSum) FROM Qrx_YsyfPay WHERE FCorpId = FCorpCode AND FType = '出货'), "
            "FCorpYfsum = (SELECT total(FYfSum) FROM Qrx_YsyfPay WHERE FCorpId = FCorpCode AND FType = '进货')"));
        FrmAlertYsyf w(nullptr, [] { return QDate(2024, 3, 5); });
        QCOMPARE(w.alertList().count(), kDue);
        const QString file = env.root() + QStringLiteral("/提醒.xls");
        env.prompts().file(file);
        trigger(&w, "Button2");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        QCOMPARE(QDir(env.root()).entryList({QStringLiteral("提醒*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("提醒.xls")});

        QVector<QStringList> data;
        data.reserve(kDue);
        for (int i = 0; i < kDue; ++i) {
            const alerts::DueAlert a = w.alertList().at(i);
            QCOMPARE(a.payId, QStringLiteral("%1%2").arg(i % 3 == 2 ? "YF" : "YS").arg(i + 1, 8, 10, QChar(u'0')));
            data << QStringList{a.kindText, a.sentence};
        }
        QCOMPARE(data.last()[1], alerts::alertSentence(DocKind::Receivable, QStringLiteral("甲公司"), QStringLiteral("2023-01-01"),
                                                       Money::fromCents(qint64(kDue) * 101), QStringLiteral("YS00140000"),
                                                       QStringLiteral("2024-03-05")));
        const QVector<QStringList> headings{{QStringLiteral("到期提醒"), QStringLiteral("提醒内容（双击可查看双击行的原始单据）")}};
        QString error;
        const auto ours = readAllSheets(file, &error);
        QVERIFY2(ours, qPrintable(error));
        QString mismatch = exportMismatch(sheetTexts(*ours), numberedSheetNames(3), headings, data);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        const auto theirs = xlrd::readSheets(file, &error);
        QVERIFY2(theirs, qPrintable(error));
        mismatch = exportMismatch(sheetTexts(*theirs), numberedSheetNames(3), headings, data);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
};
QRX_TEST_CLASS(AlertsWindowTest)

#include "test_alerts_window.moc"
