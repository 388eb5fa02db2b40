// The account-set chooser.
#include "app/FrmCreatDB.h"
#include "app/FrmCreatDBInupt.h"
#include "app/services/AccountSetList.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Shows the registered account sets in a grid of names and paths and records which one the user
// picks, without opening it. Clicks, and Space or Enter by way of onGridKey, go through
// RowClicked, which alone sets m_chosenPath; onOk accepts once that path is not empty. Each way
// out writes m_outcome before the dialog closes, so the caller can read it after exec(). Grid and
// system database are kept in step by hand: a removal changes the database first, and a new set is
// added to the grid on the setCreated signal.
const QColor kGrey = theme::kGrey;
// The grid has at least this many rows, so there are usually blank ones below the sets; code that
// takes a row number checks it against listedCount().
constexpr int kListRows = 50;
// Nine sets show no vertical scroll bar, ten do.
constexpr int kRowsWithoutScrollBar = 9;
} // namespace

FrmCreatDB::FrmCreatDB(QWidget *parent) : QDialog(parent), m_grid(new SheetGrid(this))
{
    setObjectName(QStringLiteral("FrmCreatDB"));
    setWindowTitle(QStringLiteral("Qrx应收应付管理帐套管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);
    setCursor(Qt::ArrowCursor);

    m_grid->setObjectName(QStringLiteral("FpSpreadMain"));
    m_grid->SetColumnCount(2);
    m_grid->SetHeaderText(1, QStringLiteral("帐套名称"));
    m_grid->SetHeaderText(2, QStringLiteral("帐套所在位置"));
    m_grid->SetColumnWidthChars(1, 16.25);
    m_grid->SetColumnWidthChars(2, 54.75);
    m_grid->SetMinimumRows(kListRows);
    m_grid->SetRowSelection(true);
    m_grid->SetLocked(true);
    m_grid->SetLockEnforced(true);
    m_grid->SetTabLeavesGrid(true);

    auto *newSet = new QPushButton(QStringLiteral("新建帐套"), this);
    newSet->setObjectName(QStringLiteral("Command1"));
    auto *remove = new QPushButton(QStringLiteral("移除帐套"), this);
    remove->setObjectName(QStringLiteral("Command2"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Command4"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Command5"));
    // No default button and no cancel button.
    setWindowKeys(this);
    for (QPushButton *b : {newSet, remove, ok, cancel}) {
        b->setMinimumWidth(80);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, kGrey);
        b->setPalette(p);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newSet);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);

    connect(newSet, &QPushButton::clicked, this, &FrmCreatDB::onNewAccountSet);
    connect(remove, &QPushButton::clicked, this, &FrmCreatDB::RemoveAccountSet);
    connect(ok, &QPushButton::clicked, this, &FrmCreatDB::onOk);
    connect(cancel, &QPushButton::clicked, this, &FrmCreatDB::onCancel);
    connect(m_grid, &SheetGrid::cellClicked, this, &FrmCreatDB::RowClicked);
    // The grid also passes the key's text, which is not needed here.
    connect(m_grid, &SheetGrid::keyPressed, this, [this](int key, const QString &) { onGridKey(key); });

    LoadAccountSetList();

    // The selection is white until the first click, when RowClicked changes it to pale yellow.
    m_grid->SetSelectionColor(QColor(255, 255, 255));
    m_grid->SetShadeColor(kGrey);
    m_grid->SetSurroundColor(kGrey);

    // Room for the two columns and about ten rows; the size is fixed.
    const int gridWidth =
        m_grid->view()->verticalHeader()->sizeHint().width() + m_grid->view()->horizontalHeader()->length() + 4;
    const int gridHeight = m_grid->view()->horizontalHeader()->sizeHint().height() + 10 * 20 + 4;
    m_grid->setFixedSize(gridWidth, gridHeight);
    // The size hint counts the grid at its fixed size, so the grid has to be sized first.
    setFixedSize(sizeHint());
    centreOnScreen(this);
}

int FrmCreatDB::listedCount() const { return m_grid->GetDataRowCount(); }

void FrmCreatDB::LoadAccountSetList()
{
    // The rows are collected in full before SetRows, so a failed read leaves the grid's rows as
    // they were. The counts below are then taken from what the grid holds.
    showingErrors([this] {
        QVector<QStringList> rows;
        for (const accountsets::AccountSet &set : accountsets::listSets(systemDb()))
            rows.append({set.name, set.path});
        m_grid->SetRows(rows);
    });
    const int n = listedCount();
    m_grid->SetScrollBars(false, n > kRowsWithoutScrollBar);
    // 12 sets give 50 rows, 60 sets give 60.
    m_grid->SetRowCount(n > kListRows ? n : kListRows);
}

void FrmCreatDB::RowClicked(int /*col*/, int row)
{
    // Comes before the row check, so even a first click on the header or a blank row changes the
    // colour.
    if (!m_clickedOnce) {
        m_clickedOnce = true;
        m_grid->SetSelectionColor(QColor(255, 255, 192));
    }
    const int n = listedCount();
    // With 3 sets listed, rows 1 to 3 pass; the header (0) and the blank rows from 4 on are
    // refused, and an earlier choice stays as it was.
    if (row > n || row <= 0) {
        prompts().info(QStringLiteral("请选择帐套数据！"));
        return;
    }
    m_chosenPath = m_grid->GetText(2, row);
}

void FrmCreatDB::onGridKey(int key)
{
    // Qt has separate codes for the main Return key and the keypad's Enter.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Space)
        return;
    // The active row counts as clicked: a listed set is chosen, any other row is
    // refused as a click on it is.
    const int row = m_grid->GetCurrentRow();
    RowClicked(m_grid->GetCurrentCol(), row);
    // Enter opens the set of that row, never one chosen before.
    if (enter && row >= 1 && row <= listedCount())
        onOk();
}

void FrmCreatDB::RemoveAccountSet()
{
    // The grid's active row decides, not m_chosenPath, so no click is needed beforehand.
    const int r = m_grid->GetCurrentRow();
    const int n = listedCount();
    if (r > n || r <= 0) {
        prompts().info(QStringLiteral("请选择正确帐套行再进行移除！"));
        return;
    }
    // The name is the key by which the set is removed from the system database; the path plays no
    // part.
    const QString name = m_grid->GetText(1, r);
    if (!prompts().yesNo(QStringLiteral("询问"),
                         QStringLiteral("移除帐套不会删除帐套文件本身，移除后其不再在此列表中显示！是否要移除帐套名称为：")
                             + name + QStringLiteral("的帐套记录!")))
        return;
    // The database comes first: the row goes only once the set is no longer registered, so a
    // failure cannot hide a set that would return at the next load.
    try {
        accountsets::removeSet(systemDb(), name);
    } catch (const SqlError &e) {
        // The list keeps the row: the set is still registered.
        prompts().error(QStringLiteral("移除帐套失败：") + e.message());
        return;
    }
    m_grid->RemoveRows(r, 1);
    prompts().info(QStringLiteral("移除帐套成功!"));
}

void FrmCreatDB::appendListedSet(const QString &name, const QString &path)
{
    // With 3 sets listed the new one goes to row 4, over a blank row. With 50 listed it needs row
    // 51, which the grid does not have yet.
    const int row = listedCount() + 1;
    // A full list grows by the row, so the new set shows at once.
    if (row > m_grid->GetRowCount())
        m_grid->SetRowCount(row);
    // The block starts in column 1 and the tab moves on to column 2, so the name and the path land
    // in their own columns.
    m_grid->SetBlockText(1, row, name + u'\t' + path);
    m_grid->SetScrollBars(false, row > kRowsWithoutScrollBar);
    m_grid->FocusCell(1, 1);
}

void FrmCreatDB::onNewAccountSet()
{
    // The window lives on the stack and the connection ends with it. It can create several sets
    // before it closes, and each one is appended as it is made.
    FrmCreatDBInupt w(this);
    connect(&w, &FrmCreatDBInupt::setCreated, this, &FrmCreatDB::appendListedSet);
    w.exec();
}

void FrmCreatDB::onOk()
{
    if (m_chosenPath.isEmpty()) {
        prompts().info(QStringLiteral("请选择帐套！"));
        return;
    }
    // An earlier click has already stored the path; this only records how the dialog ended.
    m_outcome = Outcome::Chosen;
    accept();
}

void FrmCreatDB::onCancel()
{
    m_outcome = Outcome::Cancelled;
    // Calls the base class directly: this class's own reject() would overwrite the outcome with
    // Closed.
    QDialog::reject();
}

void FrmCreatDB::reject()
{
    // The close box: start-up goes on with the set chosen so far.
    m_outcome = Outcome::Closed;
    QDialog::reject();
}
