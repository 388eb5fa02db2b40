// The filter frame and the shared toolbar, export and guide of the statistics windows.
#include "reports/StatFilterFrame.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/ListWindow.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/Toolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>

using statnopay::PanelEvent;
using statnopay::Settled;

namespace {

const QColor kNavy(0, 0, 128);

DateBox *dateEdit(QWidget *parent, const char *name)
{
    auto *d = new DateBox(parent);
    d->setObjectName(QLatin1String(name));
    return d;
}

// The height of 22 equals that of the boxes in the same row, so the vertically centred caption
// lines up with its control.
QLabel *label(QWidget *parent, const QString &text, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 22);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Both roles are set because a style may draw the caption of a button-like control with either
// one.
void navyCaption(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, kNavy);
    p.setColor(QPalette::ButtonText, kNavy);
    w->setPalette(p);
}

} // namespace

// withDue decides whether dueDate and withSettlements are created, so code that touches either of
// them tests the pointer first. The signals are connected last, after the controls are built, and
// the lists stay empty until setLists fills them.
StatFilterFrame::StatFilterFrame(bool withDue, const QRect &geometry, QWidget *parent)
    : QGroupBox(QStringLiteral("查询条件"), parent)
{
    setObjectName(QStringLiteral("Frame2"));
    setGeometry(geometry);
    const int row1 = 26;
    const int row2 = 60;

    label(this, QStringLiteral("单位名称"), 8, row1, 58);
    corpName = new QComboBox(this);
    corpName->setObjectName(QStringLiteral("cboCorpName"));
    corpName->setGeometry(70, row1, 210, 22);
    corpName->setMaxVisibleItems(20);

    label(this, QStringLiteral("业务类型"), 290, row1, 58);
    typeName = new QComboBox(this);
    typeName->setObjectName(QStringLiteral("cboTypeName"));
    typeName->setGeometry(352, row1, 92, 22);

    label(this, QStringLiteral("办理日期"), 454, row1, 58);
    beginDate = dateEdit(this, "BeginDate");
    beginDate->setGeometry(516, row1, 112, 22);
    auto *to = new QLabel(QStringLiteral("至"), this);
    to->setAlignment(Qt::AlignCenter);
    to->setGeometry(628, row1, 20, 22);
    endDate = dateEdit(this, "EndDate");
    endDate->setGeometry(648, row1, 112, 22);

    label(this, QStringLiteral("办理人"), 8, row2, 58);
    employeeName = new QComboBox(this);
    employeeName->setObjectName(QStringLiteral("cboEmployeeName"));
    employeeName->setGeometry(70, row2, 210, 22);
    employeeName->setMaxVisibleItems(20);

    // Without the due-date controls the summary box starts at 300. With them it moves behind the
    // settlements box, which ends at 484 + 116 = 600, leaving a gap of 12.
    int x = 300;
    if (withDue) {
        label(this, QStringLiteral("收款期限"), 290, row2, 58);
        dueDate = dateEdit(this, "SKDate");
        dueDate->setGeometry(352, row2, 112, 22);
        withSettlements = new QCheckBox(QStringLiteral("显示结帐信息"), this);
        withSettlements->setObjectName(QStringLiteral("chkJZ"));
        withSettlements->setGeometry(484, row2, 116, 22);
        x = 612;
    }
    summary = new QCheckBox(QStringLiteral("统计汇总数据"), this);
    summary->setObjectName(QStringLiteral("chkSum"));
    summary->setGeometry(x, row2, 116, 22);

    // The settled-state options in a column at the right.
    optNoPay = new QRadioButton(QStringLiteral("未结帐单据"), this);
    optNoPay->setObjectName(QStringLiteral("optNoPay"));
    optPay = new QRadioButton(QStringLiteral("已结帐单据"), this);
    optPay->setObjectName(QStringLiteral("optPay"));
    optAll = new QRadioButton(QStringLiteral("全部单据"), this);
    optAll->setObjectName(QStringLiteral("optAll"));
    // The column is tied to the right edge: a frame 800 wide puts it at 680, and its width of 110
    // leaves a margin of 10.
    const int optX = geometry.width() - 120;
    optNoPay->setGeometry(optX, 24, 110, 20);
    optPay->setGeometry(optX, 46, 110, 20);
    optAll->setGeometry(optX, 68, 110, 20);

    for (QWidget *w : {static_cast<QWidget *>(summary), static_cast<QWidget *>(optNoPay),
                       static_cast<QWidget *>(optPay), static_cast<QWidget *>(optAll)})
        theme::greyBackground(w);
    navyCaption(summary);
    if (withSettlements) {
        theme::greyBackground(withSettlements);
        navyCaption(withSettlements);
    }
    theme::greyBackground(this);
    theme::boldFrameCaption(this);

    // Every change of a control is one panel event.
    auto codeOf = [](QComboBox *box) { return box->currentData().toString(); };
    connect(corpName, &QComboBox::currentIndexChanged, this,
            [this, codeOf] { emit changed(PanelEvent::corp(codeOf(corpName))); });
    connect(employeeName, &QComboBox::currentIndexChanged, this,
            [this, codeOf] { emit changed(PanelEvent::employee(codeOf(employeeName))); });
    // Types have no code, so the text itself is sent. Index 0, the first entry, and -1, no
    // selection, both become an empty string, which show() maps back to the first entry.
    connect(typeName, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit changed(PanelEvent::type(index <= 0 ? QString() : typeName->currentText().trimmed()));
    });
    connect(beginDate, &QDateEdit::dateChanged, this, [this](QDate d) { emit changed(PanelEvent::beginDate(d)); });
    connect(endDate, &QDateEdit::dateChanged, this, [this](QDate d) { emit changed(PanelEvent::endDate(d)); });
    if (dueDate)
        connect(dueDate, &QDateEdit::dateChanged, this, [this](QDate d) { emit changed(PanelEvent::dueDate(d)); });
    connect(summary, &QCheckBox::toggled, this, [this](bool on) { emit changed(PanelEvent::summary(on)); });
    if (withSettlements)
        connect(withSettlements, &QCheckBox::toggled, this,
                [this](bool on) { emit changed(PanelEvent::withSettlements(on)); });
    const std::pair<QRadioButton *, Settled> options[] = {
        {optNoPay, Settled::Open}, {optPay, Settled::Closed}, {optAll, Settled::All}};
    for (const auto &[button, settled] : options) {
        // The copy is needed because a lambda cannot portably capture a structured binding before
        // C++20.
        const Settled s = settled;
        // Choosing another option toggles two buttons, the old one off and the new one on. Only
        // the one turned on reports, so going from optAll to optPay gives a single event with
        // Settled::Closed instead of two.
        connect(button, &QRadioButton::toggled, this, [this, s](bool on) {
            if (on)
                emit changed(PanelEvent::option(s));
        });
    }
}

// Runs fn while the signals of the frame's direct children are blocked, so values written by code
// do not come back as panel events. The blockers live until the function returns, also when fn
// throws, and each restores the state it found. Widgets nested inside a control are left out, so
// their internal signals still keep that control consistent.
template <class Fn>
void StatFilterFrame::quietly(Fn fn)
{
    const QList<QWidget *> controls = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // QSignalBlocker cannot be copied, so shared pointers hold the blockers in the list.
    QList<std::shared_ptr<QSignalBlocker>> blockers;
    for (QWidget *w : controls)
        blockers << std::make_shared<QSignalBlocker>(w);
    fn();
}

// Replaces the entries of all three lists without an event; clearing a box and adding its first
// item would otherwise each change the index. The former selection is lost and a filled box stands
// at its first entry, so the caller has to follow with show() to bring the panel's choices back.
// Both statistics windows do this through act().
void StatFilterFrame::setLists(const QVector<statnopay::ListEntry> &partners,
                               const QVector<statnopay::ListEntry> &employees)
{
    quietly([&] {
        const auto fill = [](QComboBox *box, const QVector<statnopay::ListEntry> &entries) {
            box->clear();
            for (const statnopay::ListEntry &e : entries)
                box->addItem(e.name, e.code);
        };
        fill(corpName, partners);
        fill(employeeName, employees);
        typeName->clear();
        typeName->addItems(statnopay::typeList());
    });
}

// Selects the first entry that carries the code. The search starts at 1 because entry 0 is the
// fallback, for an empty code as well as for one not in the list: with the codes "", "A", "B", the
// code "B" selects 2 and "C" selects 0. An empty box gets -1, no selection.
void StatFilterFrame::selectCode(QComboBox *box, const QString &code)
{
    int index = 0;
    if (!code.isEmpty()) {
        for (int i = 1; i < box->count(); ++i) {
            if (box->itemData(i).toString() == code) {
                index = i;
                break;
            }
        }
    }
    box->setCurrentIndex(box->count() > 0 ? index : -1);
}

// Writes the whole panel into the controls, values and enabled states alike. It runs inside
// quietly() because the windows call it while answering changed(); an event sent from here would
// enter their act() again and start further queries.
void StatFilterFrame::show(const statnopay::Panel &p)
{
    // A date box keeps a text the user typed into it while its date stays.
    const auto showDate = [](DateBox *box, const QDate &date) {
        if (box->date() != date)
            box->setDate(date);
    };
    quietly([&] {
        selectCode(corpName, p.corpCode);
        selectCode(employeeName, p.employeeCode);
        const int type = p.type.isEmpty() ? 0 : typeName->findText(p.type);
        // findText gives -1 for a type that is not in the list, and qMax turns that into the first
        // entry. Only an empty list keeps -1.
        typeName->setCurrentIndex(typeName->count() > 0 ? qMax(0, type) : -1);
        showDate(beginDate, p.begin);
        showDate(endDate, p.end);
        summary->setChecked(p.summary);
        // Radio buttons with the same parent exclude each other, so checking one clears the other
        // two.
        switch (p.settled) {
        case Settled::Open: optNoPay->setChecked(true); break;
        case Settled::Closed: optPay->setChecked(true); break;
        case Settled::All: optAll->setChecked(true); break;
        }
        corpName->setEnabled(p.enabled.corp);
        employeeName->setEnabled(p.enabled.employee);
        typeName->setEnabled(p.enabled.type);
        summary->setEnabled(p.enabled.summary);
        // These two controls exist only in a frame built with withDue; for other frames the
        // matching panel fields are ignored.
        if (dueDate) {
            showDate(dueDate, p.due);
            dueDate->setEnabled(p.enabled.due);
        }
        if (withSettlements) {
            withSettlements->setChecked(p.withSettlements);
            withSettlements->setEnabled(p.enabled.withSettlements);
        }
    });
}

// ---------------------------------------------------------------------------

StatToolbar makeStatToolbar(QDialog *window, int widthPx)
{
    // The window's own actions are returned unconnected for the caller to wire to its slots. Only
    // exit is connected here, since closing by reject is the same for any dialog.
    StatToolbar t;
    t.bar = new QToolBar(window);
    t.bar->setObjectName(QStringLiteral("Toolbar1"));
    setUpToolBar(t.bar);
    t.bar->setGeometry(0, 0, widthPx, twipsToPx(795));
    t.print = addToolButton(t.bar, QStringLiteral("打印报表"), "Button1", ToolIcon::Print);
    t.refresh = addToolButton(t.bar, QStringLiteral("刷新统计"), "Button2", ToolIcon::Refresh);
    t.exportReport = addToolButton(t.bar, QStringLiteral("报表导出"), "Button3", ToolIcon::Export);
    t.bar->addSeparator();
    t.guide = addToolButton(t.bar, QStringLiteral("操作指南"), "Button5", ToolIcon::Guide);
    t.bar->addSeparator();
    t.exit = addToolButton(t.bar, QStringLiteral("退出"), "Button9", ToolIcon::Exit);
    QObject::connect(t.exit, &QAction::triggered, window, &QDialog::reject);
    return t;
}

// Does not look at the date boxes itself: both statistics windows call finishDateTyping first and
// skip the export when it refuses.
void exportStatGrid(SheetGrid *grid)
{
    // The grid shows a report and stays read-only whatever the lock says.
    grid->SetLockEnforced(false);
    exportGridToSheetFile(grid, QStringLiteral("没有可导出的报表信息！"), ExportNoun::Report);
}

void showStatGuide()
{
    // The full-width spaces indent each of the two points, and kLineBreak puts the second on its
    // own line.
    prompts().message(
        QStringLiteral("操作指南，建议仔细阅读！"),
        QStringLiteral("　　第一、查询条件里列出了各种查询条件，您可根据自己的需要组合成各种查询条件得出查询结果；") + kLineBreak
            + QStringLiteral("　　第二、未结帐单据、已结帐单据、全部单据为单据的三种状态，点击它们后出现相应的查询结果；"),
        PromptIcon::Information, PromptButtons::Ok);
}
