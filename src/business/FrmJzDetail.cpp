// The settlement window.
#include "business/FrmJzDetail.h"
#include "business/Voucher.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "core/Numbering.h"
#include "masterdata/services/EmployeeService.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/HandlerCombo.h"
#include "widgets/TypedLength.h"
#include "widgets/Prompt.h"
#include "core/HiddenCharacters.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QColor kGrey = theme::kGrey;

const QString kGuideTitle = QStringLiteral("操作指南，建议仔细阅读！");
const QString kGuide =
    QStringLiteral("　　第一、未结帐单据列表中列出了结帐单位所有待结帐的单据，如需要对其中的单据进行结帐直接双击该项后就可以对其进行结帐，也可选中该项记录，然后点击结帐即可对其结帐，系统自动将其添加到结帐列表，双击多笔单据后可对其一并结帐；在保存之前如发现误结了某笔，可直接在已结帐单据列表中选中该项结帐单据然后选择删除单据即可；")
    + QStringLiteral("\r\n")
    + QStringLiteral("　　第二、点击批量结帐命令可对未结帐单据进行批量结帐，批量结帐可结掉该单位所有单据的总金额，也可只结掉其部分金额，适合例如多张单据进货总金额10万，结帐只结8万而不管具体结哪张单据之类的操作；由于结帐后的单据不能更改和册除，建议批量结帐之前进行备份，以便误操作后可及时恢复；")
    + QStringLiteral("\r\n")
    + QStringLiteral("　　第三，系统支持部分结帐，如某笔单据金额为8万，只需先结帐6万，那么双击该项后在出现的对话框里选择否，然后输入实际结帐的金额确定即可；")
    + QStringLiteral("\r\n")
    + QStringLiteral("　　第四，结帐保存后的单据系统不允许修改和删除，请在结帐时仔细核对相关结帐数据后再保存结帐数据！");

// Both grids: the document's number, date, kind and amounts in columns 1 to 5, then
// their own columns; columns 4 to 6 in their widths; whole rows selected; read-only.
void setUpGrid(SheetGrid *grid, const QStringList &ownHeaders)
{
    const QStringList headers = QStringList{QStringLiteral("单据编号"), QStringLiteral("制单日期"),
                                            QStringLiteral("类型"), QStringLiteral("应收款（出货）金额"),
                                            QStringLiteral("应付款（进货）金额")}
                                + ownHeaders;
    grid->SetColumnCount(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        grid->SetHeaderText(c + 1, headers[c]);
    grid->SetColumnWidthChars(4, 15);
    grid->SetColumnWidthChars(5, 15);
    grid->SetColumnWidthChars(6, 14);
    grid->SetRowSelection(true);
    grid->SetShadeColor(kGrey);
    grid->SetSurroundColor(kGrey);
    grid->SetLocked(true);
    grid->SetLockEnforced(true);
}

// Columns 4 to 6 of either grid, the amounts, as wide as their widest amount needs.
void widenAmountColumns(SheetGrid *grid)
{
    for (int c = 4; c <= 6; ++c)
        grid->WidenNumberColumn(c);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

FrmJzDetail::FrmJzDetail(const QString &corpCode, const QString &corpName, QWidget *parent)
    : QDialog(parent), m_corpCode(corpCode), m_corpName(corpName)
{
    setObjectName(QStringLiteral("FrmJzDetail"));
    SetupFormCaption(this);
    setWindowTitle(QStringLiteral("结帐  [") + corpName + QStringLiteral("]"));
    buildUi();
    setWindowKeys(this);
    resize(outerSizeFor(this, QSize(twipsToPx(12375), twipsToPx(10155))));
    centreOnScreen(this);

    try {
        proposeNumber(m_txtCode, nextNumber(dataDb(), QStringLiteral("JZ")));
        SetupOpenGrid();
        SetupPendingGrid();
        LoadHandlerList();
        LoadOpenDocuments();
    } catch (const SqlError &e) {
        m_loadError = e.message();
    } catch (const std::exception &e) {
        m_loadError = QString::fromUtf8(e.what());
    }
    m_beginDate->setDate(QDate::currentDate());
    m_main->setFocus();
}

template <class Fn>
void FrmJzDetail::guarded(Fn &&fn)
{
    try {
        fn();
    } catch (const SqlError &e) {
        prompts().error(e.message());
    } catch (const std::exception &e) {
        prompts().error(QString::fromUtf8(e.what()));
    }
}

void FrmJzDetail::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 0, 6, 6);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("JzToolbar"));
    setUpToolBar(toolbar);
    connect(addToolButton(toolbar, QStringLiteral("结  帐"), "ToolBarJzOnly", ToolIcon::Settle), &QAction::triggered,
            this, &FrmJzDetail::SettleSelectedDocument);
    connect(addToolButton(toolbar, QStringLiteral("批量结帐"), "ToolBarJzPart", ToolIcon::SettleAll),
            &QAction::triggered, this, &FrmJzDetail::SettleAllDocuments);
    connect(addToolButton(toolbar, QStringLiteral("保存结帐"), "ToolBarSave", ToolIcon::Save), &QAction::triggered, this,
            &FrmJzDetail::confirmAndSave);
    connect(addToolButton(toolbar, QStringLiteral("删除结帐"), "ToolBarDelJzRow", ToolIcon::Delete),
            &QAction::triggered, this, &FrmJzDetail::RemovePendingRow);
    toolbar->addSeparator();
    connect(addToolButton(toolbar, QStringLiteral("打印结帐"), "ToolBarPrint", ToolIcon::Print), &QAction::triggered,
            this, &FrmJzDetail::printSettlement);
    toolbar->addSeparator();
    connect(addToolButton(toolbar, QStringLiteral("操作指南"), "ToolBarGuide", ToolIcon::Guide), &QAction::triggered,
            this, &FrmJzDetail::showGuide);
    toolbar->addSeparator();
    connect(addToolButton(toolbar, QStringLiteral("关  闭"), "ToolBarClose", ToolIcon::Exit), &QAction::triggered, this,
            &QDialog::reject);
    root->addWidget(toolbar);

    auto *heading = new QLabel(QStringLiteral("往来结帐"), this);
    heading->setObjectName(QStringLiteral("Label3"));
    QFont hf = heading->font();
    hf.setPointSizeF(21.75);
    heading->setFont(hf);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::WindowText, theme::kTitleBlue);
    heading->setPalette(hp);
    heading->setAlignment(Qt::AlignCenter);
    root->addWidget(heading);

    // Partner, date and number.
    auto *top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("结帐单位："), this));
    m_labCorpName = new QLabel(m_corpName, this);
    m_labCorpName->setObjectName(QStringLiteral("labCorpName"));
    m_labCorpName->setCursor(Qt::PointingHandCursor);
    m_labCorpName->installEventFilter(this);
    top->addWidget(m_labCorpName, 1);
    top->addWidget(caption(QStringLiteral("日    期："), this));
    m_beginDate = new DateBox(this);
    m_beginDate->setObjectName(QStringLiteral("BeginDate"));
    m_beginDate->setMinimumWidth(charsToPx(m_beginDate, 10) + 36);
    top->addWidget(m_beginDate);
    top->addSpacing(12);
    top->addWidget(caption(QStringLiteral("单  号："), this));
    m_txtCode = new QLineEdit(this);
    m_txtCode->setObjectName(QStringLiteral("txtCode"));
    limitTypedLength(m_txtCode, 10);
    m_txtCode->setAlignment(Qt::AlignCenter);
    m_txtCode->setFixedWidth(charsToPx(m_txtCode, 13));
    top->addWidget(m_txtCode);
    root->addLayout(top);

    // Handler, mode, bill number, total and remark.
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("FrameJz"));
    auto *fl = new QGridLayout(frame);
    fl->addWidget(caption(QStringLiteral("结帐办理人"), frame), 0, 0);
    m_cboEmployeeName = new HandlerCombo(frame);
    m_cboEmployeeName->setObjectName(QStringLiteral("cboEmployeeName"));
    m_cboEmployeeName->setEditable(false);
    fl->addWidget(m_cboEmployeeName, 0, 1);

    auto *modeBox = new QGroupBox(QStringLiteral("结算方式"), frame);
    modeBox->setObjectName(QStringLiteral("FrameMode"));
    auto *ml = new QHBoxLayout(modeBox);
    const std::pair<const char *, QString> modes[] = {
        {"optXian", QStringLiteral("现金")}, {"optZi", QStringLiteral("支票")}, {"optDian", QStringLiteral("电汇")},
        {"optDui", QStringLiteral("承兑")}, {"optOther", QStringLiteral("其它")}};
    for (const auto &[name, text] : modes) {
        auto *rb = new QRadioButton(text, modeBox);
        rb->setObjectName(QLatin1String(name));
        QPalette p = rb->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        rb->setPalette(p);
        ml->addWidget(rb);
        m_modes << rb;
    }
    m_modes.first()->setChecked(true);
    fl->addWidget(modeBox, 0, 2, 2, 1);

    fl->addWidget(caption(QStringLiteral("票据号码"), frame), 1, 0);
    m_txtInvoiceID = new QLineEdit(frame);
    m_txtInvoiceID->setObjectName(QStringLiteral("txtInvoiceID"));
    m_txtInvoiceID->setReadOnly(true);
    m_txtInvoiceID->setMaxLength(20);
    m_txtInvoiceID->installEventFilter(this);
    fl->addWidget(m_txtInvoiceID, 1, 1);

    m_labPay = new QLabel(frame);
    m_labPay->setObjectName(QStringLiteral("labPay"));
    QPalette pp = m_labPay->palette();
    pp.setColor(QPalette::WindowText, QColor(128, 0, 0));
    m_labPay->setPalette(pp);
    QFont pf = m_labPay->font();
    pf.setBold(true);
    m_labPay->setFont(pf);
    fl->addWidget(m_labPay, 2, 2);

    fl->addWidget(caption(QStringLiteral("结帐备注"), frame), 2, 0);
    m_txtJZRemark = new QLineEdit(frame);
    m_txtJZRemark->setObjectName(QStringLiteral("txtJZRemark"));
    m_txtJZRemark->setMaxLength(50);
    fl->addWidget(m_txtJZRemark, 2, 1);
    fl->setColumnStretch(1, 1);
    root->addWidget(frame);

    // The two grids.
    QFont frameFont = font();
    frameFont.setBold(true);
    auto *openBox = new QGroupBox(QStringLiteral("未结帐单据列表"), this);
    openBox->setObjectName(QStringLiteral("FrameOpen"));
    openBox->setFont(frameFont);
    auto *ol = new QVBoxLayout(openBox);
    m_main = new SheetGrid(openBox);
    m_main->setObjectName(QStringLiteral("FpSpreadMain"));
    m_main->setFont(font());
    ol->addWidget(m_main);
    root->addWidget(openBox, 3);
    connect(m_main, &SheetGrid::cellDoubleClicked, this, [this](int, int) { SettleSelectedDocument(); });

    auto *itemBox = new QGroupBox(QStringLiteral("结帐单据列表"), this);
    itemBox->setObjectName(QStringLiteral("FrameItem"));
    itemBox->setFont(frameFont);
    auto *il = new QVBoxLayout(itemBox);
    m_item = new SheetGrid(itemBox);
    m_item->setObjectName(QStringLiteral("FpSpreadItem"));
    m_item->setFont(font());
    il->addWidget(m_item);
    root->addWidget(itemBox, 2);
}

void FrmJzDetail::SetupOpenGrid()
{
    setUpGrid(m_main, {QStringLiteral("应收款余额"), QStringLiteral("收款期限"), QStringLiteral("办理人"),
                       QStringLiteral("备注")});
}

void FrmJzDetail::SetupPendingGrid()
{
    m_item->SetRowCount(1);
    setUpGrid(m_item, {QStringLiteral("本次结帐金额"), QStringLiteral("结算方式"), QStringLiteral("结算票号")});
    for (int c = 4; c <= 6; ++c)
        m_item->SetCellType(c, CellType::Money);
}

void FrmJzDetail::LoadHandlerList()
{
    m_cboEmployeeName->setHandlers(employee::listHandlers(dataDb()));
}

void FrmJzDetail::LoadOpenDocuments()
{
    m_docs = queryOpenDocuments(dataDb(), m_corpCode);
    QVector<QStringList> rows;
    rows.reserve(int(m_docs.size()));
    for (const OpenDocument &d : m_docs)
        rows.append({d.payId, d.payDate, d.type, d.ysSum.format(), d.yfSum.format(), d.balance().format(),
                     d.returnDate, d.employeeName, d.remark});
    m_main->SetRows(std::move(rows));
    widenAmountColumns(m_main);
    if (!m_docs.empty())
        m_main->FocusCell(1, 1);
}

QString FrmJzDetail::settlementNumber() const { return m_txtCode->text().trimmed(); }

QString FrmJzDetail::selectedMode() const
{
    for (QRadioButton *rb : m_modes)
        if (rb->isChecked())
            return rb->text();
    return m_modes.first()->text();
}

void FrmJzDetail::showPendingList()
{
    QVector<QStringList> rows;
    for (const PendingLine &l : m_pending.lines())
        rows.append({l.payId, l.payDate, l.type, l.ysSum.format(), l.yfSum.format(), l.amount.format(), l.mode,
                     l.bill});
    const int current = m_item->GetCurrentRow();
    m_item->SetRows(std::move(rows));
    m_item->SetRowCount(qMax(1, m_pending.size()));
    widenAmountColumns(m_item);
    if (current > 0 && m_pending.size() > 0)
        m_item->FocusCell(1, qMin(current, m_pending.size()));
}

void FrmJzDetail::SumPendingAmounts()
{
    m_labPay->setText(pendingTotalText(m_pending.total()));
}

std::optional<FrmJzDetail::Amount> FrmJzDetail::askAmount(Money limit, bool singleDocument)
{
    const QString text = (isReceipt(limit) ? QStringLiteral("确定要收款：") : QStringLiteral("确定要付款："))
                         + limit.abs().format() + QStringLiteral("元吗？");
    switch (prompts().message(QStringLiteral("确认"), text, PromptIcon::Information, PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        return Amount{limit, true};
    case PromptAnswer::No:
        if (const std::optional<Money> part = askPartialAmount(limit, singleDocument))
            return Amount{*part, false};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<Money> FrmJzDetail::askPartialAmount(Money limit, bool singleDocument)
{
    const bool receipt = isReceipt(limit);
    const QString initial = singleDocument ? limit.abs().format() : limit.abs().plain();
    const QString word = receipt ? QStringLiteral("收款") : QStringLiteral("付款");
    for (;;) {
        const std::optional<QString> entry =
            prompts().inputText(QStringLiteral("确认"), QStringLiteral("输入实际%1金额：").arg(word), initial);
        if (!entry)
            return std::nullopt;
        const PartialAmount p = readPartialAmount(*entry, limit);
        if (p.status == PartialAmount::Stop)
            return std::nullopt;
        if (p.status == PartialAmount::Invalid) {
            prompts().info(QStringLiteral("实际%1金额只能是不小于零的数字，请重新输入！").arg(word));
            continue;
        }
        const QString shown = (singleDocument && !receipt) ? p.amount.abs().format() : p.amount.abs().plain();
        if (prompts().message(PromptService::kInfoTitle,
                              QStringLiteral("实际%1金额为：").arg(word) + shown + QStringLiteral("元吗？"),
                              PromptIcon::Information, PromptButtons::YesNo)
            != PromptAnswer::Yes)
            continue;
        if (p.status == PartialAmount::AboveLimit) {
            prompts().info(receipt ? QStringLiteral("实际收款金额不能大于应收款金额！")
                                   : QStringLiteral("实际付款金额不能大于应付款金额！"));
            continue;
        }
        return p.amount;
    }
}

std::optional<FrmJzDetail::ModeAndBill> FrmJzDetail::chooseModeAndBill()
{
    ModeAndBill mb;
    mb.mode = selectedMode();
    m_lastMode = mb.mode; // the settlement's mode is that of its last settle action
    if (mb.mode == QStringLiteral("现金")) {
        if (prompts().message(PromptService::kInfoTitle,
                              QStringLiteral("您确定本单据采用 [") + mb.mode + QStringLiteral("] 结帐方式吗？"),
                              PromptIcon::Information, PromptButtons::YesNo)
            != PromptAnswer::Yes)
            return std::nullopt;
        mb.bill = m_txtInvoiceID->text().trimmed();
    } else {
        mb.bill = prompts()
                      .inputText(PromptService::kInfoTitle,
                                 QStringLiteral("本单据采用 [") + mb.mode + QStringLiteral("] 结帐方式，请输入票据号码："),
                                 QString())
                      .value_or(QString());
    }
    m_txtInvoiceID->setText(mb.bill);
    mb.bill = m_txtInvoiceID->text(); // as the box keeps it (at most 20 characters)
    return mb;
}

void FrmJzDetail::appendLine(const OpenDocument &doc, Money amount, const ModeAndBill &mb)
{
    PendingLine l;
    l.payId = doc.payId;
    l.payDate = doc.payDate;
    l.type = doc.type;
    l.ysSum = doc.ysSum;
    l.yfSum = doc.yfSum;
    l.amount = amount;
    l.mode = mb.mode;
    l.bill = mb.bill;
    m_pending.append(l);
    showPendingList();
    SumPendingAmounts();
}

void FrmJzDetail::SettleSelectedDocument()
{
    guarded([this] {
        const int row = m_main->GetCurrentRow();
        if (row < 1 || row > int(m_docs.size()))
            return;
        const OpenDocument doc = m_docs[row - 1];
        if (m_pending.contains(doc.payId)) {
            prompts().info(QStringLiteral("结帐单据列表中已存在单据编号为：") + doc.payId
                           + QStringLiteral("的单据，系统不允许重复结算单据！如发现此单据结算输入有误，请将结帐单据列表中的单据编号为：")
                           + doc.payId + QStringLiteral("的单据删除后再重新双击进行结算！"));
            return;
        }
        const std::optional<Amount> amount = askAmount(doc.balance(), true);
        if (!amount)
            return;
        const std::optional<ModeAndBill> mb = chooseModeAndBill();
        if (!mb)
            return;
        appendLine(doc, amount->value, *mb);
    });
}

void FrmJzDetail::SettleAllDocuments()
{
    guarded([this] {
        // Documents already pending keep their line; the batch spreads over the rest.
        const std::vector<OpenDocument> docs = batchCandidates(m_docs, m_pending);
        const Money total = sumBalances(docs);
        const std::optional<Amount> amount = askAmount(total, false);
        if (!amount)
            return;
        const std::optional<ModeAndBill> mb = chooseModeAndBill();
        if (!mb)
            return;
        // The whole total settles every document in full; a part is spread in list order.
        const std::vector<BatchLine> lines =
            amount->whole ? planFullBatchSettlement(docs) : planBatchSettlement(docs, amount->value);
        for (const BatchLine &b : lines)
            appendLine(docs[b.docIndex], b.amount, *mb);
    });
}

void FrmJzDetail::RemovePendingRow()
{
    guarded([this] {
        const int row = m_item->GetCurrentRow();
        if (row < 1 || row > m_pending.size()) {
            prompts().info(QStringLiteral("结帐单据列表中没有可删除的结帐记录！"));
            return;
        }
        if (prompts().message(PromptService::kInfoTitle,
                              QStringLiteral("您确定要删除第%1行的记录吗？").arg(row), PromptIcon::Information,
                              PromptButtons::YesNo)
            != PromptAnswer::Yes)
            return;
        m_pending.removeAt(row - 1);
        showPendingList();
        SumPendingAmounts();
    });
}

void FrmJzDetail::confirmAndSave()
{
    // The settlement date is the one the user typed whole.
    if (!finishDateTyping(this))
        return;
    // A number holding a character that shows nothing is refused before the question, as
    // the document window refuses one: said, with the focus in the number.
    if (const QString hidden = hiddenCharacterCheck(QStringLiteral("结帐单号"), settlementNumber(), TextKind::Code);
        !hidden.isEmpty()) {
        prompts().info(hidden);
        m_txtCode->setFocus();
        return;
    }
    if (prompts().message(QStringLiteral("请确认"),
                          QStringLiteral("结帐保存后的单据系统不允许修改和删除，确定要保存结帐数据吗？"),
                          PromptIcon::Information, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    SaveSettlement();
}

void FrmJzDetail::SaveSettlement()
{
    if (m_pending.isEmpty()) {
        prompts().info(QStringLiteral("结帐单据列表为空，请双击未结帐单据列表中要结帐的单据，或选择要结帐的单据再点击单笔结帐进行结帐操作后再进行保存！"));
        return;
    }
    if (m_cboEmployeeName->currentText().trimmed().isEmpty()) {
        prompts().info(QStringLiteral("结帐办理人不能为空！"));
        return;
    }
    if (!finishDateTyping(this))
        return;
    SettlementHeader h;
    h.number = settlementNumber();
    h.date = m_beginDate->date();
    h.mode = m_lastMode;
    h.bill = m_txtInvoiceID->text().trimmed();
    h.corpCode = m_corpCode;
    h.corpName = m_corpName;
    h.employeeId = m_cboEmployeeName->code();
    h.employeeName = m_cboEmployeeName->currentText();
    h.remark = m_txtJZRemark->text().trimmed();
    try {
        saveSettlement(dataDb(), h, m_pending.lines());
    } catch (const SqlError &e) {
        // Nothing of the settlement is stored; the pending list stays for another try.
        if (e.isUniqueViolation())
            prompts().error(QStringLiteral("结帐单号") + h.number
                            + QStringLiteral("已经存在，请更改单号后再进行保存！"));
        else
            prompts().error(e.message());
        return;
    } catch (const std::exception &e) {
        prompts().error(QString::fromUtf8(e.what()));
        return;
    }
    prompts().info(QStringLiteral("保存成功！"));
    m_saved = true;
    accept();
}

void FrmJzDetail::printSettlement()
{
    if (m_cboEmployeeName->currentText().trimmed().isEmpty()) {
        prompts().info(QStringLiteral("请选择经办人后再进行打印！"));
        return;
    }
    if (m_pending.isEmpty()) {
        prompts().info(QStringLiteral("没有需要打印的数据，请录入数据信息后再打印！"));
        return;
    }
    if (!finishDateTyping(this))
        return;
    SettlementVoucher v;
    v.number = m_txtCode->text();
    v.date = m_beginDate->date();
    v.corpName = m_labCorpName->text();
    v.handlerName = m_cboEmployeeName->currentText();
    v.lines = settlementVoucherLines(*m_item);
    v.pendingTotal = m_pending.total();
    printSettlementVoucher(this, v);
}

void FrmJzDetail::showGuide()
{
    prompts().message(kGuideTitle, kGuide, PromptIcon::Information, PromptButtons::Ok);
}

bool FrmJzDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_labCorpName && event->type() == QEvent::MouseButtonRelease) {
        prompts().info(QStringLiteral("您正在办理结帐业务的往来单位是：") + m_corpName
                       + QStringLiteral("！如需办理其它单位的结帐业务请退出此界面然后在办理业务界面的单位名称处进行选择！"));
        return true;
    }
    if (watched == m_txtInvoiceID && event->type() == QEvent::FocusIn) {
        // Only when the user moves to the box, not when the window gets activated again.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            prompts().message(QStringLiteral("提示"),
                              QStringLiteral("在结算方式中选取除现金外的结算方式时，系统会提醒输入结算票据的号码，此处的票据号码会自动获取提醒输入结算票据号码处的号码！"),
                              PromptIcon::Warning, PromptButtons::Ok);
    }
    return QDialog::eventFilter(watched, event);
}

bool openSettlement(QWidget *owner, const QString &corpCode, const QString &corpName)
{
    FrmJzDetail window(corpCode, corpName, owner);
    if (!window.loadError().isEmpty()) {
        prompts().error(window.loadError());
        return false;
    }
    window.exec();
    return window.saved();
}
