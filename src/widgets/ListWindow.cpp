#include "widgets/ListWindow.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int kMinimumRows = 50;
constexpr double kDefaultWidthChars = 9;

ToolIcon iconFor(ListWindow::Action a)
{
    using A = ListWindow::Action;
    switch (a) {
    case A::Pick: return ToolIcon::Pick;
    case A::Add: return ToolIcon::New;
    case A::Modify: return ToolIcon::Modify;
    case A::Delete: return ToolIcon::Delete;
    case A::Print: return ToolIcon::Print;
    case A::Export: return ToolIcon::Export;
    case A::Import: return ToolIcon::Import;
    case A::Guide: return ToolIcon::Guide;
    case A::Exit: return ToolIcon::Exit;
    case A::Separator: break;
    }
    return ToolIcon::None;
}
} // namespace

ListWindow::ListWindow(QWidget *owner, Mode mode) : QDialog(owner), m_mode(mode)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 4);
    lay->setSpacing(4);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    setUpToolBar(m_toolbar);
    lay->addWidget(m_toolbar);

    m_filterWidget = new QWidget(this);
    m_filterLayout = new QHBoxLayout(m_filterWidget);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    m_filterWidget->hide();
    lay->addWidget(m_filterWidget);

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame2"));
    m_frame->setFont(theme::songFont(font(), 9, true));
    QPalette fp = m_frame->palette();
    fp.setColor(QPalette::Window, theme::kGrey);
    m_frame->setPalette(fp);
    auto *frameLay = new QVBoxLayout(m_frame);
    frameLay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_frame, 1);

    m_grid = new SheetGrid(m_frame);
    m_grid->setObjectName(QStringLiteral("FpSpreadMain"));
    QFont gf = font();
    gf.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Noto Sans CJK SC")});
    gf.setPointSize(9);
    gf.setBold(false);
    m_grid->setFont(gf);
    m_grid->SetMinimumRows(kMinimumRows);
    m_grid->SetRowCount(kMinimumRows);
    m_grid->SetSurroundColor(theme::kGrey);
    m_grid->SetShadeColor(theme::kGrey);
    m_grid->SetLocked(true);
    m_grid->SetLockEnforced(true);
    frameLay->addWidget(m_grid);

    connect(m_grid, &SheetGrid::rowChanged, this, &ListWindow::onRowChangedSignal);
    connect(m_grid, &SheetGrid::cellDoubleClicked, this, [this](int col, int row) { onGridDoubleClicked(col, row); });
    connect(m_grid, &SheetGrid::keyPressed, this, &ListWindow::onGridKey);
    setWindowKeys(this);
}

QVector<ListWindow::ToolItem> ListWindow::masterDataToolbar(const QString &noun, const QString &pickCaption,
                                                           const QString &exitTip)
{
    QVector<ToolItem> items;
    if (!pickCaption.isEmpty())
        items.append({Action::Pick, pickCaption, {}});
    items.append({{Action::Add, QStringLiteral("增加") + noun, {}},
                  {Action::Modify, QStringLiteral("修改") + noun, {}},
                  {Action::Delete, QStringLiteral("删除") + noun, {}},
                  {Action::Print, QStringLiteral("打印") + noun, {}},
                  {Action::Separator, {}, {}},
                  {Action::Export, QStringLiteral("数据导出"), {}},
                  {Action::Import, QStringLiteral("数据导入"), {}},
                  {Action::Separator, {}, {}},
                  {Action::Guide, QStringLiteral("操作指南"), {}},
                  {Action::Separator, {}, {}},
                  {Action::Exit, QStringLiteral("退出"), exitTip}});
    return items;
}

void ListWindow::setTwipsSize(int widthTwips, int heightTwips)
{
    // The client area's size, and around it the window's frame (its contents
    // margins: the skinned frame, or none).
    const QMargins frame = contentsMargins();
    setFixedSize(twipsToPx(widthTwips) + frame.left() + frame.right(),
                 twipsToPx(heightTwips) + frame.top() + frame.bottom());
    centreOnScreen(this);
}

void ListWindow::setColumns(const QVector<Column> &columns)
{
    m_grid->SetColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        m_grid->SetHeaderText(i + 1, c.header);
        m_grid->SetCellType(i + 1, c.type);
        const double w = c.widthChars > 0 ? c.widthChars : kDefaultWidthChars;
        m_grid->SetColumnWidthChars(i + 1, w);
    }
}

void ListWindow::setToolbar(const QVector<ToolItem> &items)
{
    m_toolbar->clear();
    m_buttons.clear();
    int pos = 0;
    for (const ToolItem &item : items) {
        ++pos;
        QAction *a = nullptr;
        if (item.action == Action::Separator) {
            a = m_toolbar->addSeparator();
        } else {
            a = m_toolbar->addAction(toolIcon(style(), iconFor(item.action)), item.caption);
            if (!item.toolTip.isEmpty())
                a->setToolTip(item.toolTip);
            const Action act = item.action;
            connect(a, &QAction::triggered, this, [this, act] { runAction(act); });
        }
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(pos));
        m_buttons.append({item.action, a});
    }
    // The select button is there only for a pick.
    if (QAction *pick = buttonFor(Action::Pick))
        pick->setVisible(m_mode == Mode::Pick);
}

void ListWindow::setFrameCaption(const QString &caption) { m_frame->setTitle(caption); }

QHBoxLayout *ListWindow::filterBar()
{
    m_filterWidget->show();
    return m_filterLayout;
}

QAction *ListWindow::button(int position) const
{
    if (position < 1 || position > m_buttons.size())
        return nullptr;
    return m_buttons[position - 1].second;
}

QAction *ListWindow::buttonFor(Action action) const
{
    for (const auto &b : m_buttons)
        if (b.first == action)
            return b.second;
    return nullptr;
}

bool ListWindow::mayMaintain() const { return m_maintainRight == 0 || appState().hasRight(m_maintainRight); }

namespace {
// The actions that change the list's records.
bool maintains(ListWindow::Action action)
{
    using A = ListWindow::Action;
    return action == A::Add || action == A::Modify || action == A::Delete || action == A::Import;
}
} // namespace

void ListWindow::requireRightToMaintain(int right)
{
    m_maintainRight = right;
    for (const auto &[action, button] : m_buttons)
        if (maintains(action))
            button->setEnabled(mayMaintain());
}

void ListWindow::runAction(Action action)
{
    if (maintains(action) && !mayMaintain())
        return;
    switch (action) {
    case Action::Pick: pickActiveRow(); break;
    case Action::Add: addRecord(); break;
    case Action::Modify: modifyRecord(); break;
    case Action::Delete:
        deleteActiveRow();
        loadList();
        break;
    case Action::Print: printList(); break;
    case Action::Export: exportList(); break;
    case Action::Import: importList(); break;
    case Action::Guide: showGuide(); break;
    case Action::Exit: reject(); break;
    case Action::Separator: break;
    }
}

// ---------------------------------------------------------------------------
// Loading

bool ListWindow::loadList()
{
    QVector<QStringList> rows;
    if (!showingErrors([&] { rows = listRows(); }))
        return false;
    const bool first = !m_loadedOnce;
    m_loadedOnce = true;
    // The record current before stays current, or the one the entry window just saved;
    // a reload never makes another one current in its place (a deleted one's row number
    // stays).
    const int current = m_grid->GetCurrentRow();
    QString key = m_savedKey;
    if (key.isEmpty() && !first && current >= 1 && current <= m_grid->GetDataRowCount())
        key = m_grid->GetText(1, current);
    m_savedKey.clear();
    int row = first ? 1 : current;
    if (!key.isEmpty()) {
        for (int r = 0; r < rows.size(); ++r) {
            if (!rows[r].isEmpty() && rows[r].first().compare(key, Qt::CaseInsensitive) == 0) {
                row = r + 1;
                break;
            }
        }
    }
    replaceRows(std::move(rows), row);
    listReloaded();
    if (m_grid->GetDataRowCount() > 0)
        rowChangedHandling(m_grid->GetCurrentRow());
    return true;
}

void ListWindow::replaceRows(QVector<QStringList> rows, int row)
{
    quietly([&] {
        const int col = qMax(1, m_grid->GetCurrentCol());
        m_grid->SetRows(std::move(rows));
        if (row >= 1)
            m_grid->FocusCell(col, qMin(row, m_grid->GetRowCount()));
    });
    widenMoneyColumns();
}

void ListWindow::widenMoneyColumns()
{
    for (int c = 1; c <= m_grid->GetColumnCount(); ++c)
        if (m_grid->GetCellType(c) == CellType::Money)
            m_grid->WidenNumberColumn(c);
}

ListWindow::FilterResult ListWindow::filterRows(const std::function<QVector<QStringList>()> &query,
                                                bool emptyOnNoMatch)
{
    QVector<QStringList> rows;
    try {
        rows = query();
    } catch (const SqlError &e) {
        prompts().error(QStringLiteral("查询失败！") + kLineBreak + e.message());
        return FilterResult::Failed;
    }
    const bool none = rows.isEmpty();
    if (none && !emptyOnNoMatch)
        return FilterResult::NoMatch;
    if (rows.size() < m_grid->GetRowCount())
        rows.resize(m_grid->GetRowCount());
    replaceRows(std::move(rows), m_grid->GetCurrentRow());
    return none ? FilterResult::NoMatch : FilterResult::Rows;
}

ListWindow::FilterResult ListWindow::applyFilter(const std::function<QVector<QStringList>()> &query,
                                                 const QString &noMatchMessage)
{
    const FilterResult result = filterRows(query);
    if (result == FilterResult::NoMatch) {
        loadList();
        prompts().info(noMatchMessage);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Rows and the entry window

void ListWindow::onRowChangedSignal(int row)
{
    if (quiet())
        return;
    rowChangedHandling(row);
}

bool ListWindow::rowChangedHandling(int row)
{
    if (row <= 0 || row > m_grid->GetDataRowCount()) {
        if (!m_emptyRowMessage.isEmpty())
            prompts().info(m_emptyRowMessage);
        return false;
    }
    m_entryValues = m_grid->RowTexts(row);
    return true;
}

void ListWindow::addRecord()
{
    openEntry(true, QStringList());
    loadList();
}

void ListWindow::modifyRecord()
{
    if (!rowChangedHandling(m_grid->GetCurrentRow()))
        return;
    openEntry(false, m_entryValues);
    loadList();
}

void ListWindow::enablePicking(PickKeys keys) { m_pickKeys = keys; }

void ListWindow::onGridDoubleClicked(int, int row)
{
    if (!m_pickKeys) {
        if (mayMaintain())
            modifyRecord();
        return;
    }
    if (row <= 0 || row > m_grid->GetDataRowCount()) {
        prompts().info(QStringLiteral("请选择数据！"));
        return;
    }
    if (m_mode == Mode::Pick)
        pickRow(row);
    else if (mayMaintain())
        modifyRecord();
}

void ListWindow::pickRow(int row)
{
    if (row <= 0 || row > m_grid->GetDataRowCount()) {
        prompts().info(QStringLiteral("请选择数据！"));
        return;
    }
    pickCells(m_grid->RowTexts(row));
}

void ListWindow::pickCells(const QStringList &cells)
{
    m_picked = cells;
    accept();
}

void ListWindow::pickActiveRow() { pickRow(m_grid->GetCurrentRow()); }

void ListWindow::onGridKey(int key, const QString &)
{
    if (!m_pickKeys)
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (*m_pickKeys == PickKeys::EnterInPickMode) {
        // The maintained list has nobody to hand a pick to.
        if (enter && m_mode == Mode::Pick)
            pickActiveRow();
        return;
    }
    // Enter picks the active row, in either mode; the other keys pick nothing.
    if (enter)
        pickActiveRow();
}

void ListWindow::writeSavedRow(const QStringList &cells, bool added)
{
    quietly([&] {
        const int row = added ? m_grid->GetDataRowCount() + 1 : m_grid->GetCurrentRow();
        if (row <= 0)
            return;
        // Cell by cell: a saved value may itself hold a tab.
        for (int i = 0; i < cells.size(); ++i)
            m_grid->SetText(i + 1, row, cells[i]);
        m_grid->FocusCell(1, added ? 1 : row);
    });
    // The list read again after the entry window shows this record current.
    m_savedKey = cells.value(0);
    widenMoneyColumns();
}

// ---------------------------------------------------------------------------
// Delete

QString ListWindow::deleteQuestion(const QString &, const QString &name) const
{
    return QStringLiteral("是否要永久删除名称为：") + name + QStringLiteral("的记录!");
}

std::optional<QString> ListWindow::deleteRefusalBeforeQuestion(const QString &, const QString &)
{
    return std::nullopt;
}

std::optional<QString> ListWindow::deleteRefusal(const QString &, const QString &) { return std::nullopt; }

void ListWindow::deleteRecord(const QString &) {}

void ListWindow::deleteActiveRow()
{
    const int row = m_grid->GetCurrentRow();
    if (row <= 0 || row > m_grid->GetDataRowCount()) {
        prompts().info(QStringLiteral("请选择正确数据行再进行删除!"));
        return;
    }
    const QString code = m_grid->GetText(1, row);
    const QString name = m_grid->GetText(2, row);
    std::optional<QString> early;
    if (!showingErrors([&] { early = deleteRefusalBeforeQuestion(code, name); }))
        return;
    if (early) {
        prompts().info(*early);
        return;
    }
    if (!prompts().yesNo(QStringLiteral("询问"), deleteQuestion(code, name)))
        return;
    try {
        if (const auto refusal = deleteRefusal(code, name)) {
            prompts().info(*refusal);
            return;
        }
        deleteRecord(code);
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    quietly([&] {
        const int col = qMax(1, m_grid->GetCurrentCol());
        m_grid->RemoveRows(row, 1);
        if (m_grid->GetCurrentRow() <= 0 && m_grid->GetRowCount() > 0)
            m_grid->FocusCell(col, qMin(row, m_grid->GetRowCount()));
    });
    if (m_rowChangeAfterDelete)
        rowChangedHandling(m_grid->GetCurrentRow());
    prompts().info(QStringLiteral("删除记录成功!"));
}

// ---------------------------------------------------------------------------
// Print, export, import, guide

void ListWindow::printList()
{
    m_grid->CommitEditing();
    if (m_print)
        m_print();
}

void ListWindow::exportList()
{
    exportGridToSheetFile(m_grid, m_exportEmptyMessage);
}

void exportGridToSheetFile(SheetGrid *grid, const QString &emptyMessage, ExportNoun noun)
{
    // The grid stays read-only: the export never switches its lock off.
    if (grid->GetDataRowCount() == 0) {
        prompts().info(emptyMessage);
        return;
    }
    const auto chosen = prompts().saveFile(QStringLiteral("另存为"), QStringLiteral("电子表格(*.xls)|*.xls"));
    if (!chosen || chosen->isEmpty()) {
        prompts().error(QStringLiteral("保存失败！") + kLineBreak + QStringLiteral("已取消保存文件。"));
        return;
    }
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");
    QString error;
    bool ok = false;
    try {
        ok = grid->ExportToSheetFile(path, QStringLiteral("Sheet 1"), &error);
    } catch (const SqlError &e) {
        // The rows could not be read; nothing was written.
        prompts().error(QStringLiteral("保存失败！") + kLineBreak + e.message());
        return;
    }
    const bool report = noun == ExportNoun::Report;
    QString text = ok ? (report ? QStringLiteral("报表导出成功！") : QStringLiteral("数据导出成功！"))
                      : (report ? QStringLiteral("报表导出失败，请重试！") : QStringLiteral("数据导出失败，请重试！"));
    // What went wrong follows on a line of its own: the file and the cause.
    if (!ok && !error.isEmpty())
        text += kLineBreak + error;
    prompts().message(PromptService::kInfoTitle, text, PromptIcon::None, PromptButtons::Ok);
}

void ListWindow::importList()
{
    if (m_import)
        m_import();
    loadList();
}

void ListWindow::showGuide()
{
    prompts().message(QStringLiteral("操作指南，建议仔细阅读！"), m_guideLines.join(kLineBreak),
                      PromptIcon::Information, PromptButtons::Ok);
}
