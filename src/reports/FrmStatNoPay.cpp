// The partner business statistics window.
#include "reports/FrmStatNoPay.h"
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
#include <QGroupBox>
#include <QLabel>

using statnopay::PanelEvent;

namespace {

constexpr int kWidth = twipsToPx(13455);
constexpr int kHeight = twipsToPx(10125);
constexpr int kFilterHeight = 96;

} // namespace

FrmStatNoPay::FrmStatNoPay(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmStatNoPay"));
    setWindowTitle(QStringLiteral("往来单位业务统计分析"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    m_toolbar = makeStatToolbar(this, kWidth);
    connect(m_toolbar.print, &QAction::triggered, this, &FrmStatNoPay::printReport);
    connect(m_toolbar.refresh, &QAction::triggered, this, &FrmStatNoPay::refreshStats);
    connect(m_toolbar.exportReport, &QAction::triggered, this, &FrmStatNoPay::exportReport);
    connect(m_toolbar.guide, &QAction::triggered, this, &FrmStatNoPay::showGuide);

    const int top = twipsToPx(795) + 4;
    m_filter = new StatFilterFrame(true, QRect(8, top, kWidth - 16, kFilterHeight), this);
    connect(m_filter, &StatFilterFrame::changed, this, &FrmStatNoPay::act);
    setWindowKeys(this);

    // 查询结果合计 below the grid: four captions with their coloured values, two to a
    // row, so that a value has room for the widest amount a total can hold.
    const int captionWidth = 124, rowHeight = 22;
    const int totalsHeight = 24 + 2 * rowHeight + 8;
    const int gridTop = top + kFilterHeight + 6;
    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("FpQrxSpread"));
    m_grid->setGeometry(8, gridTop, kWidth - 16, kHeight - gridTop - totalsHeight - 12);
    m_grid->SetShadeColor(theme::kGrey);
    m_grid->SetLocked(true);
    m_grid->SetLockEnforced(true);
    m_grid->SetRowSelection(true);

    m_totalsFrame = new QGroupBox(QStringLiteral("查询结果合计"), this);
    m_totalsFrame->setObjectName(QStringLiteral("Frame1"));
    m_totalsFrame->setGeometry(8, kHeight - totalsHeight - 6, kWidth - 16, totalsHeight);
    const struct {
        const char *caption;
        const char *name;
        QColor colour;
    } totals[4] = {
        {"应收款总额(出货)：", "labYSSum", QColor(0, 0, 192)},
        {"应付款总额(进货)：", "labYFSum", QColor(0, 128, 0)},
        {"已结帐总额：", "labJZSum", QColor(192, 0, 0)},
        {"应收款余额：", "labTotalSum", QColor(192, 0, 0)},
    };
    const int pair = (kWidth - 16 - 24) / 2;
    for (int i = 0; i < 4; ++i) {
        const int x = 12 + (i % 2) * pair;
        const int y = 22 + (i / 2) * (rowHeight + 2);
        auto *caption = new QLabel(QString::fromUtf8(totals[i].caption), m_totalsFrame);
        caption->setGeometry(x, y, captionWidth, rowHeight);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *value = new QLabel(m_totalsFrame);
        value->setObjectName(QLatin1String(totals[i].name));
        value->setGeometry(x + captionWidth + 2, y, pair - captionWidth - 8, rowHeight);
        QPalette p = value->palette();
        p.setColor(QPalette::WindowText, totals[i].colour);
        value->setPalette(p);
        m_totals[i] = value;
    }
    theme::greyBackground(m_totalsFrame);
    theme::boldFrameCaption(m_totalsFrame);
    for (QLabel *value : m_totals)
        value->setFont(theme::songFont(font(), 9, true));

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

bool FrmStatNoPay::loadLists()
{
    QVector<statnopay::ListEntry> partners{{QString(), statnopay::kAllEntry}};
    QVector<statnopay::ListEntry> employees = partners;
    const bool ok = showingErrors([&] {
        partners = statnopay::partnerList(dataDb());
        employees = statnopay::employeeList(dataDb());
    });
    m_filter->setLists(partners, employees);
    return ok;
}

void FrmStatNoPay::act(const PanelEvent &event)
{
    // While a date box holds a text that is no date, no change counts: the controls
    // show the conditions of the report on screen again.
    if (event.kind != PanelEvent::Kind::Load && !finishDateTyping(this)) {
        m_filter->show(m_panel);
        return;
    }
    const statnopay::PanelStep step = statnopay::apply(m_panel, event);
    m_panel = step.panel;
    // A rule may have changed other controls, and a disabled control refused the change.
    m_filter->show(m_panel);
    if (step.requery)
        requery();
}

void FrmStatNoPay::requery()
{
    ++m_requeries;
    const statnopay::Filter filter = m_panel.filter();
    const bool ok = showingErrors([&] {
        statnopay::Result r = statnopay::run(dataDb(), filter);
        m_grid->SetReport(std::shared_ptr<const ReportSource>(std::move(r.rows)));
        showTotals(&r.totals);
    });
    if (!ok) {
        // No stale rows under filters they do not match.
        auto empty = std::make_shared<ReportTable>();
        empty->layoutData = filter.mode == statnopay::Mode::Detail ? statnopay::detailLayout()
                                                                   : statnopay::summaryLayout(filter.mode);
        m_grid->SetReport(empty);
        showTotals(nullptr);
    }
}

void FrmStatNoPay::showTotals(const statnopay::Totals *t)
{
    const Money values[4] = {t ? t->ys : Money(), t ? t->yf : Money(), t ? t->finished : Money(),
                             t ? t->balance : Money()};
    for (int i = 0; i < 4; ++i)
        m_totals[i]->setText(t ? values[i].format() : QString());
}

void FrmStatNoPay::printReport()
{
    // What is printed is the range on screen: a date typed half-way is refused.
    if (!finishDateTyping(this))
        return;
    printGrid(this, m_grid, 1);
}

void FrmStatNoPay::refreshStats()
{
    // The lists are read again; options and check boxes keep their state.
    loadLists();
    act(PanelEvent::refresh(QDate::currentDate()));
}

void FrmStatNoPay::exportReport()
{
    if (!finishDateTyping(this))
        return;
    exportStatGrid(m_grid);
}

void FrmStatNoPay::showGuide()
{
    showStatGuide();
}

void openStatNoPay(QWidget *owner)
{
    FrmStatNoPay w(owner);
    w.exec();
}
