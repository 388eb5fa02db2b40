/*
 * Gathers a page range and seven print options and carries them into the grid's own print
 * settings. The constructor builds the controls; the grid's settings stay untouched until
 * PrintSpread copies the state of the controls into them and calls PrintGrid, which reads them
 * from there. Leaving by "退出" therefore changes nothing. Option1_Click ties the page boxes to the
 * span choice, while eventFilter and pageNumberOf between them turn unreadable page text into 1.
 */
#include "printing/FrmSharePrintDlg.h"
#include "core/AppState.h"
#include "printing/GridPrintSettings.h"
#include "printing/PageHeader.h"
#include "printing/services/PrintSettings.h"
#include "widgets/Geometry.h"
#include "widgets/WindowKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Reads in the C locale, so the decimal sign is a point whatever the system's language. Blank text
// gives nullopt, like any other text that is not a number.
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

int pageNumberOf(const QString &text)
{
    const auto v = numberOf(text);
    if (!v)
        return 1;
    // "2.5" gives 2 and "3.5" gives 4.
    const double rounded = std::nearbyint(*v); // to nearest, a half to the even one
    // The clamp works on the double, before the conversion: a value such as 1e20 does not fit an
    // int, and converting it directly would be undefined. "40000" ends as 32767.
    return int(qBound(-32768.0, rounded, 32767.0));
}

FrmSharePrintDlg::FrmSharePrintDlg(SheetGrid *grid, int currentPage, QWidget *parent, std::optional<DeliveryNote> note)
    : QDialog(parent), m_grid(grid), m_currentPage(currentPage), m_note(std::move(note))
{
    setObjectName(QStringLiteral("FrmSharePrintDlg"));
    setWindowTitle(QStringLiteral("打印设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto *rangeFrame = new QGroupBox(QStringLiteral("范围"), this);
    rangeFrame->setObjectName(QStringLiteral("Frame1"));
    // The position in this list is the meaning of the choice: Option1_Click and PrintSpread test
    // the indexes 0 to 3, so a new order here needs the same change there.
    const char *rangeCaptions[4] = {"全部", "Selected Cells", "当前页", "页  由"};
    for (int i = 0; i < 4; ++i) {
        m_range[i] = new QRadioButton(QString::fromUtf8(rangeCaptions[i]), rangeFrame);
        m_range[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // clicked is not emitted by setChecked, so checking the first option below does not run
        // the handler; the page boxes are disabled by hand to match.
        connect(m_range[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    m_range[0]->setChecked(true);
    m_range[1]->hide(); // the selected block is not offered
    for (int i = 0; i < 2; ++i) {
        m_pages[i] = new QLineEdit(QStringLiteral("1"), rangeFrame);
        m_pages[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_pages[i]->setAlignment(Qt::AlignRight);
        m_pages[i]->setEnabled(false);
        m_pages[i]->setFixedWidth(twipsToPx(540));
        m_pages[i]->installEventFilter(this);
    }
    auto *to = new QLabel(QStringLiteral("至"), rangeFrame);
    to->setObjectName(QStringLiteral("Label1"));
    auto *rangeLayout = new QVBoxLayout(rangeFrame);
    rangeLayout->addWidget(m_range[0]);
    rangeLayout->addWidget(m_range[1]);
    rangeLayout->addWidget(m_range[2]);
    auto *span = new QHBoxLayout;
    span->setSpacing(4);
    m_range[3]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    span->addWidget(m_range[3]);
    span->addWidget(m_pages[0]);
    span->addWidget(to);
    span->addWidget(m_pages[1]);
    span->addStretch(1);
    rangeLayout->addLayout(span);
    rangeLayout->addStretch(1);

    auto *optionFrame = new QGroupBox(QStringLiteral("打印选项"), this);
    optionFrame->setObjectName(QStringLiteral("Frame2"));
    // PrintSpread picks the boxes by these positions, so the captions can't be reordered on their
    // own.
    const char *optionCaptions[7] = {"列标题", "行标题", "网格线", "边框", "只有数据格", "颜色", "阴影"};
    auto *optionLayout = new QGridLayout(optionFrame);
    for (int i = 0; i < 7; ++i) {
        m_options[i] = new QCheckBox(QString::fromUtf8(optionCaptions[i]), optionFrame);
        m_options[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        m_options[i]->setChecked(true);
        // "列标题", "行标题", "网格线" on the left; the other four on the right
        if (i < 3)
            optionLayout->addWidget(m_options[i], i, 0);
        else
            optionLayout->addWidget(m_options[i], i - 3, 1);
    }

    auto *print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("Command2"));
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("Command3"));
    // "打印" answers Enter, "退出" Escape.
    setWindowKeys(this, print, quit);
    // PrintSpread runs to its end before accept, so a message shown while printing appears with
    // the dialog still open.
    connect(print, &QPushButton::clicked, this, [this] {
        PrintSpread();
        accept();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto *frames = new QHBoxLayout;
    frames->addWidget(rangeFrame, 1);
    frames->addWidget(optionFrame, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addSpacing(twipsToPx(600));
    buttons->addWidget(quit);
    buttons->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(frames);
    outer->addLayout(buttons);
    setFixedSize(twipsToPx(5700), twipsToPx(2700));
    centreOnScreen(this);
    print->setFocus();
}

// Only index 3, the span of pages, enables the two boxes and puts the cursor in the first. Any
// other choice disables them but keeps their text, so returning to the span finds the earlier
// numbers.
void FrmSharePrintDlg::Option1_Click(int index)
{
    const bool span = index == 3;
    for (QLineEdit *box : m_pages)
        box->setEnabled(span);
    if (span)
        m_pages[0]->setFocus();
}

// Waits for the key's release because the box has taken in the typed character by then. An emptied
// box shows "1" at once, and so does a lone "-". Text that arrives without a key, such as a paste
// by mouse, passes by here and is handled by pageNumberOf when printing.
bool FrmSharePrintDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        for (QLineEdit *box : m_pages)
            if (watched == box && !numberOf(box->text()))
                box->setText(QStringLiteral("1"));
    }
    // The event goes on to the box in either case; the filter only corrects the text.
    return QDialog::eventFilter(watched, event);
}

void FrmSharePrintDlg::PrintSpread()
{
    const int source = appState().printSource;
    // Without a valid print source or a grid, neither the settings nor the printer are touched.
    if (!isPrintSource(source) || !m_grid)
        return;
    // A reference to the settings the grid keeps, not a copy: what is set here stays for the
    // grid's next printout.
    GridPrintSettings &s = gridPrintSettings(*m_grid);
    // Only source 9 with a note replaces the header and the job name; in all other cases those
    // already stored with the grid are used.
    if (source == 9 && m_note) {
        s.header = deliveryNoteHeader(m_note->partnerName, m_note->documentNumber);
        s.jobName = QStringLiteral("出货单");
    }
    // The indexes follow the order of the captions, not the order of these lines: 2 is "网格线", 3
    // "边框" and 4 "只有数据格".
    s.options.columnHeaders = m_options[0]->isChecked();
    s.options.rowHeaders = m_options[1]->isChecked();
    s.options.border = m_options[3]->isChecked();
    s.options.colour = m_options[5]->isChecked();
    s.options.gridLines = m_options[2]->isChecked();
    s.options.shadows = m_options[6]->isChecked();
    s.options.dataOnly = m_options[4]->isChecked();
    if (m_range[0]->isChecked()) {
        s.range = PrintRange::All;
    } else if (m_range[1]->isChecked()) {
        s.range = PrintRange::Selection;
    } else if (m_range[2]->isChecked()) {
        s.range = PrintRange::CurrentPage;
    } else {
        // The page numbers are stored only for a span; the other ranges leave the earlier ones in
        // the settings.
        s.pageFrom = pageNumberOf(m_pages[0]->text());
        s.pageTo = pageNumberOf(m_pages[1]->text());
        s.range = PrintRange::Pages;
    }
    PrintGrid(*m_grid, m_currentPage);
}
