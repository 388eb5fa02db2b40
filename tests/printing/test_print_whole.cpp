// Every print source prints its amounts whole with their signs and marks a text it
// shortens with "…": each window opened on the longest values it can show, its
// printout painted page by page onto a paint device that records every text drawn.
#include "PrintTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "goods/FrmGoods.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/FrmEmployee.h"
#include "printing/GridPrintSettings.h"
#include "printing/PrintJob.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "reports/StatFilterFrame.h"
#include "../reports/services/longest_fixture.h"

#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace printtest;
using longest::shown;

namespace {

// The statistics window of print source 1 or 2 on the year of the fixture's large amounts.
template <class W>
std::unique_ptr<W> statisticsOfTheYear()
{
    // Both ends of the filter are set, from 1 January to 31 December of the fixture's year, so the
    // large amounts fall inside it whatever period the frame starts with.
    auto w = std::make_unique<W>();
    w->filterFrame()->beginDate->setDate(QDate(longest::year(), 1, 1));
    w->filterFrame()->endDate->setDate(QDate(longest::year(), 12, 31));
    return w;
}

} // namespace

// One data-driven test: each row opens a window on the filled test database, and the switch lists
// what its printout must carry. The three lists differ in strictness: a value painted whole, a
// value found inside a longer text, and a text that may be shortened.
class PrintWholeTest : public QObject {
    Q_OBJECT
private slots:
    void everySourcePrintsWhole_data()
    {
        // Only sources 1 and 2 read the view; the other rows leave it empty.
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("view");
        QTest::newRow("往来单位业务统计 明细") << 1 << "detail";
        QTest::newRow("往来单位业务统计 明细 结帐信息") << 1 << "settlements";
        QTest::newRow("往来单位业务统计 汇总") << 1 << "summary";
        QTest::newRow("进出商品统计 明细") << 2 << "detail";
        QTest::newRow("进出商品统计 汇总") << 2 << "summary";
        QTest::newRow("到期提醒") << 3 << "";
        QTest::newRow("帐龄分析") << 4 << "";
        QTest::newRow("往来单位") << 5 << "";
        QTest::newRow("员工") << 6 << "";
        QTest::newRow("商品资料") << 7 << "";
    }
    void everySourcePrintsWhole()
    {
        QFETCH(int, source);
        QFETCH(QString, view);
        TestEnv env;
        longest::fill(env.db());
        using namespace longest;

        // The window is declared after the environment, so it is destroyed first, while the
        // database still exists. The grid pointer is borrowed from the window and lives no longer
        // than it does.
        std::unique_ptr<QDialog> window;
        SheetGrid *grid = nullptr;
        QStringList whole;     // amounts and quantities, each painted whole
        QStringList contained; // amounts inside a painted text
        QStringList texts;     // texts painted whole or shortened with "…"
        switch (source) {
        case 1: {
            auto w = statisticsOfTheYear<FrmStatNoPay>();
            if (view == QLatin1String("summary")) {
                w->filterFrame()->summary->click();
                // The summary is expected to show added amounts, so the sums are built from the
                // fixture's parts instead of being typed in as literals.
                whole = QStringList{shown(kLowest + kPrice + kFiveTrillion), shown(kPrice), shown(kLowest + kFiveTrillion)};
            } else {
                // Both non-summary views of this source come here. The same amount is expected
                // with either sign, so a printout that drops the minus fails on the negative one.
                whole = QStringList{shown(kLowest + kPrice), shown(kPrice), shown(-kPrice), shown(kFiveTrillion)};
                if (view == QLatin1String("settlements")) {
                    w->filterFrame()->withSettlements->click();
                    whole << shown(kLowest); // the settlement's amount received
                }
                texts << kCorpName;
            }
            // The grid has to be fetched before the move, because the moved-from pointer is null
            // afterwards. The window itself stays where it is, so the grid pointer remains valid.
            grid = w->grid();
            window = std::move(w);
            break;
        }
        case 2: {
            auto w = statisticsOfTheYear<FrmStatGoods>();
            if (view == QLatin1String("summary")) {
                w->filterFrame()->summary->click();
                whole = QStringList{shown(kLowest + kPrice), shown(kFiveTrillion), kQuantity};
            } else {
                whole = QStringList{shown(kLowest), shown(kLowest + kPrice), shown(kPrice), shown(kFiveTrillion), kQuantity};
                texts << kCorpName;
            }
            texts << kGoodsName;
            grid = w->grid();
            window = std::move(w);
            break;
        }
        case 3: {
            auto w = std::make_unique<FrmAlertYsyf>();
            // The amount is part of a longer painted text here, so a search for a text equal to it
            // would miss it.
            contained << shown(kLowest);
            grid = w->grid();
            window = std::move(w);
            break;
        }
        case 4: {
            auto w = std::make_unique<FrmAnalysis>();
            whole << shown(kLowest);
            texts << kCorpName;
            grid = w->grid();
            window = std::move(w);
            break;
        }
        case 5: {
            auto w = std::make_unique<FrmCorp>(FrmCorp::Mode::Maintain);
            whole = QStringList{shown(kLowest), shown(kHighest)};
            texts = QStringList{kTaxNumber, kCorpName, kEmployeeAddress};
            grid = w->grid();
            window = std::move(w);
            break;
        }
        case 6: {
            auto w = std::make_unique<FrmEmployee>();
            texts << kEmployeeAddress;
            grid = w->grid();
            window = std::move(w);
            break;
        }
        case 7: {
            auto w = std::make_unique<FrmGoods>(FrmGoods::Mode::Maintain);
            whole << shown(kLowest);
            texts << kGoodsName;
            grid = w->grid();
            window = std::move(w);
            break;
        }
        }
        // A source without a case leaves the grid null and ends the test here, before the window
        // and the grid are used.
        QVERIFY(grid);
        window->show();
        processPendingEvents();
        QVERIFY(env.prompts().messages().isEmpty());
        // A grid without rows would paint no values at all, and the check for cut texts could then
        // pass without proving anything.
        QVERIFY(grid->GetDataRowCount() > 0);

        const QVector<PaintedText> painted = paintedTexts(*gridPrintJob(*grid));
        // The helper returns the first offending text, or an empty string when there is none, so a
        // failure message names the text itself.
        const QString cut = firstCutText(painted);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        for (const QString &t : whole)
            QVERIFY2(paintedWhole(painted, t), qPrintable(t));
        for (const QString &t : contained)
            QVERIFY2(std::any_of(painted.cbegin(), painted.cend(), [&](const PaintedText &p) { return p.text.contains(t); }),
                     qPrintable(t));
        for (const QString &t : texts)
            QVERIFY2(paintedWholeOrShortened(painted, t), qPrintable(t));
    }
};
QRX_TEST_CLASS(PrintWholeTest)

#include "test_print_whole.moc"
