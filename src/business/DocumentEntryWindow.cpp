// The receivable and payable document entry windows.
#include "business/DocumentEntryWindow.h"
#include "business/FrmYfDetail.h"
#include "business/FrmYsDetail.h"
#include "business/Voucher.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "core/Numbering.h"
#include "masterdata/services/EmployeeService.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/HandlerCombo.h"
#include "widgets/ListWindow.h"
#include "widgets/TypedLength.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>

namespace {

const QColor kGrey = theme::kGrey;

// Line grid widths in character units: receivable, payable.
const double kWidthsYs[9] = {7, 21.62, 8.33, 7.5, 7.37, 8.33, 11.75, 13.75, 8.58};
const double kWidthsYf[9] = {7, 21.62, 8.25, 7.12, 7, 8.33, 11.75, 14.33, 8.58};
int unitsToPx(double units) { return int(units * 8 + 0.5); }
constexpr int kRowHeaderWidth = 32;

// Adds two exact decimals.
Decimal addDecimal(const Decimal &a, const Decimal &b)
{
    Decimal x = a, y = b;
    while (x.scale < y.scale) {
        x.mantissa *= 10;
        ++x.scale;
    }
    while (y.scale < x.scale) {
        y.mantissa *= 10;
        ++y.scale;
    }
    return Decimal{x.mantissa + y.mantissa, x.scale};
}

// Keys that open the goods picker in the goods-name column: Enter and anything that types.
bool opensPicker(const QKeyEvent *ke)
{
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_F2:
        return true;
    default:
        break;
    }
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = ke->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

DocumentEntryWindow::DocumentEntryWindow(const Params &params, QWidget *parent)
    : QDialog(parent), m_kind(params.kind), m_mode(params.mode), m_corpCode(params.corpCode),
      m_defaultEmployeeCode(params.defaultEmployeeCode), m_pickGoods(pickGoods)
{
    const bool ys = m_kind == DocKind::Receivable;
    setObjectName(ys ? QStringLiteral("FrmYsDetail") : QStringLiteral("FrmYfDetail"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    buildUi();
    // Neither Escape nor Enter closes the window: it has no cancel and no default button.
    setWindowKeys(this);
    SetupFormCaption(this);
    // Laid out in client coordinates: moved into the frame.
    shiftIntoClientArea(this);
    setFixedWidth(outerSizeFor(this, QSize(width(), 0)).width());

    // The stored document of an edit or a browse.
    std::optional<StoredDocument> stored;
    bool readFailed = false;
    if (m_mode != Mode::New && !params.number.trimmed().isEmpty())
        readFailed = !showingErrors([&] { stored = loadDocument(dataDb(), params.number); });

    loadHandlerList();
    showingErrors(loadSystemSettings);

    // Default entry form, stored in the account set.
    m_showItem->setChecked(appState().showItem.trimmed() != QStringLiteral("0"));
    onShowItemClicked();

    const QString browseCaption = QStringLiteral("浏览到期%1款(仅能浏览，如需更改请到业务办理中进行相关操作)")
                                      .arg(kindInfo(m_kind).shortWord);
    if (m_mode == Mode::Browse) {
        if (stored) {
            showStored(*stored);
            m_corpNameLabel->setText(stored->corpName);
            m_corpCode = stored->corpCode;
        }
        setWindowTitle(browseCaption);
        m_actNew->setEnabled(false);
        m_actSave->setEnabled(false);
        m_showItem->setEnabled(false);
        // Browsing changes no line: no line deleted, no cell typed into, no goods picked.
        m_actDeleteLine->setEnabled(false);
        m_lines->SetLocked(true);
        m_lines->SetLockEnforced(true);
        centreOnScreen(this);
        return;
    }

    m_corpNameLabel->setText(params.corpName);
    m_code->setEnabled(m_mode == Mode::New);
    if (m_mode == Mode::New) {
        proposeNumber();
        setUpSpread(true);
        m_totals->SetText(ColQuantity, 1, QString());
        m_totals->SetText(ColAmount, 1, QString());
        setWindowTitle(ys ? QStringLiteral("录入应收款（出货）") : QStringLiteral("录入应付款（进货）"));
        selectDefaultHandler();
    } else {
        m_showItem->setChecked(stored ? stored->showItem : true);
        onShowItemClicked();
        m_actNew->setEnabled(false);
        if (ys && !m_showItem->isChecked())
            m_actDeleteLine->setEnabled(false);
        m_showItem->setEnabled(false);
        // A document that could not be read is never saved over with what the window does not show.
        if (readFailed)
            m_actSave->setEnabled(false);
        if (stored) {
            showStored(*stored);
            m_amount->setText(stored->amount().format());
            if (m_corpCode.isEmpty())
                m_corpCode = stored->corpCode;
            if (params.corpName.isEmpty())
                m_corpNameLabel->setText(stored->corpName);
        } else {
            setUpSpread(true);
        }
        setWindowTitle(ys ? QStringLiteral("修改应收款（出货）") : QStringLiteral("修改应付款（进货）"));
    }
    // Centred in the height of the entry form it opens with.
    centreOnScreen(this);
}

void DocumentEntryWindow::buildUi()
{
    const bool ys = m_kind == DocKind::Receivable;
    const DocKindInfo &info = kindInfo(m_kind);
    setFixedWidth(twipsToPx(11775 + 600));

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("YsToolbar"));
    setUpToolBar(m_toolbar);
    m_toolbar->setGeometry(0, 0, twipsToPx(11775 + 600), 52);
    auto addButton = [this](const QString &text, const char *name, ToolIcon icon, void (DocumentEntryWindow::*slot)()) {
        QAction *a = addToolButton(m_toolbar, text, name, icon);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_actNew = addButton(QStringLiteral("新增") + info.shortWord, "ToolBarNew", ToolIcon::New,
                         &DocumentEntryWindow::newDocument);
    m_actSave = addButton(QStringLiteral("保存") + info.shortWord, "ToolBarSave", ToolIcon::Save, &DocumentEntryWindow::save);
    m_actDeleteLine = addButton(QStringLiteral("删除记录"), "ToolBarDeleteLine", ToolIcon::Delete,
                                &DocumentEntryWindow::deleteActiveLine);
    m_toolbar->addSeparator();
    m_actPrint = addButton(QStringLiteral("打印") + info.shortWord, "ToolBarPrint", ToolIcon::Print,
                           &DocumentEntryWindow::print);
    m_toolbar->addSeparator();
    m_actGuide = addButton(QStringLiteral("操作指南"), "ToolBarGuide", ToolIcon::Guide, &DocumentEntryWindow::showGuide);
    m_toolbar->addSeparator();
    m_actClose = addToolButton(m_toolbar, QStringLiteral("关  闭"), "ToolBarClose", ToolIcon::Exit);
    connect(m_actClose, &QAction::triggered, this, &QDialog::reject);

    auto label = [this](const QString &text, int x, int y, const char *name = nullptr) {
        auto *l = new QLabel(text, this);
        if (name)
            l->setObjectName(QLatin1String(name));
        l->move(twipsToPx(x), twipsToPx(y));
        l->adjustSize();
        return l;
    };
    auto underline = [this](int x1, int x2, int y) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(twipsToPx(x1), twipsToPx(y), twipsToPx(x2 - x1), 1);
    };

    m_title = label(ys ? QStringLiteral("应收款(出货)") : QStringLiteral("应付款(进货)"), 5040, 960, "Label3");
    m_title->setFont(theme::songFont(QFont(), 21.75));
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, theme::kTitleBlue);
    m_title->setPalette(tp);
    m_title->adjustSize();

    label(QStringLiteral("往来单位："), 240, 1785, "Label2");
    m_corpNameLabel = new QLabel(this);
    m_corpNameLabel->setObjectName(QStringLiteral("labCorpName"));
    m_corpNameLabel->setGeometry(twipsToPx(1200), twipsToPx(1740), twipsToPx(3615), 20);
    m_corpNameLabel->installEventFilter(this);
    underline(1200, 4680, 2040);

    label(QStringLiteral("日    期："), 5040, 1785);
    m_beginDate = new DateBox(this);
    m_beginDate->setObjectName(QStringLiteral("BeginDate"));
    m_beginDate->setGeometry(twipsToPx(6000), twipsToPx(1755), twipsToPx(1695), 22);

    label(QStringLiteral("单  号："), 8520, 1785);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("txtCode"));
    m_code->setFrame(false);
    limitTypedLength(m_code, 10);
    m_code->setGeometry(twipsToPx(9360), twipsToPx(1680), twipsToPx(1935), 22);
    underline(9360, 11400, 2040);

    label(QStringLiteral("业务办理人"), 240, 2385);
    m_employeeName = new HandlerCombo(this);
    m_employeeName->setObjectName(QStringLiteral("cboEmployeeName"));
    m_employeeName->setGeometry(twipsToPx(1320), twipsToPx(2370), twipsToPx(1815), 22);

    label(QStringLiteral("收款期限："), 5040, 2385);
    m_returnDate = new DateBox(this);
    m_returnDate->setObjectName(QStringLiteral("ReturnDate"));
    m_returnDate->setGeometry(twipsToPx(6000), twipsToPx(2370), twipsToPx(1695), 22);

    m_amountLabel = label(QStringLiteral("金  额："), 8520, 2385);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("TxtSun"));
    m_amount->setFrame(false);
    m_amount->setGeometry(twipsToPx(9360), twipsToPx(2340), twipsToPx(1935), 22);
    if (ys)
        m_amount->installEventFilter(this);

    label(QStringLiteral("备    注"), 240, 2985);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(ys ? QStringLiteral("txtYSRemark") : QStringLiteral("txtYfRemark"));
    m_remark->setFrame(false);
    limitTypedLength(m_remark, 50); // a stored remark shows whole
    m_remark->setGeometry(twipsToPx(1260), twipsToPx(2940), twipsToPx(6435), 22);
    underline(1260, 7695, 3200);

    m_showItem = new QCheckBox(QStringLiteral("显示录入产品明细界面"), this);
    m_showItem->setObjectName(QStringLiteral("ChkShowFpspread"));
    m_showItem->move(twipsToPx(8520), twipsToPx(2940));
    m_showItem->adjustSize();
    m_showItem->setChecked(true);
    connect(m_showItem, &QCheckBox::clicked, this, &DocumentEntryWindow::onShowItemClicked);

    m_frame = new QGroupBox(QStringLiteral("录入商品明细（请在商品名称处回车选择商品）"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twipsToPx(120), twipsToPx(3480), twipsToPx(11775), twipsToPx(4095));
    QPalette fp = m_frame->palette();
    fp.setColor(QPalette::Window, kGrey);
    m_frame->setPalette(fp);
    m_showItem->setPalette(fp);

    m_lines = new SheetGrid(m_frame);
    m_lines->setObjectName(ys ? QStringLiteral("YsFpspread") : QStringLiteral("YfFpspread"));
    m_totals = new SheetGrid(m_frame);
    m_totals->setObjectName(ys ? QStringLiteral("YsFpspreadSum") : QStringLiteral("YfFpspreadSum"));
    // The line grid ends where the totals row begins: a row it scrolls into view is
    // never hidden under the totals.
    if (ys) {
        m_lines->setGeometry(twipsToPx(180), twipsToPx(300), twipsToPx(11445), twipsToPx(3610 - 300));
        m_totals->setGeometry(twipsToPx(180), twipsToPx(3610), twipsToPx(11090), 24);
    } else {
        m_lines->setGeometry(twipsToPx(160), twipsToPx(280), twipsToPx(11445), twipsToPx(3620 - 280));
        m_totals->setGeometry(twipsToPx(160), twipsToPx(3620), twipsToPx(11080), 24);
    }
    m_lines->SetColumnCount(kLineColumns);
    m_lines->SetRowCount(kLineRows);
    const QStringList headers = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                 QStringLiteral("商品产地"), QStringLiteral("计量单位"), QStringLiteral("数量"),
                                 QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")};
    for (int c = 1; c <= kLineColumns; ++c)
        m_lines->SetHeaderText(c, headers[c - 1]);
    m_lines->SetColumnHidden(ColCode, true);
    m_lines->SetColumnLocked(ColCode, true);
    m_lines->SetSurroundColor(kGrey);
    m_lines->SetShadeColor(kGrey);
    // Across where a column has grown to its widest number; the totals row follows.
    m_lines->SetScrollBars(true, true);
    m_lines->view()->installEventFilter(this);
    m_lines->FocusCell(ColName, 1);
    connect(m_lines, &SheetGrid::cellEdited, this, [this](int col, int row) {
        if (col == ColQuantity || col == ColPrice)
            computeLineAmount(row);
        recalcTotals();
    });
    connect(m_lines->view()->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                m_totals->SetColumnWidth(logical + 1, newSize);
            });
    // Scrolled by the pixel, both, so that the totals stand under their columns at any
    // scroll position (by the column, the last one is put against the right edge of each
    // grid, and the totals row is the narrower).
    m_lines->view()->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_totals->view()->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_lines->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_totals->view()->horizontalScrollBar()->setValue(value); });

    m_totals->SetColumnCount(kLineColumns);
    m_totals->SetRowCount(1);
    m_totals->view()->horizontalHeader()->hide();
    m_totals->SetColumnHidden(ColCode, true);
    m_totals->SetShadeColor(kGrey);
    m_totals->SetScrollBars(false, false);
    m_totals->SetLocked(true);
    m_totals->setFocusPolicy(Qt::NoFocus);
    m_totals->view()->setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------------------
// Handlers

void DocumentEntryWindow::loadHandlerList()
{
    showingErrors([this] { m_employeeName->setHandlers(employee::listHandlers(dataDb())); });
}

void DocumentEntryWindow::selectDefaultHandler()
{
    // The partner's responsible employee; an unknown code selects nobody, so the
    // document is never given a handler the user did not see chosen.
    m_employeeName->selectCode(m_defaultEmployeeCode);
}

// ---------------------------------------------------------------------------
// Fields

void DocumentEntryWindow::showStored(const StoredDocument &doc)
{
    loadStoredLines(doc.number);
    m_code->setText(doc.number);
    m_beginDate->setDate(QDate::fromString(doc.payDate, Qt::ISODate));
    m_returnDate->setDate(QDate::fromString(doc.returnDate, Qt::ISODate));
    m_remark->setText(doc.remark);
    // The document's own handler: by its code, or by its name where the code is
    // unknown or now belongs to someone else.
    m_employeeName->selectCode(doc.employeeCode);
    if (m_employeeName->currentIndex() < 0 || m_employeeName->currentText() != doc.employeeName.trimmed()) {
        const int byName = m_employeeName->findHandler(doc.employeeName);
        if (byName >= 0)
            m_employeeName->setCurrentIndex(byName);
    }
}

QString DocumentEntryWindow::corpName() const { return m_corpNameLabel->text(); }
QString DocumentEntryWindow::employeeCode() const { return m_employeeName->code(); }
QString DocumentEntryWindow::employeeName() const { return m_employeeName->name(); }

QVector<DocumentLine> DocumentEntryWindow::screenLines() const
{
    QVector<DocumentLine> out;
    const int n = m_lines->GetDataRowCount();
    for (int r = 1; r <= n; ++r) {
        const LineTexts t{m_lines->GetText(ColCode, r),     m_lines->GetText(ColName, r),
                          m_lines->GetText(ColType, r),     m_lines->GetText(ColAdd, r),
                          m_lines->GetText(ColUnit, r),     m_lines->GetText(ColQuantity, r),
                          m_lines->GetText(ColPrice, r),    m_lines->GetText(ColAmount, r),
                          m_lines->GetText(ColRemark, r)};
        out.append(DocumentLine::read(t));
    }
    return out;
}

DocumentDraft DocumentEntryWindow::draft() const
{
    DocumentDraft d;
    d.kind = m_kind;
    d.isNew = m_code->isEnabled();
    d.number = m_code->text();
    d.payDate = m_beginDate->date();
    d.returnDate = m_returnDate->date();
    d.corpCode = m_corpCode;
    d.corpName = m_corpNameLabel->text();
    d.employeeCode = employeeCode();
    d.employeeName = employeeName();
    d.remark = m_remark->text();
    d.withLines = m_showItem->isChecked();
    if (d.withLines)
        d.lines = screenLines();
    d.amount = AmountEntry::read(m_amount->text());
    return d;
}

void DocumentEntryWindow::proposeNumber()
{
    try {
        const QString next = nextNumber(dataDb(), kindInfo(m_kind).prefix);
        // The user types at most 10 characters; a longer proposal is shown whole.
        ::proposeNumber(m_code, next);
        const QDate today = QDate::currentDate();
        m_beginDate->setDate(today);
        m_returnDate->setDate(today.addDays(30));
    } catch (const SqlError &e) {
        prompts().error(e.message());
    }
}

// ---------------------------------------------------------------------------
// Entry form

void DocumentEntryWindow::applyEntryMode()
{
    const bool lines = m_showItem->isChecked();
    m_frame->setVisible(lines);
    m_amountLabel->setVisible(!lines);
    m_amount->setVisible(!lines);
    setFixedHeight(outerSizeFor(this, QSize(0, twipsToPx(lines ? 8800 : 4600))).height());
    // Grown to the goods lines, the window moves up as far as it must to stay whole.
    keepWholeOnScreen(this);
}

void DocumentEntryWindow::onShowItemClicked()
{
    // The box's state becomes the account set's default entry form.
    showingErrors([this] { storeShowItem(dataDb(), m_showItem->isChecked()); });
    applyEntryMode();
}

void DocumentEntryWindow::checkAmountBox()
{
    if (!exactMoney(m_amount->text())) {
        prompts().message(PromptService::kInfoTitle, QStringLiteral("系统不允许输入非金额内容，请重新输入正确的金额！"),
                          PromptIcon::Warning, PromptButtons::Ok);
        m_amount->setFocus();
    }
}

bool DocumentEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lines->view() && event->type() == QEvent::KeyPress && m_mode != Mode::Browse) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int row = m_lines->GetCurrentRow();
        if (row >= 1) {
            if (m_lines->GetCurrentCol() == ColName && opensPicker(ke)) {
                pickGoodsForActiveRow();
                return true;
            }
            computeLineAmount(row);
            recalcTotals();
            // Enter, on a cell or (passed on by the cell's editor, which commits it) in one,
            // moves on.
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                moveOnFrom(row, m_lines->GetCurrentCol());
                return true;
            }
        }
    } else if (watched == m_amount && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (m_amount->isVisible()
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
                || reason == Qt::ShortcutFocusReason))
            checkAmountBox();
    } else if (watched == m_corpNameLabel && event->type() == QEvent::MouseButtonPress) {
        prompts().info(QStringLiteral("您正在办理业务的往来单位是：") + m_corpNameLabel->text()
                       + QStringLiteral("！如需办理其它单位的业务请退出此界面然后在办理业务界面的单位名称处进行选择！"));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Line grid

void DocumentEntryWindow::setUpSpread(bool totalsLabelInHeader)
{
    const double *widths = m_kind == DocKind::Receivable ? kWidthsYs : kWidthsYf;
    m_lines->SetCellType(ColQuantity, CellType::Text);
    m_lines->SetCellType(ColPrice, CellType::Text);
    m_lines->SetCellType(ColAmount, CellType::Money);
    m_lines->SetCellType(ColName, CellType::Text);
    m_totals->SetCellType(ColAmount, CellType::Money);
    m_totals->SetCellType(ColQuantity, CellType::Text);
    for (int c : {ColType, ColAdd, ColUnit})
        m_lines->SetColumnLocked(c, true);
    m_lines->SetLockEnforced(true);
    m_totals->SetColumnCount(m_lines->GetColumnCount());
    m_totals->SetRowCount(1);
    for (int c = 1; c <= m_lines->GetColumnCount(); ++c) {
        m_lines->SetColumnWidth(c, unitsToPx(widths[c - 1]));
        m_totals->SetColumnWidth(c, m_lines->view()->columnWidth(c - 1));
    }
    // Both row headers have one width, so the columns line up.
    m_lines->view()->verticalHeader()->setFixedWidth(kRowHeaderWidth);
    m_totals->view()->verticalHeader()->setFixedWidth(kRowHeaderWidth);
    if (totalsLabelInHeader)
        m_totals->SetRowHeaderText(1, QStringLiteral("合计"));
    else
        m_totals->SetText(ColName, 1, QStringLiteral("合计"));
    widenNumberColumns();
}

void DocumentEntryWindow::loadStoredLines(const QString &number)
{
    try {
        const QVector<LineTexts> lines = loadDocumentLines(dataDb(), number, m_kind);
        for (int i = 0; i < lines.size(); ++i) {
            const LineTexts &l = lines[i];
            m_lines->SetBlockText(1, i + 1,
                                  QStringList{l.goodsCode, l.goodsName, l.goodsType, l.goodsAdd, l.goodsUnit,
                                              l.quantity, l.price, l.amount, l.remark}
                                      .join(u'\t'));
        }
        if (m_lines->GetRowCount() < kLineRows)
            m_lines->SetRowCount(kLineRows);
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    setUpSpread(false);
    recalcTotals();
}

void DocumentEntryWindow::recalcTotals()
{
    const int last = qMin(kLineRows, m_lines->GetRowCount());
    Decimal quantity;
    for (int r = 1; r <= last; ++r) {
        const QString t = m_lines->GetText(ColQuantity, r);
        if (t.isEmpty())
            break;
        quantity = addDecimal(quantity, Decimal::leading(t));
    }
    Money amount;
    for (int r = 1; r <= last; ++r) {
        const QString t = m_lines->GetText(ColAmount, r);
        if (t.isEmpty())
            break;
        amount += Money::leading(t);
    }
    m_totalQuantity = quantity;
    m_totalAmount = amount;
    m_totals->SetText(ColQuantity, 1, quantity.plain());
    m_totals->SetText(ColAmount, 1, amount.format());
    widenNumberColumns();
}

void DocumentEntryWindow::widenNumberColumns()
{
    // A column of the lines and its totals cell share one width: the wider of the two
    // needs (a total may be wider than every line).
    for (int c : {ColQuantity, ColPrice, ColAmount}) {
        m_lines->WidenNumberColumn(c); // the totals row follows (sectionResized)
        m_totals->WidenNumberColumn(c);
        if (m_totals->view()->columnWidth(c - 1) > m_lines->view()->columnWidth(c - 1))
            m_lines->SetColumnWidth(c, m_totals->view()->columnWidth(c - 1));
    }
}

void DocumentEntryWindow::moveOnFrom(int row, int col)
{
    // quantity -> unit price -> the next row's goods name (where Enter opens the picker);
    // the locked goods columns lead to the quantity.
    if (col == ColQuantity)
        m_lines->FocusCell(ColPrice, row);
    else if (col >= ColType && col <= ColUnit)
        m_lines->FocusCell(ColQuantity, row);
    else if (row < m_lines->GetRowCount())
        m_lines->FocusCell(ColName, row + 1);
}

void DocumentEntryWindow::computeLineAmount(int row)
{
    const QString qty = m_lines->GetText(ColQuantity, row);
    const QString price = m_lines->GetText(ColPrice, row);
    // Only a row that holds goods, a quantity or a price gets an amount (0.00 when the
    // quantity or the price is missing): a key in a row never filled (an arrow, Escape,
    // Shift alone) leaves it empty, so it never stands in the way of the save.
    if (m_lines->GetText(ColCode, row).trimmed().isEmpty() && m_lines->GetText(ColName, row).trimmed().isEmpty()
        && qty.trimmed().isEmpty() && price.trimmed().isEmpty())
        return;
    const std::optional<Money> amount = lineAmount(qty, price);
    if (!amount) {
        prompts().error(QStringLiteral("第%1行数量与单价的乘积超出范围，请检查后重新输入！").arg(row));
        return;
    }
    m_lines->SetText(ColAmount, row, amount->format());
}

void DocumentEntryWindow::pickGoodsForActiveRow()
{
    const int row = m_lines->GetCurrentRow();
    if (row < 1 || !m_pickGoods || m_mode == Mode::Browse)
        return;
    const std::optional<GoodsPick> pick = m_pickGoods(this);
    if (!pick)
        return;
    m_lines->SetText(ColCode, row, pick->code);
    m_lines->SetText(ColName, row, pick->name);
    m_lines->SetText(ColType, row, pick->type);
    m_lines->SetText(ColAdd, row, pick->address);
    m_lines->SetText(ColUnit, row, pick->unit);
    computeLineAmount(row);
    recalcTotals();
}

void DocumentEntryWindow::deleteActiveLine()
{
    const int row = m_lines->GetCurrentRow();
    if (row < 1 || m_mode == Mode::Browse)
        return;
    if (prompts().message(PromptService::kInfoTitle, QStringLiteral("您确定要删除第%1行的记录吗？").arg(row),
                          PromptIcon::Information, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    m_lines->CommitEditing();
    m_lines->RemoveRows(row, 1);
    if (m_lines->GetRowCount() < kLineRows)
        m_lines->SetRowCount(kLineRows);
    recalcTotals();
    setUpSpread(true);
}

void DocumentEntryWindow::settleEditing()
{
    m_lines->CommitEditing();
    recalcTotals();
}

// ---------------------------------------------------------------------------
// Toolbar

void DocumentEntryWindow::newDocument()
{
    proposeNumber();
    m_actSave->setEnabled(true);
    m_lines->CommitEditing();
    m_lines->ClearBlock(1, 1, m_lines->GetColumnCount(), m_lines->GetRowCount());
    m_totals->ClearBlock(1, 1, m_totals->GetColumnCount(), m_totals->GetRowCount());
}

void DocumentEntryWindow::save()
{
    if (!m_actSave->isEnabled())
        return;
    settleEditing();
    if (!finishDateTyping(this))
        return;
    if (employeeName().isEmpty()) {
        prompts().info(QStringLiteral("请选择经办人后再进行保存！"));
        return;
    }
    if (m_showItem->isChecked() && m_lines->GetDataRowCount() == 0) {
        prompts().info(QStringLiteral("请录入单据信息后再进行保存！"));
        return;
    }
    const bool isNew = m_code->isEnabled();
    const SaveResult r = saveDocument(dataDb(), draft());
    switch (r.status) {
    case SaveStatus::Saved:
        if (isNew) {
            m_actSave->setEnabled(false);
            prompts().info(QStringLiteral("保存成功，请点击新增%1增加新的单据！").arg(kindInfo(m_kind).shortWord));
        } else {
            prompts().info(QStringLiteral("修改成功！"));
            accept();
        }
        return;
    case SaveStatus::PartnerMissing:
        prompts().info(QStringLiteral("往来单位%1已不存在，单据没有保存！").arg(corpName()));
        return;
    case SaveStatus::DuplicateNumber:
        prompts().info(r.message);
        return;
    case SaveStatus::HiddenInNumber:
        prompts().info(r.message);
        m_code->setFocus();
        return;
    case SaveStatus::BadAmount:
        prompts().message(PromptService::kInfoTitle, r.message, PromptIcon::Warning, PromptButtons::Ok);
        m_amount->setFocus();
        return;
    case SaveStatus::Failed:
        prompts().error(r.message);
        return;
    default:
        prompts().info(r.message);
        return;
    }
}

void DocumentEntryWindow::print()
{
    if (employeeName().isEmpty()) {
        prompts().info(QStringLiteral("请选择经办人后再进行打印！"));
        return;
    }
    settleEditing();
    if (!finishDateTyping(this))
        return;
    if (!m_showItem->isChecked())
        return;
    if (m_lines->GetDataRowCount() > 0)
        printDocument();
    else
        prompts().info(QStringLiteral("没有需要打印的数据，请录入数据信息后再打印！"));
}

void DocumentEntryWindow::printDocument()
{
    DocumentVoucher v;
    v.kind = m_kind == DocKind::Payable ? VoucherKind::Payable : VoucherKind::Receivable;
    v.number = m_code->text();
    v.date = m_beginDate->date();
    v.corpName = corpName();
    v.handlerName = employeeName();
    v.lines = documentVoucherLines(*m_lines);
    v.totalAmount = m_totalAmount;
    v.totalQuantity = m_totalQuantity;
    printDocumentVoucher(this, v);
}

void DocumentEntryWindow::showGuide()
{
    const bool ys = m_kind == DocKind::Receivable;
    const QString sp = QStringLiteral("　　");
    QStringList items;
    if (ys) {
        items << sp + QStringLiteral("第一、应收款（出货）提供两种录入形式，一是不录入产品明细直接录入出货金额，另一种是录入产品明细，此两种形式通过显示录入产品明细界面控制转换；")
              << sp + QStringLiteral("第二、系统默认收款期限是在开票日期的基础上后延30天时间，开票时请根据实际收款期限进行选择调整收款期限的日期；")
              << sp + QStringLiteral("第三、保存后点击新增应收，单号会在原单号的基础上自动加1；");
    } else {
        items << sp + QStringLiteral("第一、应付款（进货）提供两种录入形式，一是不录入产品明细直接录入进货金额，另一种是录入产品明细，此两种形式通过显示录入产品明细界面控制转换；")
              << sp + QStringLiteral("第二、系统默认付款期限是在开票日期的基础上后延30天时间，开票时请根据实际付款期限进行选择调整付款期限的日期；")
              << sp + QStringLiteral("第三、保存后点击新增应付，单号会在原单号的基础上自动加1；");
    }
    items << sp + QStringLiteral("第四、录入产品明细时在商品名称栏回车自动进入商品资料库进行选择商品，然后在数量和单价处录入数据后回车，系统自动计算出金额！");
    prompts().message(QStringLiteral("操作指南，建议仔细阅读！"), items.join(kLineBreak),
                      PromptIcon::Information, PromptButtons::Ok);
}

bool openDocumentBrowse(QWidget *owner, const QString &number)
{
    std::optional<StoredDocument> doc;
    try {
        doc = loadDocument(dataDb(), number);
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return false;
    }
    DocKind kind;
    if (!doc || !kindOfType(doc->type, &kind))
        return false;
    DocumentEntryWindow::Params p;
    p.kind = kind;
    p.mode = DocumentEntryWindow::Mode::Browse;
    p.number = doc->number;
    DocumentEntryWindow::run(p, owner);
    return true;
}

void DocumentEntryWindow::run(const Params &params, QWidget *owner)
{
    if (params.kind == DocKind::Receivable) {
        FrmYsDetail w(params, owner);
        w.exec();
    } else {
        FrmYfDetail w(params, owner);
        w.exec();
    }
}
