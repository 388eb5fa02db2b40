// The partner ledger window.
#include "business/FrmBusiness.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmJzDetail.h"
#include "business/services/DocumentService.h"
#include "business/services/LedgerQuery.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/ListWindow.h"
#include "widgets/PickBox.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {

const QColor kGrey = theme::kGrey;
const QColor kOpen = theme::kOpenRow;
const QColor kSettled = theme::kSettledRow;
const QColor kClicked = theme::kClickedRow;

const QString kChoosePartner = QStringLiteral("请先选择往来单位后再进行操作！");
const QString kTotalRow = QStringLiteral("该行为金额合计，请点击其它行进行操作！");

// The row colour of a status, used as the selection colour after a requery so that the
// chosen row shows no highlight; the total row (no status) has none, so it shows white
// rather than the colour of a settled row.
QColor statusColour(const QString &status)
{
    if (status == QStringLiteral("0"))
        return kOpen;
    if (status == QStringLiteral("1") || status == QStringLiteral("J"))
        return kSettled;
    return QColor(Qt::white);
}

} // namespace

FrmBusiness::FrmBusiness(QWidget *parent)
    : QDialog(parent), m_pickCorp([](QWidget *owner, PickTyping *typing) { return pickCorp(owner, typing); })
{
    setObjectName(QStringLiteral("FrmBusiness"));
    setWindowTitle(QStringLiteral("办理业务"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    buildUi();
    SetupFormCaption(this);
    // The window is 15240 x 11010 twips with its frame: the grids take what the frame
    // leaves of it.
    const QSize outer(twipsToPx(15240), twipsToPx(11010));
    fitClientArea(outer - outerSizeFor(this, QSize(0, 0)));
    // Laid out in client coordinates: moved into the frame.
    shiftIntoClientArea(this);
    resize(outer);
    centreOnScreen(this);

    // 1 January of the current year.
    m_beginDate->setDate(QDate(QDate::currentDate().year(), 1, 1));

    const AppState &s = appState();
    m_actNewYs->setEnabled(s.hasRight(kindInfo(DocKind::Receivable).entryRight));
    m_actNewYf->setEnabled(s.hasRight(kindInfo(DocKind::Payable).entryRight));
    m_actSettle->setEnabled(s.hasRight(3));
    setupLedgerGrid();
    // Modify and delete need the right of the active document's kind, as new documents do.
    connect(m_main, &SheetGrid::rowChanged, this, &FrmBusiness::updateChangeButtons);
    setWindowKeys(this);
}

void FrmBusiness::buildUi()
{
    resize(twipsToPx(15240), twipsToPx(11010));

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    setUpToolBar(m_toolbar);
    m_toolbar->setGeometry(0, 0, twipsToPx(15240), twipsToPx(795));
    auto addButton = [this](const QString &text, const QString &tip, const char *name, ToolIcon icon,
                            void (FrmBusiness::*slot)()) {
        QAction *a = addToolButton(m_toolbar, text, name, icon, tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_actNewYs = addButton(QStringLiteral("出货(应收款)"), QStringLiteral("新增应收款记录"), "Button1", ToolIcon::New,
                           &FrmBusiness::newReceivable);
    m_actNewYf = addButton(QStringLiteral("进货(应付款)"), QStringLiteral("新增应付款记录"), "Button2", ToolIcon::New,
                           &FrmBusiness::newPayable);
    m_actSettle = addButton(QStringLiteral("往来结帐"), QStringLiteral("新增结帐记录"), "Button3", ToolIcon::Settle,
                            &FrmBusiness::settle);
    m_toolbar->addSeparator();
    m_actModify = addButton(QStringLiteral("修改单据"), QStringLiteral("修改选中单据"), "Button5", ToolIcon::Modify,
                            &FrmBusiness::modifyFromToolbar);
    m_actDelete = addButton(QStringLiteral("删除单据"), QStringLiteral("删除选中单据"), "Button6", ToolIcon::Delete,
                            &FrmBusiness::deleteDocument);
    m_actExport = addButton(QStringLiteral("数据导出"), QString(), "Button7", ToolIcon::Export, &FrmBusiness::exportLedger);
    m_toolbar->addSeparator();
    m_actGuide = addButton(QStringLiteral("操作指南"), QString(), "Button9", ToolIcon::Guide, &FrmBusiness::showGuide);
    m_toolbar->addSeparator();
    m_actExit = addToolButton(m_toolbar, QStringLiteral("退出"), "Button13", ToolIcon::Exit, QStringLiteral("退出当前窗口"));
    connect(m_actExit, &QAction::triggered, this, &QDialog::reject);

    auto *l7 = new QLabel(QStringLiteral("单位名称："), this);
    l7->setGeometry(twipsToPx(360), twipsToPx(1000), twipsToPx(975), twipsToPx(300));
    m_corpName = new QLineEdit(this);
    m_corpName->setObjectName(QStringLiteral("TxtCorpName"));
    m_corpName->setGeometry(twipsToPx(1300), twipsToPx(980), twipsToPx(3255), twipsToPx(300));
    // The name of the picked partner only: a click or a key opens the picker (what is
    // typed goes into its filter), so the name that documents and settlements take is
    // always the one of the code beside it.
    setupPickBox(m_corpName, [this](PickTyping *typing) { pickPartner(typing); });
    m_getCorp = new QPushButton(QStringLiteral("…"), this);
    m_getCorp->setObjectName(QStringLiteral("CmdGetCorp"));
    m_getCorp->setGeometry(twipsToPx(4300), twipsToPx(990), twipsToPx(300), twipsToPx(275));
    connect(m_getCorp, &QPushButton::clicked, this, [this] { pickPartner(); });

    auto *l0 = new QLabel(QStringLiteral("起始日期："), this);
    l0->setGeometry(twipsToPx(4800), twipsToPx(1000), twipsToPx(975), twipsToPx(300));
    m_beginDate = new DateBox(this);
    m_beginDate->setObjectName(QStringLiteral("BeginDate"));
    m_beginDate->setGeometry(twipsToPx(5800), twipsToPx(960), twipsToPx(1815), twipsToPx(300));

    m_showPay = new QCheckBox(QStringLiteral("显示已结帐单据"), this);
    m_showPay->setObjectName(QStringLiteral("ChkShowPay"));
    m_showPay->setGeometry(twipsToPx(8000), twipsToPx(980), twipsToPx(1575) + 20, twipsToPx(255) + 4);
    connect(m_showPay, &QCheckBox::clicked, this, [this](bool on) {
        if (!partnerChosen())
            return;
        if (!finishDateTyping(this)) {
            // The tick stays with the ledger on screen.
            m_showPay->setChecked(!on);
            return;
        }
        loadPartnerLedger();
        rowClicked(1);
        colourFromSelectedStatus();
    });

    const QFont bold = theme::songFont(font(), 9, true);
    m_frame3 = new QGroupBox(QStringLiteral("单位往来帐列表"), this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setFont(bold);
    m_frame3->setGeometry(twipsToPx(120), twipsToPx(1400), twipsToPx(14760), twipsToPx(6255));
    m_main = new SheetGrid(m_frame3);
    m_main->setObjectName(QStringLiteral("FpSpreadMain"));
    QFont plain = font();
    plain.setBold(false);
    m_main->setFont(plain);
    m_main->setGeometry(twipsToPx(240), twipsToPx(300), twipsToPx(14295), twipsToPx(5775));

    m_frame4 = new QGroupBox(QStringLiteral("单位往来帐明细列表"), this);
    m_frame4->setObjectName(QStringLiteral("Frame4"));
    m_frame4->setFont(bold);
    m_frame4->setGeometry(twipsToPx(120), twipsToPx(7800), twipsToPx(14760), twipsToPx(2535));
    m_item = new SheetGrid(m_frame4);
    m_item->setObjectName(QStringLiteral("FpSpreadItem"));
    m_item->setFont(plain);
    m_item->setGeometry(twipsToPx(240), twipsToPx(285), twipsToPx(14295), twipsToPx(2055));

    for (QWidget *w : {static_cast<QWidget *>(m_frame3), static_cast<QWidget *>(m_frame4),
                       static_cast<QWidget *>(m_showPay), static_cast<QWidget *>(m_getCorp)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, kGrey);
        p.setColor(QPalette::Button, kGrey);
        w->setPalette(p);
    }
    for (SheetGrid *g : {m_main, m_item}) {
        g->SetShadeColor(kGrey);
        g->SetLocked(true);
        g->SetLockEnforced(true);
        g->SetRowSelection(true);
    }

    connect(m_main->view(), &QTableView::clicked, this, [this](const QModelIndex &i) { rowClicked(i.row() + 1); });
    connect(m_main, &SheetGrid::cellDoubleClicked, this, [this](int, int) { modifyDocument(); });
}

void FrmBusiness::fitClientArea(QSize client)
{
    m_toolbar->setGeometry(0, 0, client.width(), twipsToPx(795));
    // The detail frame keeps its height at the bottom, the ledger frame takes the rest;
    // margins and gaps as designed.
    const int margin = twipsToPx(120), gap = twipsToPx(7800 - 1400 - 6255);
    const int frameWidth = qMin(twipsToPx(14760), client.width() - 2 * margin);
    const int itemTop = client.height() - margin - m_frame4->height();
    m_frame4->setGeometry(margin, itemTop, frameWidth, m_frame4->height());
    m_frame3->setGeometry(margin, m_frame3->y(), frameWidth, itemTop - gap - m_frame3->y());
    const int gridWidth = frameWidth - 2 * twipsToPx(240);
    m_main->setGeometry(m_main->x(), m_main->y(), gridWidth, m_frame3->height() - m_main->y() - twipsToPx(180));
    m_item->setGeometry(m_item->x(), m_item->y(), gridWidth, m_item->height());
}

QString FrmBusiness::corpName() const { return m_corpName->text(); }

// ---------------------------------------------------------------------------
// Partner and ledger

void FrmBusiness::pickPartner(PickTyping *typing)
{
    // The ledger of the partner picked is read from the start date: it must be whole.
    if (!finishDateTyping(this))
        return;
    if (m_pickCorp) {
        if (const std::optional<CorpPick> pick = m_pickCorp(this, typing)) {
            m_corpCode = pick->code;
            m_corpName->setText(pick->name);
        }
    }
    // A name that was already there counts as a pick.
    if (!m_corpName->text().isEmpty())
        afterPartnerPick();
}

void FrmBusiness::setPartner(const QString &code, const QString &name)
{
    if (!finishDateTyping(this))
        return;
    m_corpCode = code;
    m_corpName->setText(name);
    if (!name.isEmpty())
        afterPartnerPick();
}

void FrmBusiness::afterPartnerPick()
{
    loadPartnerLedger();
    m_main->FocusCell(1, 1);
    rowClicked(1);
    colourFromSelectedStatus();
}

void FrmBusiness::setupLedgerGrid()
{
    const QStringList headers = ledger::ledgerHeaders();
    if (m_main->GetColumnCount() != ledger::ColumnCount)
        m_main->SetColumnCount(ledger::ColumnCount);
    for (int c = 1; c <= ledger::ColumnCount; ++c)
        m_main->SetHeaderText(c, headers[c - 1]);
    m_main->SetLocked(true);
    m_main->SetLockEnforced(true);
    // Numbers and dates are ten characters wide and are shown whole, and so is every heading.
    const double widths[ledger::ColumnCount] = {10, 10, 10, 5, 11, 11, 11, 10, 6, 8, 10, 10};
    const QFontMetrics fm(m_main->font());
    for (int c = 1; c <= ledger::ColumnCount; ++c)
        m_main->SetColumnWidth(c, qMax(charsToPx(m_main, widths[c - 1]), fm.horizontalAdvance(headers[c - 1]) + 12));
    // The amounts show whole, the largest too.
    for (int c : {ledger::ColYsSum, ledger::ColYfSum, ledger::ColBalance}) {
        m_main->SetCellType(c, CellType::Money);
        m_main->WidenNumberColumn(c);
    }
    m_main->SetCellType(ledger::ColShowItem, CellType::Check);
    m_main->SetColumnHidden(ledger::ColStatus, true);
    m_main->SetColumnHidden(ledger::ColShowItem, true);
}

QStringList FrmBusiness::ledgerCells(const ledger::LedgerRow &r)
{
    auto money = [](const std::optional<Money> &m) { return m ? m->format() : QString(); };
    return {r.number,      r.date,     r.returnDate, r.type,     money(r.ysSum), money(r.yfSum),
            money(r.balance), r.jzIds, r.employee,   r.remark,   r.status,       r.showItem};
}

QStringList FrmBusiness::detailCells(const ledger::DocumentDetailLine &l)
{
    return {l.goodsName, l.goodsType, l.goodsAdd, l.goodsUnit, l.quantity, l.price.plain(), l.amount.format(), l.remark};
}

QStringList FrmBusiness::detailCells(const ledger::SettlementDetailLine &l)
{
    return {l.mode, l.bill, l.payDate, l.type, l.payId, l.ysSum.format(), l.yfSum.format(), l.settled.format(), l.remark};
}

void FrmBusiness::loadPartnerLedger()
{
    // A start date typed half-way is refused; the ledger on screen stays.
    if (!finishDateTyping(this))
        return;
    QVector<QStringList> rows;
    try {
        for (const ledger::LedgerRow &r :
             ledger::queryLedger(dataDb(), m_corpCode, m_beginDate->date(), m_showPay->isChecked()))
            rows << ledgerCells(r);
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    const int before = m_main->GetCurrentRow();
    m_main->SetRows(std::move(rows));
    setupLedgerGrid();
    m_main->SetSelectionColor(statusColour(m_main->GetText(ledger::ColStatus, 1)));
    // Colour the rows up to the first one without a status (the total row).
    for (int r = 1; r <= m_main->GetRowCount(); ++r) {
        const QString status = m_main->GetText(ledger::ColStatus, r);
        if (status.isEmpty())
            break;
        m_main->SetRowColor(r, status == QStringLiteral("1") || status == QStringLiteral("J") ? kSettled : kOpen);
    }
    // The active row stays where it was, as far as the new rows reach.
    const int rowsNow = m_main->GetRowCount();
    if (rowsNow > 0)
        m_main->FocusCell(1, qBound(1, before, rowsNow));
    updateChangeButtons();
}

void FrmBusiness::rowClicked(int row)
{
    if (row <= 0)
        return;
    const int active = m_main->GetCurrentRow();
    m_selectedNumber = active > 0 ? m_main->GetText(ledger::ColNumber, active) : QString();
    m_selectedStatus = active > 0 ? m_main->GetText(ledger::ColStatus, active) : QString();
    loadDocumentDetail(m_selectedNumber, m_selectedStatus);
    m_main->SetSelectionColor(kClicked);
}

void FrmBusiness::colourFromSelectedStatus()
{
    m_main->SetSelectionColor(statusColour(m_selectedStatus));
}

void FrmBusiness::loadDocumentDetail(const QString &number, const QString &status)
{
    const bool settlement = status.trimmed() == QStringLiteral("J");
    QVector<QStringList> rows;
    try {
        if (settlement)
            for (const ledger::SettlementDetailLine &l : ledger::querySettlementDetail(dataDb(), number))
                rows << detailCells(l);
        else
            for (const ledger::DocumentDetailLine &l : ledger::queryDocumentDetail(dataDb(), number))
                rows << detailCells(l);
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    const QStringList headers = settlement ? ledger::settlementDetailHeaders() : ledger::documentDetailHeaders();
    m_item->SetColumnCount(int(headers.size()));
    m_item->SetRows(std::move(rows));
    for (int c = 1; c <= headers.size(); ++c) {
        m_item->SetHeaderText(c, headers[c - 1]);
        m_item->SetCellType(c, CellType::Text);
    }
    if (settlement) {
        for (int c : {6, 7, 8})
            m_item->SetCellType(c, CellType::Money);
        m_item->SetColumnWidthChars(1, 8);
        m_item->SetColumnWidthChars(6, 15);
        m_item->SetColumnWidthChars(7, 15);
        m_item->SetColumnWidthChars(8, 10);
        for (int c : {6, 7, 8})
            m_item->WidenNumberColumn(c);
    } else {
        m_item->SetCellType(7, CellType::Money);
        // The price and the amount show whole.
        for (int c : {6, 7})
            m_item->WidenNumberColumn(c);
    }
    m_item->SetRowCount(m_item->GetDataRowCount());
}

// ---------------------------------------------------------------------------
// Actions

bool FrmBusiness::mayChange(int row) const
{
    DocKind kind;
    if (row < 1 || row > m_main->GetDataRowCount() || !kindOfType(m_main->GetText(ledger::ColType, row), &kind))
        return true;
    return appState().hasRight(kindInfo(kind).entryRight);
}

void FrmBusiness::updateChangeButtons()
{
    const bool may = mayChange(m_main->GetCurrentRow());
    m_actModify->setEnabled(may);
    m_actDelete->setEnabled(may);
}

bool FrmBusiness::partnerChosen()
{
    if (corpName().trimmed().isEmpty()) {
        prompts().info(kChoosePartner);
        return false;
    }
    return true;
}

void FrmBusiness::newReceivable() { newDocument(DocKind::Receivable); }
void FrmBusiness::newPayable() { newDocument(DocKind::Payable); }

void FrmBusiness::newDocument(DocKind kind)
{
    // Every action ends in reading the ledger again: the start date must be whole first.
    if (!partnerChosen() || !finishDateTyping(this))
        return;
    DocumentEntryWindow::Params p;
    p.kind = kind;
    p.mode = DocumentEntryWindow::Mode::New;
    p.corpCode = m_corpCode;
    p.corpName = corpName();
    try {
        p.defaultEmployeeCode = ledger::partnerEmployeeId(dataDb(), m_corpCode.trimmed());
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    DocumentEntryWindow::run(p, this);
    loadPartnerLedger();
}

void FrmBusiness::settle()
{
    if (!partnerChosen() || !finishDateTyping(this))
        return;
    if (!m_showPay->isChecked() && m_main->GetDataRowCount() == 0) {
        prompts().info(corpName() + QStringLiteral("没有要结帐的单据！"));
        return;
    }
    openSettlement(this, m_corpCode, corpName());
    loadPartnerLedger();
}

void FrmBusiness::modifyFromToolbar()
{
    if (!partnerChosen())
        return;
    modifyDocument();
}

void FrmBusiness::modifyDocument()
{
    // A document of a kind the operator may not enter: refused as the greyed
    // "修改单据" button refuses it, without a word.
    if (!mayChange(m_main->GetCurrentRow()) || !finishDateTyping(this))
        return;
    if (m_main->GetDataRowCount() < 1) {
        prompts().info(QStringLiteral("没有数据！"));
        return;
    }
    const int row = m_main->GetCurrentRow();
    // No active data row: there is nothing to open; the ledger is shown afresh.
    if (row <= 0 || row > m_main->GetDataRowCount()) {
        loadPartnerLedger();
        return;
    }
    const QString number = m_main->GetText(ledger::ColNumber, row);
    if (number == ledger::kTotalText) {
        prompts().info(kTotalRow);
        return;
    }
    const QString type = m_main->GetText(ledger::ColType, row).trimmed();
    const QString jzIds = m_main->GetText(ledger::ColJzIds, row).trimmed();
    const QString remark = m_main->GetText(ledger::ColRemark, row);
    const QString status = m_main->GetText(ledger::ColStatus, row);
    if (remark == QStringLiteral("期初录入")) {
        prompts().info(QStringLiteral("该项为期初录入，只能在往来单位里进行更改，请在往来单位里选择") + corpName()
                       + QStringLiteral("后对其期初金额进行修改！"));
        return;
    }
    if (type == QStringLiteral("结帐")) {
        prompts().info(QStringLiteral("结帐单据不允许修改！"));
        return;
    }
    DocKind kind;
    if (!kindOfType(type, &kind)) {
        loadPartnerLedger();
        return;
    }
    if (!jzIds.isEmpty() || status != QStringLiteral("0")) {
        prompts().info(QStringLiteral("结帐处理过的单据不允许修改！"));
        return;
    }
    try {
        if (!loadDocument(dataDb(), number)) {
            prompts().info(QStringLiteral("单据%1已不存在！").arg(number));
            loadPartnerLedger();
            return;
        }
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    DocumentEntryWindow::Params p;
    p.kind = kind;
    p.mode = DocumentEntryWindow::Mode::Edit;
    p.number = number;
    p.corpCode = m_corpCode;
    p.corpName = corpName();
    DocumentEntryWindow::run(p, this);
    loadPartnerLedger();
}

void FrmBusiness::deleteDocument()
{
    if (!partnerChosen() || !finishDateTyping(this))
        return;
    const int row = m_main->GetCurrentRow();
    if (!mayChange(row))
        return;
    if (row < 1 || row > m_main->GetDataRowCount()) {
        prompts().info(QStringLiteral("没有可删除的数据！"));
        return;
    }
    const QString number = m_main->GetText(ledger::ColNumber, row);
    const QString jzIds = m_main->GetText(ledger::ColJzIds, row).trimmed();
    const QString status = m_main->GetText(ledger::ColStatus, row).trimmed();
    if (number == ledger::kTotalText) {
        prompts().info(kTotalRow);
        return;
    }
    if (status == QStringLiteral("1")) {
        prompts().info(QStringLiteral("该单据已结帐，不允许删除！"));
        return;
    }
    if (status == QStringLiteral("J")) {
        prompts().info(QStringLiteral("结帐处理过的单据不允许删除！"));
        return;
    }
    if (status == QStringLiteral("0") && !jzIds.isEmpty()) {
        prompts().info(QStringLiteral("该单据部分结帐处理过，不允许删除！"));
        return;
    }
    if (prompts().message(PromptService::kInfoTitle, QStringLiteral("确定要永久删除单据：%1 吗？").arg(number),
                          PromptIcon::Information, PromptButtons::YesNo)
        == PromptAnswer::Yes) {
        const DeleteResult r = ::deleteDocument(dataDb(), number);
        if (r.status == DeleteStatus::Failed)
            prompts().error(r.message);
        else if (!r.ok())
            prompts().info(r.message);
        loadPartnerLedger();
    }
    rowClicked(1);
    colourFromSelectedStatus();
}

void FrmBusiness::exportLedger()
{
    // A start date typed half-way is refused, as by the other actions.
    if (!partnerChosen() || !finishDateTyping(this))
        return;
    exportGridToSheetFile(m_main, corpName().trimmed() + QStringLiteral("没有可导出的数据！"));
}

void FrmBusiness::showGuide()
{
    const QString sp = QStringLiteral("　　");
    const QStringList lines = {
        sp + QStringLiteral("第一、涉及进货（应付款）、出货（应收款）、结帐的业务都在此处办理。"),
        sp + QStringLiteral("第二、办理业务之前请先选择要办理业务的往来单位！"),
        sp + QStringLiteral("第三、对没有结帐之前的单据可通过双击该单据或选定该单据然后点击修改单据进行修改或删除！"),
        sp + QStringLiteral("第四、结帐之后的单据系统不允许对其进行修改和删除！"),
        sp + QStringLiteral("第五、单击单位往来帐列表，界面下部的单位往来帐明细列表中会立即显现出该单据的明细！"),
    };
    prompts().message(QStringLiteral("操作指南，建议仔细阅读！"), lines.join(kLineBreak),
                      PromptIcon::Information, PromptButtons::Ok);
}

void openLedger(QWidget *owner)
{
    FrmBusiness w(owner);
    w.exec();
}
