// The aging analysis window.
#include "reports/FrmAnalysis.h"
#include "reports/ReportWindowParts.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "printing/GridPrint.h"
#include "reports/services/AgingReport.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/ListWindow.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace {
constexpr int kPrintSource = 4;
constexpr int kWidth = 14175;  // twips
constexpr int kHeight = 10065;
constexpr int kToolbarHeight = 795;
} // namespace

FrmAnalysis::FrmAnalysis(QWidget *parent, TodayClock today)
    : QDialog(parent), m_today(today ? std::move(today) : TodayClock(systemToday)),
      m_pickCorp([](QWidget *owner) { return pickCorp(owner); })
{
    setObjectName(QStringLiteral("FrmAnalysis"));
    setWindowTitle(QStringLiteral("往来单位帐龄分析"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildUi();
    // No default button: Enter in the cut-off date or the partner box opens nothing.
    setWindowKeys(this);
    SetupFormCaption(this);
    // Laid out in client coordinates: moved into the frame.
    shiftIntoClientArea(this);
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(kWidth), twipsToPx(kHeight))));
    centreOnScreen(this);

    {
        const QSignalBlocker quiet(m_beginDate);
        m_beginDate->setDate(m_today());
    }
    buildAgingGrid();
}

void FrmAnalysis::buildUi()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    setUpToolBar(m_toolbar);
    m_toolbar->setGeometry(0, 0, twipsToPx(kWidth), twipsToPx(kToolbarHeight));
    auto addButton = [this](const QString &text, const char *name, ToolIcon icon, void (FrmAnalysis::*slot)(),
                            const QString &tip = QString()) {
        QAction *a = addToolButton(m_toolbar, text, name, icon, tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addButton(QStringLiteral("打印帐龄"), "Button1", ToolIcon::Print, &FrmAnalysis::printReport);
    addButton(QStringLiteral("数据导出"), "Button2", ToolIcon::Export, &FrmAnalysis::exportReport);
    addButton(QStringLiteral("刷新数据"), "Button3", ToolIcon::Refresh, &FrmAnalysis::refresh);
    m_toolbar->addSeparator();
    addButton(QStringLiteral("操作指南"), "Button5", ToolIcon::Guide, &FrmAnalysis::showGuide);
    m_toolbar->addSeparator();
    QAction *exit = addToolButton(m_toolbar, QStringLiteral("退出"), "Button9", ToolIcon::Exit,
                                  QStringLiteral("退出当前窗口"));
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    const PartnerConditions conditions = makePartnerConditions(this, QStringLiteral("帐龄分析条件"), kWidth);
    m_frame = conditions.frame;
    m_corpName = conditions.corpName;
    m_getCorp = conditions.getCorp;
    connect(m_getCorp, &QPushButton::clicked, this, &FrmAnalysis::pickPartner);
    const QFont plain = conditionFont(this);

    auto *dateLabel = new QLabel(QStringLiteral("截止日期："), m_frame);
    dateLabel->setFont(plain);
    dateLabel->setGeometry(twipsToPx(5300), twipsToPx(300), twipsToPx(975), twipsToPx(300));
    m_beginDate = new DateBox(m_frame);
    m_beginDate->setObjectName(QStringLiteral("BeginDate"));
    m_beginDate->setFont(plain);
    m_beginDate->setGeometry(twipsToPx(6275), twipsToPx(280), twipsToPx(1815), twipsToPx(315));
    connect(m_beginDate, &QDateEdit::dateChanged, this, &FrmAnalysis::cutOffChanged);

    m_grid = makeReportGrid(this, kWidth, kHeight);
    m_grid->SetScrollBars(true, true);
}

QString FrmAnalysis::partnerText() const { return m_corpName->text(); }

QDate FrmAnalysis::cutOff() const { return m_beginDate->date(); }

void FrmAnalysis::buildAgingGrid()
{
    m_documents.reset();
    m_documentsPartner = m_corpName->text();
    std::shared_ptr<const ReportSource> rows;
    if (!showingErrors([&] {
            m_documents = aging::queryAgingDocuments(dataDb(), m_documentsPartner);
            rows = aging::agingRows(m_documents, m_beginDate->date());
        })) {
        showNoReport();
        return;
    }
    // The report's widths: its amount columns as wide as its longest amount.
    m_grid->SetReport(rows);
    fitSubtotalLabels();
}

void FrmAnalysis::showNoReport()
{
    // No report of the conditions on screen: the headings over no rows.
    auto empty = std::make_shared<ReportTable>();
    empty->layoutData = aging::agingLayout();
    m_grid->SetReport(empty);
}

void FrmAnalysis::cutOffChanged()
{
    if (!m_documents || m_corpName->text() != m_documentsPartner) {
        buildAgingGrid();
        return;
    }
    // The same rows with other ages and sums: the grid keeps its place. Sums beyond
    // the range of money are told and leave no report on screen.
    std::shared_ptr<const ReportSource> rows;
    if (showingErrors([&] { rows = aging::agingRows(m_documents, m_beginDate->date()); }))
        m_grid->UpdateReport(rows);
    else
        showNoReport();
}

void FrmAnalysis::fitSubtotalLabels()
{
    const int largest = aging::largestBlock(*m_documents);
    if (largest <= 0)
        return;
    const QFontMetrics fm(m_grid->view()->font());
    const int needed = fm.horizontalAdvance(aging::subtotalLabel(largest)) + 12;
    if (m_grid->view()->columnWidth(aging::ColCorpCode - 1) < needed)
        m_grid->SetColumnWidth(aging::ColCorpCode, needed);
}

void FrmAnalysis::pickPartner()
{
    // The partner's aging is read at the cut-off date: it must be whole.
    if (!finishDateTyping(this))
        return;
    // The picker may have changed partners: the next date change reads anew.
    m_documents.reset();
    if (m_pickCorp) {
        if (const std::optional<CorpPick> pick = m_pickCorp(this))
            m_corpName->setText(pick->name);
    }
    // A box that holds a name is rebuilt with it, picked now or not.
    if (!m_corpName->text().isEmpty())
        buildAgingGrid();
}

void FrmAnalysis::printReport()
{
    // What is printed is the aging at the cut-off date on screen: a date typed half-way
    // is refused.
    if (!finishDateTyping(this))
        return;
    printGrid(this, m_grid, kPrintSource);
}

void FrmAnalysis::exportReport()
{
    if (!finishDateTyping(this))
        return;
    exportGridToSheetFile(m_grid, m_corpName->text().trimmed() + QStringLiteral("没有可导出的数据！"));
}

void FrmAnalysis::refresh()
{
    {
        const QSignalBlocker quiet(m_beginDate);
        m_beginDate->setDate(m_today());
    }
    m_corpName->clear();
    buildAgingGrid();
}

QString FrmAnalysis::guideText()
{
    return QStringLiteral("请注意：此处统计的是基于在办理业务时开出货单或进货单时产生的所有单位的帐龄！"
                          "默认统计所有单位的帐龄，如需要统计不同日期下的不同单位请按条件查询选择！");
}

void FrmAnalysis::showGuide()
{
    prompts().message(QStringLiteral("操作指南，建议仔细阅读！"), guideText(), PromptIcon::Information, PromptButtons::Ok);
}

void openAgingAnalysis(QWidget *owner)
{
    FrmAnalysis w(owner);
    w.exec();
}
