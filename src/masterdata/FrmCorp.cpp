// The partner list window and partner picker.
#include "masterdata/FrmCorp.h"

#include "chrome/Caption.h"
#include "core/AppState.h"
#include "import/Import.h"
#include "masterdata/FrmCorpInput.h"
#include "printing/GridPrint.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {
const QString kNoMatch = QStringLiteral("没有找到符合过滤条件的往来单位！");
} // namespace

FrmCorp::FrmCorp(Mode mode, QWidget *owner) : ListWindow(owner, mode)
{
    SetupFormCaption(this);
    setObjectName(QStringLiteral("FrmCorp"));
    setWindowTitle(mode == Mode::Maintain ? QStringLiteral("往来单位资料") : QStringLiteral("选择往来单位"));
    setTwipsSize(13215, 10065);
    setFrameCaption(QStringLiteral("往来单位信息列表"));
    const QStringList h = corp::listHeadings();
    setColumns({{h[0], 9},
                {h[1], 19.75},
                {h[2], 13.5},
                {h[3], 12.75},
                {h[4], 14.08},
                {h[5], 17.12, CellType::Money},
                {h[6], 10.08, CellType::Money},
                {h[7], 7},
                {h[8], 9.33},
                {h[9], 9.83},
                {h[10]},
                {h[11]},
                {h[12]}});
    setToolbar(masterDataToolbar(QStringLiteral("单位"), QStringLiteral("选定单位"), QStringLiteral("退出当前窗口")));
    enablePicking(PickKeys::Enter);
    // Adding, changing, deleting and importing are "基本资料" work, also in the picker.
    requireRightToMaintain(5);
    setRowChangeAfterDelete(false);
    setExportEmptyMessage(QStringLiteral("没有可导出的往来单位信息！"));
    setPrintAction([this] { printGrid(this, grid(), 5); });
    setImportAction([this] { runImport(this, ImportKind::Corp); });
    setGuideLines(
        {QStringLiteral("　　第一、使用系统时如保存有往来单位的电子表格，为提高效率可将已有的往来单位信息按数据导入的要求导入！"),
         QStringLiteral("　　第二、在添加往来单位时可对每个往来单位设置最高信用额度金额，在办理业务时如超过设定金额，系统自动"
                        "提示报警，方便您更安全的控制资金！系统默认信用额度为空，如不设置信用额度则业理业务时不会出现报警提示！"),
         QStringLiteral("　　第三、在添加往来单位时可对每个往来单位设置期初金额，负数代表应付金额，正数代表应收金额。"),
         QStringLiteral("　　第四、对业务人员负责跟踪的单位可在添加单位时选定经办人，办理业务时调出单位后系统自动调出经办人，"
                        "加快开票速度！")});

    // The filter: a column to search and the text, applied at every change of the text.
    QHBoxLayout *bar = filterBar();
    m_conditions = new QComboBox(this);
    m_conditions->setObjectName(QStringLiteral("CmbConditions"));
    m_conditions->addItems({QStringLiteral("按单位编号过滤"), QStringLiteral("按单位名称过滤")});
    m_conditionText = new QLineEdit(this);
    m_conditionText->setObjectName(QStringLiteral("TxtConditions"));
    bar->addWidget(m_conditions);
    bar->addWidget(m_conditionText, 1);
    bar->addStretch(1);
    connect(m_conditionText, &QLineEdit::textChanged, this, &FrmCorp::runFilter);
    // As picker, Enter in the filter box picks the row shown chosen.
    connect(m_conditionText, &QLineEdit::returnPressed, this, [this] {
        if (this->mode() == Mode::Pick)
            pickActiveRow();
    });
    // A column the user chooses stays the filter's column.
    connect(m_conditions, &QComboBox::activated, this, [this] { m_columnFollowsText = false; });

    // The list opened by typing says inside it that nothing matches.
    QWidget *viewport = grid()->view()->viewport();
    m_noMatch = new QLabel(kNoMatch, viewport);
    m_noMatch->setObjectName(QStringLiteral("LblNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noMatch->hide();
    // What the grid has shown, and its size for the words.
    viewport->installEventFilter(this);

    loadList();
    m_conditions->setCurrentIndex(0);
}

QStringList FrmCorp::rowCells(const corp::CorpData &c)
{
    auto amount = [](Money m) { return m.isZero() ? QString() : m.format(); };
    return {c.code,    c.name,  c.bank,    c.account, c.tax,      amount(c.opening), amount(c.creditLimit),
            c.contactor, c.phone, c.address, c.mailcode, c.remark, c.employeeName};
}

QVector<QStringList> FrmCorp::listRows()
{
    QVector<QStringList> rows;
    for (const corp::CorpData &c : corp::listCorps(dataDb()))
        rows << rowCells(c);
    return rows;
}

QString FrmCorp::filterText() const { return m_conditionText->text().trimmed(); }

void FrmCorp::listReloaded()
{
    // The whole list, under the filter text as it stands.
    m_noMatch->hide();
    m_rowsSeen = false;
}

void FrmCorp::runFilter()
{
    // The chosen entry of the combo box is the column searched; choosing alone does not filter.
    const QString text = filterText();
    const auto query = [&] {
        corp::FilterColumn column =
            m_conditions->currentIndex() == 1 ? corp::FilterColumn::Name : corp::FilterColumn::Code;
        QVector<corp::CorpData> found;
        if (m_columnFollowsText && !text.isEmpty()) {
            // Typed on from a partner box, a code or a name: the codes first.
            found = corp::listCorps(dataDb(), corp::FilterColumn::Code, text);
            column = found.isEmpty() ? corp::FilterColumn::Name : corp::FilterColumn::Code;
            m_conditions->setCurrentIndex(column == corp::FilterColumn::Name ? 1 : 0);
        }
        if (found.isEmpty())
            found = corp::listCorps(dataDb(), column, text);
        QVector<QStringList> rows;
        for (const corp::CorpData &c : found)
            rows << rowCells(c);
        return rows;
    };
    // The list opened by typing shows no rows for a text that matches nothing; its own
    // filter shows the whole list again and says so.
    const FilterResult result = m_openedByTyping ? filterRows(query, true) : applyFilter(query, kNoMatch);
    if (result == FilterResult::Failed || (result == FilterResult::NoMatch && !m_openedByTyping))
        return;
    m_rowsSeen = false;
    m_noMatch->setVisible(result == FilterResult::NoMatch);
    // The partner whose code is the text is the row chosen.
    for (int r = 1; r <= grid()->GetDataRowCount(); ++r) {
        if (grid()->GetText(1, r).compare(text, Qt::CaseInsensitive) == 0) {
            quietly([&] { grid()->FocusCell(qMax(1, grid()->GetCurrentCol()), r); });
            break;
        }
    }
}

void FrmCorp::takeTyping(PickTyping *typing)
{
    m_typing = typing;
    // The filter box takes the keys: those typed so far once the window is up, and a key
    // that reaches it sooner waits behind them.
    typing->holdFor(m_conditionText);
    if (typing->hasKeys())
        m_conditionText->setFocus(Qt::OtherFocusReason);
}

void FrmCorp::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    if (!m_typing)
        return;
    // Once the window is up (its own focus set), the typing goes on in the filter box.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_typing || !isVisible())
                return;
            if (m_typing->hasKeys()) {
                m_openedByTyping = true;
                m_columnFollowsText = true;
                m_conditionText->setFocus(Qt::OtherFocusReason);
            }
            PickTyping *typing = m_typing;
            m_typing = nullptr; // once
            typing->forwardTo(m_conditionText);
        },
        Qt::QueuedConnection);
}

bool FrmCorp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid()->view()->viewport()) {
        if (event->type() == QEvent::Paint)
            m_rowsSeen = true;
        else if (event->type() == QEvent::Resize)
            m_noMatch->setGeometry(grid()->view()->viewport()->rect());
    }
    return ListWindow::eventFilter(watched, event);
}

void FrmCorp::pickRow(int row)
{
    // The list says that nothing matches the text: nothing to pick.
    if (!m_noMatch->isHidden())
        return;
    // From the rows on screen (a row without data says "请选择数据！").
    if (m_rowsSeen || row < 1 || row > grid()->GetDataRowCount()) {
        ListWindow::pickRow(row);
        return;
    }
    // Typed ahead of the rows: only the partner whose code is the text.
    const QString text = filterText();
    std::optional<corp::CorpData> exact;
    if (text.isEmpty() || !showingErrors([&] { exact = corp::loadCorp(dataDb(), text); }))
        return;
    if (exact)
        pickCells(rowCells(*exact));
}

void FrmCorp::openEntry(bool addMode, const QStringList &values)
{
    FrmCorpInput entry(this);
    if (addMode)
        entry.startAdd();
    else
        entry.startEdit(values);
    connect(&entry, &FrmCorpInput::corpSaved, this, &FrmCorp::writeSavedRow);
    entry.exec();
}

QString FrmCorp::deleteQuestion(const QString &, const QString &name) const
{
    return QStringLiteral("是否要永久删除单位名称为：") + name + QStringLiteral("的往来单位记录!");
}

std::optional<QString> FrmCorp::deleteRefusal(const QString &code, const QString &name)
{
    switch (corp::checkDelete(dataDb(), code)) {
    case corp::DeleteStatus::HasBusiness:
        return QStringLiteral("单位名称为：") + name + QStringLiteral("的单位已发生业务,不能删除！");
    case corp::DeleteStatus::OpeningSettled:
        return QStringLiteral("单位名称为：") + name + QStringLiteral("的单位的期初金额已经结过帐,不能删除！");
    case corp::DeleteStatus::Deleted:
    case corp::DeleteStatus::NotFound:
        break;
    }
    return std::nullopt;
}

void FrmCorp::deleteRecord(const QString &code)
{
    // The delete checks its guards again inside its own transaction.
    const corp::DeleteStatus status = corp::deleteCorp(dataDb(), code);
    if (status == corp::DeleteStatus::HasBusiness || status == corp::DeleteStatus::OpeningSettled)
        throw SqlError(QStringLiteral("此往来单位已发生业务，不能删除！"));
}

std::optional<CorpPick> FrmCorp::picked() const
{
    if (!pickedRow())
        return std::nullopt;
    return CorpPick{pickedRow()->value(0), pickedRow()->value(1)};
}

void openCorpList(QWidget *owner)
{
    FrmCorp list(FrmCorp::Mode::Maintain, owner);
    list.exec();
}

CorpPicker ignoringTyping(std::function<std::optional<CorpPick>(QWidget *)> picker)
{
    return [picker = std::move(picker)](QWidget *owner, PickTyping *) { return picker(owner); };
}

std::optional<CorpPick> pickCorp(QWidget *owner, PickTyping *typing)
{
    FrmCorp list(FrmCorp::Mode::Pick, owner);
    if (typing) {
        // The keys typed while the list was read reach the partner box before the list
        // stands in front of it.
        typing->takeKeysOnTheirWay();
        list.takeTyping(typing);
    }
    list.exec();
    return list.picked();
}
