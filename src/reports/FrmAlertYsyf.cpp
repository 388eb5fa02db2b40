// The due-date alert window.
#include "reports/FrmAlertYsyf.h"
#include "reports/ReportWindowParts.h"
#include "business/DocumentEntryWindow.h"
#include "business/services/DocumentService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "printing/GridPrint.h"
#include "printing/GridPrintSettings.h"
#include "reports/services/DueAlerts.h"
#include "widgets/Geometry.h"
#include "widgets/ListWindow.h"
#include "widgets/PickBox.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <cmath>

namespace {
constexpr int kPrintSource = 3;
constexpr int kWidth = 12885; // twips
constexpr int kHeight = 10065;
constexpr int kToolbarHeight = 795;
} // namespace

FrmAlertYsyf::FrmAlertYsyf(QWidget *parent, TodayClock today)
    : QDialog(parent), m_today(today ? std::move(today) : TodayClock(systemToday)),
      m_pickCorp([](QWidget *owner, PickTyping *typing) { return pickCorp(owner, typing); }),
      m_list(std::make_shared<alerts::DueAlertList>())
{
    setObjectName(QStringLiteral("FrmAlertYsyf"));
    setWindowTitle(QStringLiteral("往来单位业务到期提醒"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildUi();
    setWindowKeys(this);
    SetupFormCaption(this);
    // Laid out in client coordinates: moved into the frame.
    shiftIntoClientArea(this);
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(kWidth), twipsToPx(kHeight))));
    centreOnScreen(this);

    m_corpName->setText(alerts::kAllPartners);
    m_grid->SetReport(m_list);
    loadTypeFilterList();
    loadDueAlerts();
}

void FrmAlertYsyf::buildUi()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    setUpToolBar(m_toolbar);
    m_toolbar->setGeometry(0, 0, twipsToPx(kWidth), twipsToPx(kToolbarHeight));
    auto addButton = [this](const QString &text, const char *name, ToolIcon icon, void (FrmAlertYsyf::*slot)()) {
        QAction *a = addToolButton(m_toolbar, text, name, icon);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addButton(QStringLiteral("打印提醒"), "Button1", ToolIcon::Print, &FrmAlertYsyf::printAlerts);
    addButton(QStringLiteral("数据导出"), "Button2", ToolIcon::Export, &FrmAlertYsyf::exportAlerts);
    addButton(QStringLiteral("刷新数据"), "Button3", ToolIcon::Refresh, &FrmAlertYsyf::refresh);
    m_toolbar->addSeparator();
    addButton(QStringLiteral("操作指南"), "Button5", ToolIcon::Guide, &FrmAlertYsyf::showGuide);
    m_toolbar->addSeparator();
    QAction *exit = addToolButton(m_toolbar, QStringLiteral("退出"), "Button9", ToolIcon::Exit,
                                  QStringLiteral("退出当前窗口"));
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    const QFont bold = theme::songFont(font(), 9, true);
    const QFont plain = conditionFont(this);
    const PartnerConditions conditions = makePartnerConditions(this, QStringLiteral("到期提醒条件"), kWidth);
    m_frame = conditions.frame;
    m_corpName = conditions.corpName;
    m_getCorp = conditions.getCorp;
    // Read-only: a click or a typed key opens the picker instead (what is typed goes
    // into its filter).
    setupPickBox(m_corpName, [this](PickTyping *typing) { pickPartner(typing); });
    connect(m_getCorp, &QPushButton::clicked, this, [this] { pickPartner(); });

    auto *typeLabel = new QLabel(QStringLiteral("业务类型："), m_frame);
    typeLabel->setFont(plain);
    typeLabel->setGeometry(twipsToPx(5300), twipsToPx(300), twipsToPx(975), twipsToPx(300));
    m_typeName = new QComboBox(m_frame);
    m_typeName->setObjectName(QStringLiteral("cboTypeName"));
    m_typeName->setFont(plain);
    m_typeName->setGeometry(twipsToPx(6275), twipsToPx(280), twipsToPx(1500), twipsToPx(315));
    connect(m_typeName, &QComboBox::currentIndexChanged, this, &FrmAlertYsyf::loadDueAlerts);

    m_dateLine = new QLabel(m_frame);
    m_dateLine->setObjectName(QStringLiteral("LblDate"));
    m_dateLine->setFont(bold);
    m_dateLine->setGeometry(twipsToPx(8300), twipsToPx(300), twipsToPx(kWidth - 240 - 8300 - 120), twipsToPx(300));

    m_grid = makeReportGrid(this, kWidth, kHeight);
    m_grid->SetMinimumRows(alerts::kMinimumRows);
    // On screen the sentence column is as wide as the list's widest sentence; on paper
    // the list fits its columns across one page width.
    gridPrintSettings(*m_grid).fitToPageWidth = true;
    connect(m_grid, &SheetGrid::cellDoubleClicked, this, [this](int, int) { openActiveDocument(); });

    m_readTimer = new QTimer(this);
    m_readTimer->setInterval(0);
    connect(m_readTimer, &QTimer::timeout, this, &FrmAlertYsyf::readAheadWhileIdle);

    theme::greyBackground(m_dateLine);
}

QString FrmAlertYsyf::partnerText() const { return m_corpName->text(); }

void FrmAlertYsyf::loadTypeFilterList()
{
    const QSignalBlocker quiet(m_typeName);
    m_typeName->clear();
    m_typeName->addItems(alerts::kindFilterEntries());
    m_typeName->setCurrentIndex(0);
}

void FrmAlertYsyf::loadDueAlerts()
{
    alerts::AlertFilter filter;
    DocKind kind;
    if (m_typeName->currentIndex() > 0 && kindOfType(m_typeName->currentText(), &kind))
        filter.kind = kind;
    filter.partnerText = m_corpName->text();
    // Today at every load: a list loaded after midnight is due by the new day, and
    // the date line says which day that is.
    const QDate today = m_today();
    m_dateLine->setText(alerts::dateLine(today));
    // A list that cannot be read leaves no list on screen: neither an earlier one under
    // the new conditions nor a part of this one.
    if (!showingErrors([&] {
            m_list = std::make_shared<const alerts::DueAlertList>(alerts::openDueAlerts(dataDb(), filter, today));
        })) {
        showNoList();
        return;
    }
    m_grid->SetReport(m_list);
    if (m_list->isComplete())
        fitSentenceColumn();
    else
        m_readTimer->start();
}

void FrmAlertYsyf::readAheadWhileIdle()
{
    // A failure met by the grid's reading of a row has been told by the grid.
    if (m_list->hasFailed()) {
        showNoList();
        return;
    }
    bool more = false;
    if (!showingErrors([&] { more = m_list->readAhead(); })) {
        showNoList();
        return;
    }
    if (!more) {
        m_readTimer->stop();
        fitSentenceColumn();
    }
}

void FrmAlertYsyf::showNoList()
{
    m_readTimer->stop();
    m_list = std::make_shared<const alerts::DueAlertList>();
    m_grid->SetReport(m_list);
    fitSentenceColumn();
}

void FrmAlertYsyf::fitSentenceColumn()
{
    // The sentence column (as wide as designed once the list is set) takes the widest
    // sentence of the list, its amount whole, so that the horizontal scroll bar reaches
    // the end of every sentence.
    const QFontMetricsF fm(m_grid->view()->font());
    double widest = 0;
    if (!showingErrors([&] {
            widest = m_list->widestSentence([&fm](const QString &text) { return fm.horizontalAdvance(text); });
        }))
        return;
    const int needed = int(std::ceil(widest)) + 12;
    if (m_grid->view()->columnWidth(alerts::ColSentence - 1) < needed)
        m_grid->SetColumnWidth(alerts::ColSentence, needed);
}

void FrmAlertYsyf::pickPartner(PickTyping *typing)
{
    if (m_pickCorp) {
        if (const std::optional<CorpPick> pick = m_pickCorp(this, typing))
            m_corpName->setText(pick->name);
    }
    // A box that names a partner is listed again, picked now or not.
    if (m_corpName->text() != alerts::kAllPartners)
        loadDueAlerts();
}

void FrmAlertYsyf::openActiveDocument()
{
    const int row = m_grid->GetCurrentRow();
    if (row < 1 || row > m_list->count()) {
        prompts().info(QStringLiteral("请选择数据！"));
        loadDueAlerts();
        return;
    }
    alerts::DueAlert alert;
    if (!showingErrors([&] { alert = m_list->at(row - 1); })) {
        showNoList();
        return;
    }
    m_browseNumber = alert.payId;
    if (alert.isOpeningBalance()) {
        prompts().info(alerts::kOpeningBalanceHint);
        return;
    }
    bool stored = false;
    if (!showingErrors([&] { stored = loadDocument(dataDb(), m_browseNumber.trimmed()).has_value(); }))
        return;
    if (!stored)
        prompts().info(QStringLiteral("单据%1已不存在！").arg(m_browseNumber.trimmed()));
    else
        openDocumentBrowse(this, m_browseNumber.trimmed());
    loadDueAlerts();
}

QString FrmAlertYsyf::emptyMessage() const
{
    return m_corpName->text().trimmed() + QStringLiteral("没有可导出的数据！");
}

void FrmAlertYsyf::printAlerts()
{
    // The grid always shows its 50 rows; only documents count as data to print.
    if (m_list->isEmpty()) {
        prompts().info(QStringLiteral("没有需要打印的数据！"));
        return;
    }
    printGrid(this, m_grid, kPrintSource);
}

void FrmAlertYsyf::exportAlerts()
{
    if (m_list->isEmpty()) {
        prompts().info(emptyMessage());
        return;
    }
    exportGridToSheetFile(m_grid, emptyMessage());
}

void FrmAlertYsyf::refresh()
{
    loadTypeFilterList();
    m_corpName->setText(alerts::kAllPartners);
    loadDueAlerts();
}

QString FrmAlertYsyf::guideText()
{
    return QStringLiteral("请注意：此处到期提醒是基于在办理业务时开出货单或进货单时指定的收款期限计算而来的！"
                          "到期提醒截止日期为系统当天时间，如需要按不同条件查询到期提醒内容请在到期提醒条件处选择！");
}

void FrmAlertYsyf::showGuide()
{
    prompts().message(QStringLiteral("操作指南，建议仔细阅读！"), guideText(), PromptIcon::Information, PromptButtons::Ok);
}

void openDueAlerts(QWidget *owner)
{
    FrmAlertYsyf w(owner);
    w.exec();
}
