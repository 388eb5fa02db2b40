/*
 * Shows a grid's printout page by page under a toolbar for paging, zoom, printing and page setup.
 * The constructor builds the toolbar, writes header, job name and stored margins into the grid's
 * print settings, and then hands the pane a job made from that grid. The page shown and the page
 * count live in the pane; the counter and the paging buttons are derived from them. After the
 * first show and after each dialog, activate binds the pane again before it refreshes both,
 * because the settings may have changed.
 */
#include "printing/FrmPrintPreview.h"
#include "core/AppState.h"
#include "printing/FrmSharePageSetup.h"
#include "printing/FrmSharePrintDlg.h"
#include "printing/GridPrintSettings.h"
#include "printing/PageHeader.h"
#include "printing/PreviewPane.h"
#include "printing/PreviewZoom.h"
#include "printing/services/PrintSettings.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kToolbarHeight = twipsToPx(495);
// The widths of the toolbar cells are given in characters; charsToPx turns them into pixels with
// the toolbar as reference, so its font is set before the cells are made.
constexpr double kSeparatorChars = 0.3;
constexpr double kDefaultChars = 8.43; // the grid's default column width
constexpr double kCounterChars = 15;

const QColor kToolbarBack(192, 192, 192);
const QColor kDisabledText(128, 128, 128);

QFont toolbarFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(8);
    f.setBold(false);
    return f;
}

struct ButtonDef {
    int column;
    const char *caption;
};
// Each column named here must be one for which SetupToolbar creates a push button, because the
// captions are set without a null check. The even columns 12 and 14 are a blank cell and the
// counter, so they cannot appear.
const ButtonDef kButtons[] = {{FrmPrintPreview::Next, "下一页"},      {FrmPrintPreview::Previous, "上一页"},
                              {FrmPrintPreview::Zoom, "缩放"},        {FrmPrintPreview::Print, "打印"},
                              {FrmPrintPreview::PageSetup, "设置"},   {FrmPrintPreview::Close, "关闭"}};

} // namespace

FrmPrintPreview::FrmPrintPreview(SheetGrid *grid, int printSource, QWidget *owner)
    : QDialog(owner), m_grid(grid), m_number(printSource)
{
    const auto info = printSourceInfo(printSource);
    setObjectName(info && !info->previewName.isEmpty() ? info->previewName : QStringLiteral("FrmPrintPreview"));
    setWindowTitle(QStringLiteral("报表打印"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(twipsToPx(15240), twipsToPx(11010));
    centreOnScreen(this);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("fpSpread1"));
    m_pane = new PreviewPane(this);
    connect(m_pane, &PreviewPane::PageChanged, this, [this] { UpdatePageCount(); });

    // The load: maximised, the toolbar with "上一页" disabled, the zoom of the run.
    setWindowState(windowState() | Qt::WindowMaximized);
    // This has to come before the pane is bound: PageChanged leads to UpdatePageCount, which uses
    // m_counter without a check, and the label is created here.
    SetupToolbar();
    setWindowKeys(this);
    DisableButton(Previous);
    ApplyPreviewZoom(m_pane, appState().previewZoomIndex);

    // The grid is written to only when the run is printing this window's source, the source is
    // known and there is a grid. Otherwise its settings stay as they are and the window still
    // opens.
    if (appState().printSource == m_number && info && m_grid) {
        GridPrintSettings &s = gridPrintSettings(*m_grid);
        s.header = previewHeader(info->title, appState().operatorName);
        s.jobName = info->jobName;
        // Header and job name are already set at this point, so they hold even when the margins
        // cannot be read. The whole row is loaded before the first margin is assigned.
        try {
            const PrintSettings row = LoadPrintSettings(dataDb(), m_number);
            s.marginLeft = marginTwips(row.FPrintMarginLeft);
            s.marginRight = marginTwips(row.FPrintMarginRight);
            s.marginTop = marginTwips(row.FPrintMarginTop);
            s.marginBottom = marginTwips(row.FPrintMarginBottom);
        } catch (const SqlError &e) {
            // the grid keeps the margins it had
            prompts().error(e.message());
        }
    }
    // Comes after the settings above, so that the job is made from the grid with its new header
    // and margins.
    bindPane();
    setPagingButtons();
}

void FrmPrintPreview::SetupToolbar()
{
    // The layout marks a toolbar that is already built. A second call creates no cells and just
    // renews the captions and enables the buttons.
    if (!m_toolbar->layout()) {
        m_toolbar->setAutoFillBackground(true);
        QPalette pal = m_toolbar->palette();
        pal.setColor(QPalette::Window, kToolbarBack);
        pal.setColor(QPalette::WindowText, Qt::black);
        m_toolbar->setPalette(pal);
        m_toolbar->setFont(toolbarFont());
        auto *row = new QHBoxLayout(m_toolbar);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(0);
        for (int column = 1; column <= 17; ++column) {
            QWidget *cell = nullptr;
            double chars = kDefaultChars;
            // Odd columns are narrow separators and even ones hold content: column 2 becomes a
            // button, column 3 a separator, column 12 an empty cell of default width.
            if (column % 2 == 1) {
                cell = new QWidget(m_toolbar); // separator
                chars = kSeparatorChars;
            } else if (column == Counter) {
                m_counter = new QLabel(m_toolbar);
                m_counter->setObjectName(QStringLiteral("PageCounter"));
                cell = m_counter;
                chars = kCounterChars;
            } else if (column == 12) {
                cell = new QWidget(m_toolbar);
            } else {
                auto *b = new QPushButton(m_toolbar);
                // With no focus and no auto-default, the buttons do not take the keyboard from the
                // window, and Enter does not press one.
                b->setAutoDefault(false);
                b->setFocusPolicy(Qt::NoFocus);
                const int col = column;
                connect(b, &QPushButton::clicked, this, [this, col] { ButtonCellClicked(col); });
                m_buttons.insert(column, b);
                cell = b;
            }
            cell->setFixedWidth(charsToPx(m_toolbar, chars));
            row->addWidget(cell);
        }
        row->addStretch(1);
    }
    for (const ButtonDef &d : kButtons) {
        QPushButton *b = m_buttons.value(d.column);
        // The caption must be set before EnableButton, which copies it into the tool tip.
        b->setText(QString::fromUtf8(d.caption));
        b->setObjectName(QStringLiteral("Button%1").arg(d.column));
        EnableButton(d.column);
    }
}

// A column without a button is ignored. Updates of the toolbar are held back during the change, so
// state and colour appear in one repaint.
void FrmPrintPreview::DisableButton(int column)
{
    QPushButton *b = m_buttons.value(column);
    if (!b)
        return;
    m_toolbar->setUpdatesEnabled(false);
    b->setEnabled(false);
    QPalette pal = b->palette();
    // Only the Disabled colour group is changed; EnableButton sets the Active and Inactive groups,
    // so neither call undoes the other's colours.
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    b->setPalette(pal);
    b->setToolTip(QString());
    m_toolbar->setUpdatesEnabled(true);
}

void FrmPrintPreview::EnableButton(int column)
{
    QPushButton *b = m_buttons.value(column);
    if (!b)
        return;
    m_toolbar->setUpdatesEnabled(false);
    b->setEnabled(true);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    b->setPalette(pal);
    b->setToolTip(b->text());
    m_toolbar->setUpdatesEnabled(true);
}

bool FrmPrintPreview::isButtonEnabled(int column) const
{
    const QPushButton *b = m_buttons.value(column);
    // Separators, the counter and unknown columns have no entry in the map and count as not
    // enabled.
    return b && b->isEnabled();
}

void FrmPrintPreview::UpdatePageCount()
{
    // On page 2 of 5 this gives "第2页 共 5 页 ", with the blank at the end.
    const QString text = QStringLiteral("第") + QString::number(m_pane->GetCurrentPage()) + QStringLiteral("页")
                         + QStringLiteral(" 共 ") + QString::number(m_pane->pageCount()) + QStringLiteral(" 页 ");
    m_counter->setText(text);
    m_counter->setToolTip(text);
}

void FrmPrintPreview::bindPane()
{
    if (m_grid)
        m_pane->SetSourceJob(gridPrintJob(*m_grid));
    else
        m_pane->SetSourceJob(nullptr);
    // Page 0 means that the pane shows no page yet. A page already chosen is left alone, and an
    // empty printout stays at 0.
    if (m_pane->GetCurrentPage() == 0 && m_pane->pageCount() > 0)
        m_pane->SetCurrentPage(1);
}

void FrmPrintPreview::setPagingButtons()
{
    // On page 2 of 3 both buttons are enabled; on page 1 of 1, or page 0 of 0, both end up
    // disabled.
    const int page = m_pane->GetCurrentPage();
    const int count = m_pane->pageCount();
    // enabling first, disabling last
    if (page < count)
        EnableButton(Next);
    if (page > 1)
        EnableButton(Previous);
    if (page >= count)
        DisableButton(Next);
    if (page <= 1)
        DisableButton(Previous);
}

void FrmPrintPreview::activate()
{
    // The binding comes first because the counter and the buttons read their numbers from the
    // pane.
    bindPane();
    UpdatePageCount();
    setPagingButtons();
}

void FrmPrintPreview::ButtonCellClicked(int column)
{
    // The method can be called without a real click, so a disabled button is refused here as well.
    QPushButton *b = m_buttons.value(column);
    if (!b || !b->isEnabled())
        return;
    switch (column) {
    case Next:
        if (m_pane->GetCurrentPage() < m_pane->pageCount()) {
            // A step moves by the pane's pages per step but stops at the last page: from page 4 of
            // 5 with a step of 2, min(6, 5) gives 5, and the test below then disables the button.
            m_pane->SetCurrentPage(qMin(m_pane->GetCurrentPage() + m_pane->GetPagesPerStep(), m_pane->pageCount()));
            EnableButton(Next);
            EnableButton(Previous);
        }
        if (m_pane->GetCurrentPage() >= m_pane->pageCount())
            DisableButton(Next);
        break;
    case Previous:
        if (m_pane->GetCurrentPage() > 1) {
            // The mirror case stops at page 1: from page 2 with a step of 2, max(0, 1) gives 1.
            m_pane->SetCurrentPage(qMax(m_pane->GetCurrentPage() - m_pane->GetPagesPerStep(), 1));
            EnableButton(Previous);
            EnableButton(Next);
        }
        if (m_pane->GetCurrentPage() <= 1)
            DisableButton(Previous);
        break;
    case Zoom: m_pane->SetZoomMode(3); break;
    case Print: {
        // exec returns when the dialog is closed. Its result is not looked at, so the pane is
        // bound again after a cancel too.
        FrmSharePrintDlg dialog(m_grid, m_pane->GetCurrentPage());
        dialog.exec();
        activate();
        break;
    }
    case PageSetup: {
        // The dialog receives the pane as well as the grid, because it applies the chosen zoom
        // itself; the new margins and orientation reach the pane through activate.
        FrmSharePageSetup dialog(m_grid, m_pane);
        dialog.exec();
        activate();
        break;
    }
    case Close: close(); break;
    default: break;
    }
}

void FrmPrintPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show binds the pane again; hiding and showing the window later keeps the pane
    // as it is.
    if (!m_shown) {
        m_shown = true;
        activate();
    }
}

void FrmPrintPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    m_toolbar->setGeometry(0, 0, w, kToolbarHeight);
    // The pane takes what the toolbar leaves, and qMax keeps its height from going negative in a
    // very low window.
    m_pane->setGeometry(0, kToolbarHeight, w, qMax(0, height() - kToolbarHeight));
}
