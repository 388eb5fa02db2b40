/*
 * Shows either an editable text sheet or a read-only report in one table view, and exports either
 * to a workbook. SheetModel holds the sheet's texts, column types, locks and row colours;
 * ReportModel serves the report, and SetReport swaps model and delegate between the two. Whether
 * m_report is set decides which model getters such as GetText ask, while SetText and SetRows work
 * on SheetModel. Grid methods count rows and columns from 1, with row 0 as the header; the models
 * count from 0. In report mode, scrolling and resizing lead to updateReportSpans, which sets
 * merged cells and widens columns.
 */
#include "widgets/SheetGrid.h"
#include "core/Report.h"
#include "core/ReportSpans.h"
#include "db/Database.h"
#include "db/Money.h"
#include "spreadsheet/Xls.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/ReportModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// QTableView with the editing state and the editor commit made reachable.
class SheetView : public QTableView {
public:
    using QTableView::QTableView;
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    bool commitOpenEditor()
    {
        if (!editing())
            return false;
        // Editors opened by the view are direct children of its viewport. The visible one is
        // committed before it is closed, since closing alone would drop the typed text, and NoHint
        // keeps the view from moving to another cell.
        const auto editors = viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *w : editors) {
            if (w->isVisible()) {
                commitData(w);
                closeEditor(w, QAbstractItemDelegate::NoHint);
            }
        }
        return true;
    }
};
// The cast is unchecked; it holds because the SheetGrid constructor creates its view as a
// SheetView.
SheetView *sheetView(QTableView *v) { return static_cast<SheetView *>(v); }

// The delegate of the text cells: Enter in a cell's editor commits the cell and closes
// the editor at once, through the view's own editor, and then goes on to the view as a
// key on the cell (the window decides where Enter leads). Qt's delegate would commit on
// a later turn of the event loop, after a window had already moved on.
class SheetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            auto *editor = qobject_cast<QWidget *>(object);
            // Enter on the number pad carries KeypadModifier, so that one is let through. With
            // Shift, Ctrl or Alt held the key goes to Qt's own handling below.
            if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & ~Qt::KeypadModifier)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return false;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};
// The row-number column: Qt sizes it by measuring the labels of the first and the last
// hundred rows through the style, for every new model. A report's rows are numbered
// 1..n, so the last row's label is the widest (the most digits): it is measured with
// the first one. Rows of text cells may carry labels of their own and are measured
// as Qt measures them.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

    QSize sizeHint() const override
    {
        if (!qobject_cast<const ReportModel *>(model()) || count() == 0 || isHidden())
            return QHeaderView::sizeHint();
        return sectionSizeFromContents(0).expandedTo(sectionSizeFromContents(count() - 1));
    }
};
} // namespace

QString moneyDisplay(const QString &text)
{
    // The cell keeps the plain amount (editing, export and copies use it); the screen
    // shows it with thousands separators. A text that is no amount shows as it is.
    const std::optional<Decimal> d = Decimal::parse(text);
    // Money is kept in cents, so an amount with more decimals, such as 12.345, is shown as typed
    // rather than changed on the screen.
    if (!d || d->scale > 2)
        return text;
    return d->toMoney().formatGrouped();
}

namespace {
// The width of a report's column: its width in digits, or what its widest numbers need.
int reportColumnPx(const QWidget *view, const ReportColumn &column)
{
    // The largest of three widths wins. The widest bold number is measured on its own, because
    // bold digits can take more room than a longer plain number.
    return qMax(charsToPx(view, column.widthChars), qMax(textCellPx(view, column.widestNumber),
                                                         textCellPx(view, column.widestBoldNumber, true)));
}
} // namespace

SheetModel::SheetModel(QObject *parent) : QAbstractTableModel(parent) {}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const CellType t = columnType(index.column());
    const QString &text = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // One star for each character. The plain text still goes out under EditRole below, which
        // is where an editor gets its contents.
        if (t == CellType::Password)
            return QString(text.size(), QChar(u'*'));
        if (t == CellType::Check)
            return QVariant();
        if (t == CellType::Money)
            return moneyDisplay(text);
        return text;
    case Qt::EditRole:
        return text;
    case Qt::CheckStateRole:
        // An empty cell gets no check state and so shows no box at all. "1" and "true" in any case
        // count as checked; another text, such as "0", shows an unchecked box.
        if (t == CellType::Check && !text.isEmpty())
            return (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                       ? Qt::Checked
                       : Qt::Unchecked;
        return QVariant();
    case Qt::BackgroundRole:
        // The colours are kept apart from the rows and their list can be shorter, so the row is
        // checked against it. An invalid colour means that none was set.
        if (index.row() < m_rowColors.size() && m_rowColors[index.row()].isValid())
            return m_rowColors[index.row()];
        return QVariant();
    case Qt::TextAlignmentRole:
        if (t == CellType::Money || t == CellType::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::EditRole) {
        // setCell emits the change signal itself, so neither branch here does.
        setCell(index.row(), index.column(), value.toString());
        return true;
    }
    if (role == Qt::CheckStateRole) {
        setCell(index.row(), index.column(),
                value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    return false;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical) {
        if (section < m_rowHeaders.size() && !m_rowHeaders[section].isEmpty())
            return m_rowHeaders[section];
        return section + 1;
    }
    return header(section);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A lock, on the whole sheet or on the column, takes effect only while locks are enforced.
    // With enforcement off, locked cells can be edited like the others.
    if (!((m_locked || columnLocked(index.column())) && m_lockEnforced)) {
        f |= Qt::ItemIsEditable;
        if (columnType(index.column()) == CellType::Check)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

// Gives the sheet exactly this size; negative counts become 0. Texts outside the new size are
// lost, and the reset makes the view forget its current cell.
void SheetModel::resize(int rows, int cols)
{
    beginResetModel();
    m_cols = qMax(0, cols);
    m_rows.resize(qMax(0, rows));
    // Rows are cut to the new width but not filled up to it: a row may be shorter than m_cols, and
    // cell() answers with an empty text for what is missing.
    for (QStringList &r : m_rows)
        while (r.size() > m_cols)
            r.removeLast();
    // Headers and types grow but are not cut. After going from 5 columns to 3 and back to 5, the
    // last two have their old header and type again, though their texts are gone.
    while (m_headers.size() < m_cols)
        m_headers << QString();
    while (m_types.size() < m_cols)
        m_types << CellType::Text;
    endResetModel();
}

const QString &SheetModel::cell(int r, int c) const
{
    // The test is against the row's own length, not m_cols, because rows can be short. Outside
    // positions share m_empty, so a caller gets a valid reference without checking first.
    if (r < 0 || r >= m_rows.size() || c < 0 || c >= m_rows[r].size())
        return m_empty;
    return m_rows[r][c];
}

// Writes one cell and enlarges the sheet when the position lies outside it. In a sheet of 3 rows
// and 2 columns, writing at r = 5, c = 1 inserts rows 3 to 5, while r = 5, c = 4 makes it 6 rows
// and 5 columns.
void SheetModel::setCell(int r, int c, const QString &text)
{
    if (r < 0 || c < 0)
        return;
    // Set when a column was added. The change then runs as one model reset, and the row and cell
    // signals below are held back, since a view must not get them in the middle of a reset.
    bool reshaped = false;
    if (c >= m_cols) {
        beginResetModel();
        m_cols = c + 1;
        while (m_headers.size() < m_cols)
            m_headers << QString();
        while (m_types.size() < m_cols)
            m_types << CellType::Text;
        reshaped = true;
    }
    if (r >= m_rows.size()) {
        if (!reshaped)
            beginInsertRows(QModelIndex(), int(m_rows.size()), r);
        m_rows.resize(r + 1);
        if (!reshaped)
            endInsertRows();
    }
    QStringList &row = m_rows[r];
    // Filled only as far as the written cell, which keeps untouched rows short.
    while (row.size() <= c)
        row << QString();
    row[c] = text;
    if (reshaped)
        endResetModel();
    else
        emit dataChanged(index(r, c), index(r, c));
}

void SheetModel::setHeader(int c, const QString &text)
{
    // A header or type for a column beyond the sheet adds the column, which resets the model.
    // Setting headers before filling in rows avoids losing the view's current cell.
    if (c >= m_cols)
        resize(int(m_rows.size()), c + 1);
    m_headers[c] = text;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void SheetModel::setColumnType(int c, CellType t)
{
    if (c >= m_cols)
        resize(int(m_rows.size()), c + 1);
    m_types[c] = t;
}

void SheetModel::setColumnLocked(int c, bool locked)
{
    if (c < 0)
        return;
    // Unlike a header, a lock does not add the column to the sheet, so it can be set before the
    // column exists.
    if (m_colLocked.size() <= c)
        m_colLocked.resize(c + 1);
    m_colLocked[c] = locked;
}

void SheetModel::setRowColor(int r, const QColor &color)
{
    if (r < 0)
        return;
    if (m_rowColors.size() <= r)
        m_rowColors.resize(r + 1);
    m_rowColors[r] = color;
    // A colour may be stored for a row that comes later, so the view is told only when the row is
    // there. Naming the role marks the change as one of background, not of text.
    if (r < m_rows.size() && m_cols > 0)
        emit dataChanged(index(r, 0), index(r, m_cols - 1), {Qt::BackgroundRole});
}

void SheetModel::setRowHeader(int r, const QString &text)
{
    if (r < 0)
        return;
    while (m_rowHeaders.size() <= r)
        m_rowHeaders << QString();
    m_rowHeaders[r] = text;
    emit headerDataChanged(Qt::Vertical, r, r);
}

// Replaces the texts and drops the row colours, which belonged to the old rows. Headers, types,
// locks and row labels stay.
void SheetModel::setRows(QVector<QStringList> rows, int minRows)
{
    beginResetModel();
    m_rowColors.clear();
    // The column count grows to the longest row but does not shrink: after a load with 6 columns,
    // rows of 4 texts still show 6.
    for (const QStringList &r : rows)
        m_cols = qMax(m_cols, int(r.size()));
    while (m_headers.size() < m_cols)
        m_headers << QString();
    while (m_types.size() < m_cols)
        m_types << CellType::Text;
    m_rows = std::move(rows);
    // Fills up with empty rows, so that a short or empty load still leaves minRows rows to type
    // in.
    if (m_rows.size() < minRows)
        m_rows.resize(minRows);
    endResetModel();
}

void SheetModel::removeRowsAt(int r, int count)
{
    if (r < 0 || r >= m_rows.size() || count <= 0)
        return;
    // Cut to the rows that exist: in a sheet of 10 rows, r = 8 and count = 5 remove rows 8 and 9.
    // Qt wants the range with both ends included, announced before the rows go.
    count = qMin(count, int(m_rows.size()) - r);
    beginRemoveRows(QModelIndex(), r, r + count - 1);
    m_rows.remove(r, count);
    // The colours move up with their rows. Their list may end inside the removed range, so its
    // part of the count is cut separately.
    if (r < m_rowColors.size())
        m_rowColors.remove(r, qMin(count, int(m_rowColors.size()) - r));
    endRemoveRows();
}

int SheetModel::lastDataRow() const
{
    // Searched from the end, so empty rows between filled ones count as data while the empty tail
    // does not. With no text anywhere the result is -1, which GetDataRowCount turns into 0.
    for (int r = int(m_rows.size()) - 1; r >= 0; --r)
        for (const QString &c : m_rows[r])
            if (!c.isEmpty())
                return r;
    return -1;
}

// ---------------------------------------------------------------------------

SheetGrid::SheetGrid(QWidget *parent) : QWidget(parent), m_view(new SheetView(this)), m_model(new SheetModel(this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    m_view->setVerticalHeader(new RowHeader(m_view));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SheetDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->verticalHeader()->setMinimumWidth(30);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->installEventFilter(this);
    setFocusProxy(m_view);
    applyPalette();

    // setModel gives the view a new selection model, so this must come after it; SetReport calls
    // it again for the same reason.
    connectSelectionModel();
    connect(m_view, &QTableView::clicked, this,
            [this](const QModelIndex &i) { emit cellClicked(i.column() + 1, i.row() + 1); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit cellClicked(section + 1, 0); });
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.column() + 1, i.row() + 1); });
    // Changes made by calls such as SetText come through here as well. The test for an open editor
    // keeps them from being reported as edits by the user.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &) {
        if (sheetView(m_view)->editing())
            emit cellEdited(tl.column() + 1, tl.row() + 1);
    });
    // No row has the number -1, so the next current cell is announced even when it has the same
    // row number as before the reset.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_lastRow = -1; });
}

SheetGrid::~SheetGrid() = default;

void SheetGrid::connectSelectionModel()
{
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                // Row 0 stands for no current cell. Moving within a row changes the current index
                // but not this number, so rowChanged stays silent.
                const int row = cur.isValid() ? cur.row() + 1 : 0;
                if (row != m_lastRow) {
                    m_lastRow = row;
                    emit rowChanged(row);
                }
            });
}

bool SheetGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A taller viewport brings rows into sight whose merges and number widths have not been
    // handled yet.
    if (m_report && watched == m_view->viewport() && event->type() == QEvent::Resize)
        updateReportSpans();
    // The key is announced before the view acts on it and is not consumed, so the view still moves
    // or starts editing. A listener therefore sees the state before the key.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        emit keyPressed(ke->key(), ke->text());
    }
    return QWidget::eventFilter(watched, event);
}

int SheetGrid::GetRowCount() const { return m_report ? m_reportModel->rowCount() : m_model->rowCount(); }

void SheetGrid::SetRowCount(int rows) { m_model->resize(rows, m_model->columnCount()); }

int SheetGrid::GetColumnCount() const { return m_report ? m_reportModel->columnCount() : m_model->columnCount(); }

void SheetGrid::SetColumnCount(int cols) { m_model->resize(m_model->rowCount(), cols); }

int SheetGrid::GetDataRowCount() const { return m_report ? m_reportModel->rowCount() : m_model->lastDataRow() + 1; }

// A report cell comes as it is displayed, a sheet cell as it is stored, without the separators
// that moneyDisplay adds on the screen.
QString SheetGrid::GetText(int col, int row) const
{
    if (m_report)
        return m_reportModel->cellAt(row - 1, col - 1).displayText();
    return m_model->cell(row - 1, col - 1);
}

void SheetGrid::SetText(int col, int row, const QString &text)
{
    if (row == 0)
        SetHeaderText(col, text);
    else
        m_model->setCell(row - 1, col - 1, text);
}

void SheetGrid::SetHeaderText(int col, const QString &text) { m_model->setHeader(col - 1, text); }

QString SheetGrid::GetHeaderText(int col) const
{
    if (m_report)
        return m_reportModel->headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString();
    return m_model->header(col - 1);
}

void SheetGrid::SetBlockText(int col, int row, const QString &tabText)
{
    // Empty parts are kept: "a\t\tc" at column 2 writes a to column 2, clears column 3 and writes
    // c to column 4. An empty text is one empty part and clears a single cell.
    const QStringList parts = tabText.split(u'\t');
    for (int i = 0; i < parts.size(); ++i)
        SetText(col + i, row, parts[i]);
}

void SheetGrid::ClearBlock(int col1, int row1, int col2, int row2)
{
    // The block is cut to the sheet first, since setCell would otherwise enlarge it. Cells already
    // empty are skipped and cause no change signal.
    row2 = qMin(row2, GetRowCount());
    col2 = qMin(col2, GetColumnCount());
    for (int r = qMax(1, row1); r <= row2; ++r)
        for (int c = qMax(1, col1); c <= col2; ++c)
            if (!GetText(c, r).isEmpty())
                m_model->setCell(r - 1, c - 1, QString());
}

void SheetGrid::ClearAll()
{
    m_model->setRows({}, m_minRows);
}

void SheetGrid::RemoveRows(int row, int count) { m_model->removeRowsAt(row - 1, count); }

QStringList SheetGrid::RowTexts(int row) const
{
    QStringList out;
    for (int c = 1; c <= GetColumnCount(); ++c)
        out << GetText(c, row);
    return out;
}

void SheetGrid::SetRows(QVector<QStringList> rows)
{
    m_model->setRows(std::move(rows), m_minRows);
}

int SheetGrid::GetCurrentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int SheetGrid::GetCurrentCol() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void SheetGrid::FocusCell(int col, int row)
{
    // The view's own model is asked, so this works for sheet and report alike. A position outside
    // gives an invalid index and leaves the current cell where it is.
    const QModelIndex i = m_view->model()->index(row - 1, col - 1);
    if (i.isValid())
        m_view->setCurrentIndex(i);
}

bool SheetGrid::IsEditing() const { return sheetView(m_view)->editing(); }

bool SheetGrid::CommitEditing()
{
    return sheetView(m_view)->commitOpenEditor();
}

void SheetGrid::SetLocked(bool locked) { m_model->setLocked(locked); }

void SheetGrid::SetColumnLocked(int col, bool locked) { m_model->setColumnLocked(col - 1, locked); }

void SheetGrid::SetLockEnforced(bool on) { m_model->setLockEnforced(on); }

void SheetGrid::SetRowColor(int row, const QColor &c) { m_model->setRowColor(row - 1, c); }

QColor SheetGrid::GetRowColor(int row) const
{
    return m_model->data(m_model->index(row - 1, 0), Qt::BackgroundRole).value<QColor>();
}

void SheetGrid::SetRowHeaderText(int row, const QString &text) { m_model->setRowHeader(row - 1, text); }

bool SheetGrid::IsLockEnforced() const { return m_model->lockEnforced(); }

void SheetGrid::SetCellType(int col, CellType type) { m_model->setColumnType(col - 1, type); }

CellType SheetGrid::GetCellType(int col) const { return m_model->columnType(col - 1); }

void SheetGrid::SetColumnWidth(int col, int px) { m_view->setColumnWidth(col - 1, px); }

void SheetGrid::SetColumnWidthChars(int col, double chars) { SetColumnWidth(col, charsToPx(m_view, chars)); }

// Gives the widest text a column has to show. For a money column the measured form must follow the
// same rule as moneyDisplay, or separators added on the screen would not fit the width.
QString SheetModel::widestNumber(int c) const
{
    const bool money = columnType(c) == CellType::Money;
    WidestNumber widest;
    for (const QStringList &row : m_rows) {
        if (c >= row.size() || row[c].isEmpty())
            continue;
        // An amount as moneyDisplay shows it, any other text as it is.
        const std::optional<Decimal> d = money ? Decimal::parse(row[c]) : std::nullopt;
        if (d && d->scale <= 2)
            widest.add(d->toMoney());
        else
            widest.add(row[c]);
    }
    return widest.text();
}

void SheetGrid::WidenNumberColumn(int col)
{
    const int c = col - 1;
    // Measures the texts held now, so it has to be called after the rows are filled in. The column
    // is only ever widened here, which respects a larger width set before.
    const int width = textCellPx(m_view, m_model->widestNumber(c));
    if (m_view->columnWidth(c) < width)
        m_view->setColumnWidth(c, width);
}

void SheetGrid::SetColumnHidden(int col, bool hidden) { m_view->setColumnHidden(col - 1, hidden); }

bool SheetGrid::IsColumnHidden(int col) const { return m_view->isColumnHidden(col - 1); }

void SheetGrid::SetSelectionColor(const QColor &c)
{
    m_selection = c;
    applyPalette();
}

void SheetGrid::SetShadeColor(const QColor &c)
{
    QPalette p = m_view->palette();
    p.setColor(QPalette::Button, c);
    m_view->setPalette(p);
}

void SheetGrid::SetSurroundColor(const QColor &c)
{
    QPalette p = m_view->palette();
    p.setColor(QPalette::Window, c);
    m_view->setPalette(p);
}

void SheetGrid::SetScrollBars(bool horizontal, bool vertical)
{
    m_view->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void SheetGrid::SetRowHeadersVisible(bool on) { m_view->verticalHeader()->setVisible(on); }

void SheetGrid::SetRowSelection(bool on)
{
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// With key navigation off, the view leaves Tab to the window's focus order instead of moving
// between cells.
void SheetGrid::SetTabLeavesGrid(bool on) { m_view->setTabKeyNavigation(!on); }

void SheetGrid::Refresh() { m_view->viewport()->update(); }

// Starts from the view's present palette, so colours from SetShadeColor and SetSurroundColor
// survive. Lightness runs from 0 to 255 and lies midway between the strongest and weakest colour
// component: (201, 220, 255) gives about 228 and black text, (0, 0, 128) gives 64 and white.
void SheetGrid::applyPalette()
{
    QPalette p = m_view->palette();
    p.setColor(QPalette::Highlight, m_selection);
    // Dark text on a light selection colour, white on a dark one.
    p.setColor(QPalette::HighlightedText, m_selection.lightness() > 150 ? Qt::black : Qt::white);
    m_view->setPalette(p);
}

bool SheetGrid::ExportToSheetFile(const QString &path, const QString &sheetName, QString *error) const
{
    if (m_report)
        return exportReport(path, sheetName, error);
    xls::Sheet sheet;
    sheet.name = sheetName;
    sheet.headingRows = 1;
    QVector<int> cols;
    // Hidden columns are left out. The list maps sheet positions to grid columns: with column 2 of
    // 4 hidden it holds 1, 3 and 4, and headers and rows both follow it.
    for (int c = 1; c <= GetColumnCount(); ++c)
        if (!IsColumnHidden(c))
            cols << c;
    QVector<xls::Cell> head;
    for (int c : cols)
        head.append(xls::Cell{GetHeaderText(c), false, 0});
    sheet.rows.append(head);
    // Only rows up to the last one with text are written, so the empty rows kept for typing do not
    // reach the file.
    const int last = GetDataRowCount();
    for (int r = 1; r <= last; ++r) {
        QVector<xls::Cell> row;
        row.reserve(cols.size());
        for (int c : cols) {
            xls::Cell cell{GetText(c, r), false, 0};
            const CellType t = GetCellType(c);
            if ((t == CellType::Money || t == CellType::Number) && !cell.text.isEmpty()) {
                // The parse decides whether the cell goes in as a number. A text such as "n/a" in
                // a number column fails it and is written as text instead of being lost.
                if (auto d = Decimal::parse(cell.text)) {
                    cell.isNumber = true;
                    cell.number = cell.text.trimmed().toDouble();
                    cell.money = t == CellType::Money;
                }
            }
            row.append(cell);
        }
        sheet.rows.append(row);
    }
    return xls::writeWorkbook(path, sheet, error);
}

// ---------------------------------------------------------------------------
// Report mode

void SheetGrid::tellReadFailure(const QString &message)
{
    // Once per report, so that blank rows never pass for a shorter report.
    if (m_readFailureTold)
        return;
    // Set before the message is shown: while a dialog is open, repaints and the idle timer may go
    // on and meet the next failure, which must not open a second one.
    m_readFailureTold = true;
    prompts().error(QStringLiteral("报表中有数据读不出来，显示的内容不完整：\n") + message);
}

// Puts a report into the grid, or with null brings the sheet back. The sheet's texts stay in their
// own model meanwhile. Going from one report to another keeps model and delegate and resets only
// the contents; a change of mode swaps both.
void SheetGrid::SetReport(std::shared_ptr<const ReportSource> report)
{
    // These helpers are made once, at the first call, and kept. The filter on the viewport stays
    // installed too, which is why eventFilter also checks m_report.
    if (!m_reportModel) {
        m_reportModel = new ReportModel(this);
        // Rows that cannot be read while they are shown: the user is told once per report,
        // so that blank rows never pass for a shorter report.
        connect(m_reportModel, &ReportModel::readFailed, this, &SheetGrid::tellReadFailure);
        // While the program is idle, a report that reads its rows a block at a time
        // learns where each block starts, a slice at a time.
        m_prepareTimer = new QTimer(this);
        // An interval of 0 fires whenever the event loop has nothing else waiting. Each turn does
        // one slice, and the timer stops when prepareAhead returns false or no report is left.
        m_prepareTimer->setInterval(0);
        connect(m_prepareTimer, &QTimer::timeout, this, [this] {
            if (!m_report || !m_report->prepareAhead())
                m_prepareTimer->stop();
            if (m_report)
                if (const QString failure = m_report->takeReadError(); !failure.isEmpty())
                    tellReadFailure(failure);
        });
        m_merges = std::make_unique<ReportMergeIndex>();
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateReportSpans(); });
        m_view->viewport()->installEventFilter(this);
    }
    if (report && !m_reportHeader) {
        // A header that paints spanning headings; it takes over the plain header's settings.
        QHeaderView *old = m_view->horizontalHeader();
        // The view deletes its old header in setHorizontalHeader, so the settings are copied
        // before that call. The click connection made in the constructor goes with the old header
        // and is made anew below.
        m_reportHeader = new ReportHeaderView(m_view);
        m_reportHeader->setHidden(old->isHidden());
        m_reportHeader->setStretchLastSection(old->stretchLastSection());
        m_reportHeader->setDefaultSectionSize(old->defaultSectionSize());
        m_reportHeader->setMinimumSectionSize(old->minimumSectionSize());
        m_reportHeader->setDefaultAlignment(old->defaultAlignment());
        m_view->setHorizontalHeader(m_reportHeader);
        connect(m_reportHeader, &QHeaderView::sectionClicked, this, [this](int section) { emit cellClicked(section + 1, 0); });
    }

    // Taken before m_report is replaced, as it decides further down whether model and delegate
    // have to be swapped.
    const bool wasReport = m_report != nullptr;
    // Spans belong to row and column positions, not to a report, and would otherwise lie over the
    // cells of the next one.
    m_view->clearSpans();
    m_report = std::move(report);
    m_readFailureTold = false;
    if (m_report)
        m_prepareTimer->start();
    else
        m_prepareTimer->stop();
    // The index works through a bare pointer, and m_report is what keeps that report alive.
    // Whenever m_report changes, the index has to be pointed at the new one.
    m_merges->reset(m_report.get());
    // Both are noted before the swap, because the view neither deletes its old selection model nor
    // its old delegate when it gets a new one.
    QItemSelectionModel *oldSelection = m_view->selectionModel();
    QAbstractItemDelegate *oldDelegate = m_view->itemDelegate();
    if (m_report) {
        m_reportModel->setReport(m_report);
        if (!wasReport) {
            m_view->setModel(m_reportModel);
            m_view->setItemDelegate(new ReportDelegate(m_view));
            // Only a delegate owned by this view is removed. deleteLater leaves it alive until
            // control is back in the event loop, in case it is still in use further up the call
            // stack.
            if (oldDelegate && oldDelegate->parent() == m_view)
                oldDelegate->deleteLater();
        }
        const ReportLayout &layout = m_report->layout();
        for (int c = 0; c < layout.columnCount(); ++c) {
            m_view->setColumnHidden(c, layout.columns[c].hidden);
            m_view->setColumnWidth(c, reportColumnPx(m_view, layout.columns[c]));
        }
        // Comes after the model is in the view, since the header paints as many columns as its
        // model has.
        m_reportHeader->setHeadings(m_reportModel->headings(), m_reportModel->headingRows());
    } else {
        if (wasReport) {
            m_view->setModel(m_model);
            m_view->setItemDelegate(new SheetDelegate(m_view));
            if (oldDelegate && oldDelegate->parent() == m_view)
                oldDelegate->deleteLater();
            // Both modes share the header, so columns hidden by the report are shown again. A
            // caller who wants sheet columns hidden has to hide them after leaving the report.
            for (int c = 0; c < m_model->columnCount(); ++c)
                m_view->setColumnHidden(c, false);
        }
        // Lets go of the model's share of the old report, so that it can be freed.
        m_reportModel->setReport(nullptr);
        if (m_reportHeader)
            m_reportHeader->setHeadings({}, 0);
    }
    // True only after a change of model. The row connection ended with the old selection model, so
    // the new one is connected and the remembered row forgotten.
    if (m_view->selectionModel() != oldSelection) {
        delete oldSelection;
        m_lastRow = -1;
        connectSelectionModel();
    }
    updateReportSpans();
}

void SheetGrid::UpdateReport(std::shared_ptr<const ReportSource> report)
{
    // Spans already set in the view stay valid only if rows, columns and merging agree. Otherwise,
    // and when either report is missing, SetReport builds everything anew, which costs the user
    // the current cell.
    const bool sameShape = m_report && report && report->rowCount() == m_report->rowCount()
                           && report->layout().columnCount() == m_report->layout().columnCount()
                           && report->merging() == m_report->merging();
    if (!sameShape) {
        SetReport(std::move(report));
        return;
    }
    m_report = std::move(report);
    // Until replaceValues below, the report model still holds the old report, so the index does
    // not point at a freed one in between.
    m_merges->rebind(m_report.get());
    m_reportModel->replaceValues(m_report);
    // Columns the new values need wider (a longer amount) grow; none gets narrower.
    const ReportLayout &layout = m_report->layout();
    for (int c = 0; c < layout.columnCount(); ++c) {
        const int width = reportColumnPx(m_view, layout.columns[c]);
        if (m_view->columnWidth(c) < width)
            m_view->setColumnWidth(c, width);
    }
    updateReportSpans();
}

// Sets the merges of the rows in sight and then widens columns for their numbers. It has to run
// after each change of report, scroll position or viewport height, and does nothing without rows.
void SheetGrid::updateReportSpans()
{
    if (!m_report || m_reportModel->rowCount() == 0)
        return;
    // rowAt gives -1 when no row lies at the top edge, which is taken as row 0. With row 30 on
    // top, a viewport 400 high and rows of 20, last is 30 + 20 + 1 = 51, so a row cut off at the
    // bottom is included.
    const int first = qMax(0, m_view->rowAt(0));
    const int rowHeight = qMax(1, m_view->verticalHeader()->defaultSectionSize());
    const int last = first + m_view->viewport()->height() / rowHeight + 1;
    for (const ReportMerge &m : m_merges->newMerges(first, last))
        m_view->setSpan(m.row, m.col, m.rowSpan, m.colSpan);
    widenToNumbersOfRows(first, last);
}

void SheetGrid::widenToNumbersOfRows(int first, int last)
{
    // A report read while it is shown knows the numbers of its rows only once they are
    // read: the rows about to be shown are read first, and a column grows (never
    // shrinks) to the widest number among them.
    ReportLayout layout = m_report->layout();
    // Works on a copy of the layout: noteIn enters the widest numbers found there, and the
    // report's own layout stays as it was.
    ColumnNumbers numbers(layout);
    // The estimate of the rows in sight can run past the end of the report, so it is cut to the
    // last row before reading.
    last = qMin(last, m_report->rowCount() - 1);
    for (int r = qMax(0, first); r <= last; ++r)
        numbers.add(m_report->row(r));
    if (!numbers.noteIn(layout))
        return;
    for (int c = 0; c < layout.columnCount(); ++c) {
        const int width = reportColumnPx(m_view, layout.columns[c]);
        // A hidden column has width 0 and would look too narrow each time, so it is passed over.
        if (!m_view->isColumnHidden(c) && m_view->columnWidth(c) < width)
            m_view->setColumnWidth(c, width);
    }
}

// Writes the shown columns straight from the report, without going through the grid's texts. An
// exception from readRows is not caught here; it reaches the caller of ExportToSheetFile, and
// error is not filled in for it.
bool SheetGrid::exportReport(const QString &path, const QString &sheetName, QString *error) const
{
    const ReportLayout &layout = m_report->layout();
    QVector<int> cols;
    // Position i in the sheet holds report column cols[i]: with column 1 of 4 hidden, the list is
    // 0, 2, 3.
    for (int c = 0; c < layout.columnCount(); ++c)
        if (!m_view->isColumnHidden(c))
            cols << c;
    const int headingRows = m_reportModel->headingRows();
    const int width = int(cols.size());
    // Rows beyond a sheet's 65,536 go onto further sheets, each headed by the headings.
    xls::SheetWriter sheet(sheetName, headingRows);
    for (int r = 0; r < headingRows; ++r) {
        sheet.nextRow(width);
        QVector<QString> row(width);
        for (const HeadingCell &h : m_reportModel->headings()) {
            // A heading over several rows is written in its top row only; the positions below it
            // stay empty.
            if (h.row != r)
                continue;
            // the text goes into the first shown column of its span
            for (int i = 0; i < width; ++i) {
                // With column 1 hidden, a heading over columns 1 and 2 lands above column 2. If
                // its whole span is hidden, no position matches and the text is left out.
                if (cols[i] >= h.col && cols[i] < h.col + h.colSpan) {
                    row[i] = h.text;
                    break;
                }
            }
        }
        for (int i = 0; i < width; ++i)
            sheet.text(i, row[i]);
    }
    // The rows are written as they are read, in one pass; a row that cannot be read
    // throws (nothing is written then), where painting would show it empty. Amounts and
    // integers go in as numbers; a date column's text is made once per date.
    QVector<QDate> lastDate(width);
    QVector<QString> lastDateText(width);
    m_report->readRows(0, m_report->rowCount() - 1, [&](int, const ReportRow &source) {
        sheet.nextRow(width);
        for (int i = 0; i < width; ++i) {
            const int c = cols[i];
            // A row may have fewer cells than the layout has columns; the rest of its positions
            // get nothing written.
            if (c >= source.cells.size())
                continue;
            const ReportCell &cell = source.cells[c];
            switch (cell.kind) {
            case ReportCell::Kind::Money:
                // Cents become an amount: 123456 goes in as 1234.56.
                sheet.number(i, double(cell.money.cents()) / 100.0, true);
                break;
            case ReportCell::Kind::Integer:
                sheet.number(i, double(cell.integer));
                break;
            case ReportCell::Kind::Date:
                // The remembered date starts out invalid, so a first cell with an invalid date
                // would equal it. The test for an empty text makes sure the text is still asked
                // for.
                if (cell.date != lastDate[i] || lastDateText[i].isEmpty()) {
                    lastDate[i] = cell.date;
                    lastDateText[i] = cell.plainText();
                }
                sheet.text(i, lastDateText[i]);
                break;
            case ReportCell::Kind::Text:
                sheet.text(i, cell.text);
                break;
            default:
                sheet.text(i, cell.plainText());
                break;
            }
        }
    });
    // Reached only after the whole report was read, which is why a failed read leaves no partly
    // filled file behind.
    return sheet.write(path, error);
}
