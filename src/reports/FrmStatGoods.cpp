// The goods in/out statistics window.
#include "reports/FrmStatGoods.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "printing/GridPrint.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QAction>

using statnopay::PanelEvent;

namespace {

constexpr int kWidth = twipsToPx(14535);
constexpr int kHeight = twipsToPx(10125);
constexpr int kFilterHeight = 96;

} // namespace

FrmStatGoods::FrmStatGoods(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmStatGoods"));
    setWindowTitle(QStringLiteral("进出商品统计分析"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    m_toolbar = makeStatToolbar(this, kWidth);
    connect(m_toolbar.print, &QAction::triggered, this, &FrmStatGoods::printReport);
    connect(m_toolbar.refresh, &QAction::triggered, this, &FrmStatGoods::refreshStats);
    connect(m_toolbar.exportReport, &QAction::triggered, this, &FrmStatGoods::exportReport);
    connect(m_toolbar.guide, &QAction::triggered, this, &FrmStatGoods::showGuide);

    const int top = twipsToPx(795) + 4;
    m_filter = new StatFilterFrame(false, QRect(8, top, kWidth - 16, kFilterHeight), this);
    connect(m_filter, &StatFilterFrame::changed, this, &FrmStatGoods::act);
    setWindowKeys(this);

    const int gridTop = top + kFilterHeight + 6;
    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("FpQrxSpread"));
    m_grid->setGeometry(8, gridTop, kWidth - 16, kHeight - gridTop - 8);
    m_grid->SetShadeColor(theme::kGrey);
    m_grid->SetLocked(true);
    m_grid->SetLockEnforced(true);
    m_grid->SetRowSelection(true);

    SetupFormCaption(this);
    theme::greyBackground(this);
    // Laid out in client coordinates: moved into the frame.
    shiftIntoClientArea(this);
    setFixedSize(outerSizeFor(this, size()));
    centreOnScreen(this);

    // The load: lists at "<全部>", dates from 1 January to today, 全部单据, one requery.
    loadLists();
    act(PanelEvent::load(QDate::currentDate()));
}

void FrmStatGoods::loadLists()
{
    QVector<statnopay::ListEntry> partners{{QString(), statnopay::kAllEntry}};
    QVector<statnopay::ListEntry> employees = partners;
    showingErrors([&] {
        partners = statnopay::partnerList(dataDb());
        employees = statnopay::employeeList(dataDb());
    });
    m_filter->setLists(partners, employees);
}

void FrmStatGoods::act(const PanelEvent &e)
{
    using K = PanelEvent::Kind;
    // While a date box holds a text that is no date, no change counts: the controls
    // show the conditions of the report on screen again.
    if (e.kind != K::Load && !finishDateTyping(this)) {
        showFilter();
        return;
    }
    statgoods::Filter &f = m_filterValues;
    switch (e.kind) {
    case K::Load: f = statgoods::loadedFilter(e.date); break;
    case K::Refresh: f = statgoods::refreshed(f, e.date); break;
    case K::Corp: f.corpCode = e.text; break;
    case K::Employee: f.employeeCode = e.text; break;
    case K::Type: f.type = e.text; break;
    case K::Summary: f.summary = e.on; break;
    case K::Settled: f.settled = e.settled; break;
    case K::BeginDate: f.begin = e.date; break;
    case K::EndDate: f.end = e.date; break;
    case K::WithSettlements:
    case K::DueDate:
        return; // the window has neither control
    }
    showFilter();
    requery();
}

void FrmStatGoods::showFilter()
{
    // The frame takes a panel; here every control is enabled.
    statnopay::Panel p;
    p.corpCode = m_filterValues.corpCode;
    p.employeeCode = m_filterValues.employeeCode;
    p.type = m_filterValues.type;
    p.begin = m_filterValues.begin;
    p.end = m_filterValues.end;
    p.settled = m_filterValues.settled;
    p.summary = m_filterValues.summary;
    m_filter->show(p);
}

void FrmStatGoods::requery()
{
    ++m_requeries;
    const bool ok = showingErrors([&] {
        m_grid->SetReport(std::shared_ptr<const ReportSource>(statgoods::query(dataDb(), m_filterValues)));
    });
    if (!ok) {
        // No stale rows under filters they do not match.
        auto empty = std::make_shared<ReportTable>();
        empty->layoutData = m_filterValues.summary ? statgoods::summaryLayout() : statgoods::detailLayout();
        m_grid->SetReport(empty);
    }
}

void FrmStatGoods::printReport()
{
    // What is printed is the range on screen: a date typed half-way is refused.
    if (!finishDateTyping(this))
        return;
    printGrid(this, m_grid, 2);
}

void FrmStatGoods::refreshStats()
{
    // The lists are read again; the option and the check box keep their state.
    loadLists();
    act(PanelEvent::refresh(QDate::currentDate()));
}

void FrmStatGoods::exportReport()
{
    if (!finishDateTyping(this))
        return;
    exportStatGrid(m_grid);
}

void FrmStatGoods::showGuide()
{
    showStatGuide();
}

void openStatGoods(QWidget *owner)
{
    FrmStatGoods w(owner);
    w.exec();
}
