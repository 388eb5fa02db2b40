// Printouts written as PDF files through the preview and the print dialog, then
// read back with poppler-utils (pdftotext, pdftoppm): the page count, the page
// header and the column headings of every page. poppler-utils is part of the set-up;
// without it these tests fail.
#include "PrintTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "masterdata/FrmCorp.h"
#include "printing/FrmPrintPreview.h"
#include "printing/FrmSharePrintDlg.h"
#include "printing/GridPrint.h"
#include "printing/GridPrintSettings.h"
#include "printing/PreviewPane.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "reports/StatFilterFrame.h"
#include "reports/services/DueAlerts.h"
#include "../reports/services/report_fixture.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include "widgets/DateBox.h"
#include <QTest>

using namespace printtest;

namespace {

// Prints a grid through its preview (print source `source`) and the print dialog
// with everything ticked; returns the page count the preview showed.
int printThroughPreview(const std::function<void()> &openPreview)
{
    int pages = -1;
    onModal<FrmPrintPreview>([&](FrmPrintPreview *w) {
        pages = w->pane()->pageCount();
        onModal<FrmSharePrintDlg>([](FrmSharePrintDlg *d) { child<QPushButton>(d, "Command2")->click(); });
        w->toolbarButton(FrmPrintPreview::Print)->click();
        w->close();
    });
    openPreview();
    return pages;
}

} // namespace

class PrintPdfTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // With QRX_PRINT_OUT set, the PDF files stay in that folder for a look.
    QString pdfPath(const QString &name) const
    {
        const QString keep = qEnvironmentVariable("QRX_PRINT_OUT");
        return (keep.isEmpty() ? m_dir.path() : keep) + u'/' + name;
    }

private slots:
    void init()
    {
        QVERIFY2(!popplerTool("pdftotext").isEmpty(), "pdftotext (poppler-utils) is not installed");
        QVERIFY2(!popplerTool("pdftoppm").isEmpty(), "pdftoppm (poppler-utils) is not installed");
        appState().previewZoomIndex = 0;
    }
    void cleanup() { setGridPrintToPdf(QString()); }

    void partnerListOf120Rows()
    {
        TestEnv env;
        appState().operatorName = QStringLiteral("王/n五");
        for (int i = 1; i <= 120; ++i)
            env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, "
                                         "FCorpTax, FCorpQCJE, FCorpXYED, FCorpContactor, FCorpPhone, FCorpAddress) "
                                         "VALUES (?, ?, '中国工商银行', ?, ?, ?, 0, '李四', '020-1234', '广州')"),
                          {QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')),
                           QStringLiteral("测试客户%1号").arg(i, 3, 10, QChar(u'0')), QStringLiteral("6222%1").arg(i),
                           QStringLiteral("4401%1").arg(i), i * 1000});
        FrmCorp list(FrmCorp::Mode::Maintain);
        QCOMPARE(list.grid()->GetDataRowCount(), 120);
        const QString pdf = pdfPath(QStringLiteral("partners.pdf"));
        setGridPrintToPdf(pdf);
        const int shown = printThroughPreview([&] { list.buttonFor(ListWindow::Action::Print)->trigger(); });
        QVERIFY(env.prompts().messages().isEmpty());

        const auto job = gridPrintJob(*list.grid());
        QCOMPARE(shown, job->pageCount());
        QCOMPARE(lastGridPrint().jobName, QStringLiteral("往来单位报表"));
        // 120 rows take more than one page down, the 13 columns more than one across
        QVERIFY(job->rowPageCount() >= 3);
        QVERIFY(job->columnBandCount() >= 2);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), job->pageCount());
        for (int p = 1; p <= pages.size(); ++p) {
            const QString &text = pages[p - 1];
            for (const QString &wanted : {QStringLiteral("往来单位报表"), QStringLiteral("制单人：王/n五"),
                                          QStringLiteral("打印时间:")})
                QVERIFY2(containsText(text, wanted), qPrintable(QStringLiteral("page %1: %2").arg(p).arg(wanted)));
            const auto cells = job->pageCells(p);
            for (int c : cells.columns) {
                const QString heading = list.grid()->GetHeaderText(c + 1);
                QVERIFY2(containsText(text, heading), qPrintable(QStringLiteral("page %1: %2").arg(p).arg(heading)));
            }
            // the first and the last row of the page
            if (cells.columns.contains(0)) {
                QVERIFY(containsText(text, list.grid()->GetText(1, cells.firstRow + 1)));
                QVERIFY(containsText(text, list.grid()->GetText(1, cells.lastRow + 1)));
            }
        }
        QVERIFY(containsText(pages.first(), QStringLiteral("测试客户001号")));
        QVERIFY(darkPixelsOfFirstPage(pdf) > 1000);
    }

    void reportWithSpans()
    {
        TestEnv env;
        SheetGrid grid;
        grid.resize(800, 500);
        grid.SetReport(agingLikeReport(12, 8)); // 108 rows
        const QString pdf = pdfPath(QStringLiteral("report.pdf"));
        setGridPrintToPdf(pdf);
        const int shown = printThroughPreview([&] { printGrid(nullptr, &grid, 4); });
        QCOMPARE(appState().printSource, 4);
        const auto job = gridPrintJob(grid);
        QCOMPARE(shown, job->pageCount());
        QVERIFY(job->rowPageCount() >= 2);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), job->pageCount());
        const auto headings = placeHeadings(grid.GetReport()->layout());
        for (int p = 1; p <= pages.size(); ++p) {
            const QString &text = pages[p - 1];
            QVERIFY(containsText(text, QStringLiteral("帐龄分析报表")));
            QVERIFY(containsText(text, QStringLiteral("制单人：管理员")));
            const auto cells = job->pageCells(p);
            // both heading rows: every heading over a column of the page
            for (const HeadingCell &h : headings) {
                bool onPage = false;
                for (int c = h.col; c < h.col + h.colSpan; ++c)
                    onPage = onPage || cells.columns.contains(c);
                if (onPage)
                    QVERIFY2(containsText(text, h.text), qPrintable(QStringLiteral("page %1: %2").arg(p).arg(h.text)));
            }
            // a partner block cut by the page break shows its name again on the next page
            if (cells.columns.contains(1)) {
                int block = cells.firstRow / 9; // 8 documents and a subtotal
                if (cells.firstRow % 9 < 8)
                    QVERIFY2(containsText(text, QStringLiteral("客户%1号").arg(block + 1)), qPrintable(QString::number(p)));
            }
        }
        QVERIFY(containsText(pages.first(), QStringLiteral("1,234.56")));
        QVERIFY(darkPixelsOfFirstPage(pdf) > 1000);
    }

    // The alert list prints its columns across one page width, the long sentences
    // whole: nine alerts on one A4 page, each with its kind, its number and the end
    // of its sentence.
    void alertListOfNineAlertsOnOnePageWidth()
    {
        TestEnv env;
        using reportfx::addCorp;
        using reportfx::addDoc;
        addCorp(QStringLiteral("C01"), QStringLiteral("广州市天河区宏达五金交电贸易有限公司"));
        addCorp(QStringLiteral("C02"), QStringLiteral("北京华远恒信国际商贸实业有限公司"));
        const QDate today(2024, 3, 5);
        for (int i = 1; i <= 9; ++i) {
            const bool receivable = i % 3 != 0;
            addDoc({QStringLiteral("%1%2").arg(receivable ? "YS" : "YF").arg(i, 8, 10, QChar(u'0')),
                    receivable ? QStringLiteral("出货") : QStringLiteral("进货"), i % 2 ? "C01" : "C02",
                    today.addDays(-40 - i), today.addDays(-i), "1234567.89"});
        }
        FrmAlertYsyf w(nullptr, [today] { return today; });
        w.show();
        QCOMPARE(w.alertList().count(), 9);
        const QString pdf = pdfPath(QStringLiteral("alerts.pdf"));
        setGridPrintToPdf(pdf);
        const int shown = printThroughPreview([&] { child<QAction>(&w, "Button1")->trigger(); });
        QVERIFY(env.prompts().messages().isEmpty());
        QCOMPARE(appState().printSource, 3);

        const auto job = gridPrintJob(*w.grid());
        QCOMPARE(job->columnBandCount(), 1);
        QVERIFY(job->tableScale() < 1); // the sentences are wider than the page at full size
        QCOMPARE(shown, 1);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString &text = pages.first();
        QVERIFY(containsText(text, QStringLiteral("到期提醒报表")));
        for (int i = 0; i < 9; ++i) {
            const alerts::DueAlert a = w.alertList().at(i);
            QVERIFY2(containsText(text, a.kindText), qPrintable(a.payId));
            QVERIFY2(containsText(text, a.payId), qPrintable(a.payId));
            const QString end = a.sentence.mid(a.sentence.lastIndexOf(u'：') + 1); // the due date, last in the sentence
            QVERIFY2(containsText(text, QStringLiteral("期限为：") + end), qPrintable(a.payId + end));
        }
    }

    // A name prints as the screen shows it: a Persian handler's name with its letters
    // joined and its zero-width non-joiner kept, in both statistics' printouts.
    void namesPrintAsShown_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("往来单位业务统计") << 1;
        QTest::newRow("进出商品统计") << 2;
    }
    void namesPrintAsShown()
    {
        QFETCH(int, source);
        TestEnv env;
        const QString handler = QStringLiteral("نیک\u200cنام");
        reportfx::addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        reportfx::addDoc({.number = QStringLiteral("YS00000001"), .corp = QStringLiteral("C01"),
                          .date = QDate(2024, 3, 5), .amount = "100"});
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E01', ?)"), {handler});
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FEmployeeName=?"), {handler});
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, "
                                     "FGoodsAdd, FGoodsUnit, FGoodsCount, FGoodsPrice, FYsSum, FYfSum) VALUES "
                                     "('YS00000001', 'G1', '钢板', '类', '产地', '个', '1', 10000, 10000, 0)"));
        std::unique_ptr<QDialog> window;
        SheetGrid *grid = nullptr;
        StatFilterFrame *filter = nullptr;
        if (source == 1) {
            auto w = std::make_unique<FrmStatNoPay>();
            grid = w->grid();
            filter = w->filterFrame();
            window = std::move(w);
        } else {
            auto w = std::make_unique<FrmStatGoods>();
            grid = w->grid();
            filter = w->filterFrame();
            window = std::move(w);
        }
        filter->beginDate->setDate(QDate(2024, 1, 1));
        filter->endDate->setDate(QDate(2024, 12, 31));
        window->show();
        processPendingEvents();
        QVERIFY(env.prompts().messages().isEmpty());
        bool shown = false;
        for (int r = 1; r <= grid->GetDataRowCount(); ++r)
            shown = shown || grid->RowTexts(r).contains(handler);
        QVERIFY2(shown, "the handler is not in the grid");

        const QString pdf = pdfPath(QStringLiteral("names%1.pdf").arg(source));
        setGridPrintToPdf(pdf);
        printThroughPreview([&] { QMetaObject::invokeMethod(window.get(), "printReport"); });
        // The PDF's text gives each letter in the form it is drawn in: noon, yeh and keheh
        // joined, the non-joiner's break, then noon and alef joined and a lone meem. Drawn
        // letter by letter, each would come back in its own lone form (ن ی ک ن ا م).
        const QString joined = QStringLiteral("\ufee7\ufbff\ufb8f\ufee7\ufe8e\u0645");
        const QString all = pdfPages(pdf).join(u'\f');
        QVERIFY2(all.contains(joined), qPrintable(all));
    }
};
QRX_TEST_CLASS(PrintPdfTest)

#include "test_print_pdf.moc"
