#include "goods/GoodsLookupWindow.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "goods/FrmGoodsAddress.h"
#include "goods/FrmGoodsType.h"
#include "goods/FrmGoodsUnit.h"
#include "goods/GoodsUi.h"
#include "widgets/Geometry.h"
#include "widgets/HiddenCharacterPrompt.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// frameWord names the list in the frame captions, what in the messages.
GoodsLookupSpec makeSpec(GoodsLookup kind, const char *windowName, const char *frameWord, const char *what, const char *caption,
                         double codeWidth, int w, int h, bool hover, const char *fillError)
{
    const QString x = QString::fromUtf8(what);
    const QString f = QString::fromUtf8(frameWord);
    const lookups::Titles titles = lookups::titles(kind);
    const QString cl = QString::fromUtf8(titles.code), nl = QString::fromUtf8(titles.name);
    GoodsLookupSpec s;
    s.kind = kind;
    s.windowName = windowName;
    s.caption = QString::fromUtf8(caption);
    s.entryFrame = QStringLiteral("商品%1信息录入(请先点击增加再输入)").arg(f);
    s.listFrame = QStringLiteral("商品%1信息列表").arg(f);
    s.codeLabel = cl + QStringLiteral("：");
    s.nameLabel = nl + QStringLiteral("：");
    s.codeHeader = cl;
    s.nameHeader = nl;
    s.codeWidth = codeWidth;
    s.widthTwips = w;
    s.heightTwips = h;
    s.emptyCode = QStringLiteral("请填写商品%1编码！").arg(x);
    s.emptyName = QStringLiteral("请填写商品%1名称！").arg(x);
    s.addFailed = QStringLiteral("编码或商品%1名称已存在，请重新输入").arg(x);
    s.modifyFailed = QStringLiteral("编码或商品%1信息已存在，请重新输入！").arg(x);
    s.deleteQuestion = QStringLiteral("是否要删除当前商品%1信息!").arg(x);
    s.hoverColours = hover;
    s.fillError = QString::fromUtf8(fillError);
    return s;
}

} // namespace

const GoodsLookupSpec &goodsLookupSpec(GoodsLookup kind)
{
    static const GoodsLookupSpec address =
        makeSpec(GoodsLookup::Address, "FrmGoodsAddress", "产地", "产地", "商品产地设置", 10.25,
                 5445, 5070, false, "打开商品产地记录集时出错!");
    static const GoodsLookupSpec type =
        makeSpec(GoodsLookup::Type, "FrmGoodsType", "类别", "类别", "商品类别设置", 10.33, 5265,
                 4995, true, "打开商品类别记录集时出错!");
    static const GoodsLookupSpec unit =
        makeSpec(GoodsLookup::Unit, "FrmGoodsUnit", "计量单位", "单位", "商品计量单位设置", 10.0,
                 5445, 4965, true, "打开商品单位记录集时出错!");
    switch (kind) {
    case GoodsLookup::Type: return type;
    case GoodsLookup::Address: return address;
    case GoodsLookup::Unit: break;
    }
    return unit;
}

GoodsLookupWindow::GoodsLookupWindow(GoodsLookup kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_spec(goodsLookupSpec(kind))
{
    setObjectName(QLatin1String(m_spec.windowName));
    setWindowTitle(m_spec.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetupFormCaption(this);
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(m_spec.widthTwips), twipsToPx(m_spec.heightTwips))));
    centreOnScreen(this);

    m_entryFrame = new QGroupBox(m_spec.entryFrame, this);
    m_entryFrame->setObjectName(QStringLiteral("Frame1"));
    auto *codeLabel = new QLabel(m_spec.codeLabel, m_entryFrame);
    codeLabel->setObjectName(QStringLiteral("Label1"));
    auto *nameLabel = new QLabel(m_spec.nameLabel, m_entryFrame);
    nameLabel->setObjectName(QStringLiteral("Label8"));
    m_code = new QLineEdit(m_entryFrame);
    m_code->setObjectName(QStringLiteral("TxtCode"));
    m_name = new QLineEdit(m_entryFrame);
    m_name->setObjectName(QStringLiteral("TxtName"));
    m_id = new QLineEdit(m_entryFrame);
    m_id->setObjectName(QStringLiteral("TxtID"));
    m_id->hide();
    m_code->installEventFilter(this);
    m_name->installEventFilter(this);
    auto *entry = new QGridLayout(m_entryFrame);
    entry->addWidget(codeLabel, 0, 0);
    entry->addWidget(m_code, 0, 1);
    entry->addWidget(nameLabel, 1, 0);
    entry->addWidget(m_name, 1, 1);
    theme::boldFrameCaption(m_entryFrame);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("CmdAdd"));
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("CmdEdit"));
    m_delete = new QPushButton(QStringLiteral("删  除"), this);
    m_delete->setObjectName(QStringLiteral("CmdDelete"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("CmdClose"));
    setWindowKeys(this);
    for (QPushButton *b : {m_add, m_edit, m_delete, m_close})
        theme::greyBackground(b);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_delete, m_close})
        buttons->addWidget(b, 1);

    auto *listFrame = new QGroupBox(m_spec.listFrame, this);
    listFrame->setObjectName(QStringLiteral("Frame2"));
    m_grid = new SheetGrid(listFrame);
    m_grid->setObjectName(QStringLiteral("FpSpreadMain"));
    auto *listLay = new QVBoxLayout(listFrame);
    listLay->addWidget(m_grid);
    theme::boldFrameCaption(listFrame);
    theme::greyBackground(m_entryFrame);
    theme::greyBackground(listFrame);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_entryFrame);
    lay->addLayout(buttons);
    lay->addWidget(listFrame, 1);

    m_grid->SetColumnCount(3);
    m_grid->SetHeaderText(1, m_spec.codeHeader);
    m_grid->SetHeaderText(2, m_spec.nameHeader);
    m_grid->SetHeaderText(3, QStringLiteral("FID"));
    m_grid->SetColumnWidthChars(1, m_spec.codeWidth);
    m_grid->SetColumnWidthChars(2, 17.87);
    m_grid->SetColumnHidden(3, true);
    m_grid->SetRowSelection(true);
    m_grid->SetSurroundColor(theme::kGrey);
    m_grid->SetShadeColor(theme::kGrey);
    m_grid->SetLocked(true);
    m_grid->SetLockEnforced(true);

    if (m_spec.hoverColours)
        m_hover = new goodsui::CaptionHover(this, m_entryFrame);

    connect(m_grid, &SheetGrid::rowChanged, this, &GoodsLookupWindow::rowChanged);
    connect(m_add, &QPushButton::clicked, this, &GoodsLookupWindow::onAdd);
    connect(m_edit, &QPushButton::clicked, this, &GoodsLookupWindow::onEdit);
    connect(m_delete, &QPushButton::clicked, this, &GoodsLookupWindow::onDelete);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    setState(State::Browse);
    loadList(); // its row change enables or disables modify and delete
}

bool GoodsLookupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_code || watched == m_name) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_code)
                m_name->setFocus(Qt::TabFocusReason);
            else
                (m_state == State::Modifying ? m_edit : m_add)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int GoodsLookupWindow::dataRows() const { return m_grid->GetDataRowCount(); }

void GoodsLookupWindow::setState(State s)
{
    m_state = s;
    m_add->setText(s == State::Adding ? QStringLiteral("保  存") : QStringLiteral("增  加"));
    m_edit->setText(s == State::Modifying ? QStringLiteral("保  存") : QStringLiteral("修  改"));
    m_close->setText(s == State::Adding ? QStringLiteral("取  消") : QStringLiteral("关  闭"));
    const bool browsing = s == State::Browse;
    m_grid->setEnabled(browsing);
    m_code->setEnabled(!browsing);
    m_name->setEnabled(!browsing);
    m_add->setEnabled(s != State::Modifying);
    if (!browsing)
        m_delete->setEnabled(false);
    if (s == State::Adding)
        m_edit->setEnabled(false);
}

void GoodsLookupWindow::loadList()
{
    QVector<QStringList> rows;
    showingErrors([&] {
        for (const lookups::Entry &e : lookups::list(dataDb(), m_kind))
            rows.append({e.code, e.name, QString::number(e.id)});
    });
    m_grid->SetRows(rows);
    m_grid->SetRowCount(int(rows.size()));
    if (!rows.isEmpty())
        m_grid->FocusCell(1, 1);
    rowChanged(m_grid->GetCurrentRow());
}

void GoodsLookupWindow::rowChanged(int row)
{
    if (m_state != State::Browse)
        return;
    const bool valid = row >= 1 && row <= dataRows();
    if (valid) {
        m_code->setText(m_grid->GetText(1, row));
        m_name->setText(m_grid->GetText(2, row));
        m_id->setText(m_grid->GetText(3, row));
    }
    m_edit->setEnabled(valid);
    m_delete->setEnabled(valid);
}

std::optional<lookups::Entry> GoodsLookupWindow::typedEntry()
{
    const lookups::Entry typed{0, m_code->text().trimmed(), m_name->text().trimmed()};
    if (typed.code.isEmpty()) {
        prompts().info(m_spec.emptyCode);
        m_code->setFocus();
        return std::nullopt;
    }
    if (typed.name.isEmpty()) {
        prompts().info(m_spec.emptyName);
        m_name->setFocus();
        return std::nullopt;
    }
    if (const auto fault = lookups::hiddenCharacterFault(m_kind, typed)) {
        showHiddenCharacterFault(*fault, {{&lookups::Entry::code, m_code}, {&lookups::Entry::name, m_name}});
        return std::nullopt;
    }
    return typed;
}

void GoodsLookupWindow::onAdd()
{
    if (m_state == State::Browse) {
        setState(State::Adding);
        m_name->clear();
        m_code->clear();
        m_code->setFocus();
        return;
    }
    const std::optional<lookups::Entry> typed = typedEntry();
    if (!typed)
        return;
    const QString &code = typed->code;
    const QString &name = typed->name;
    QStringList row;
    try {
        const lookups::Entry e = lookups::add(dataDb(), m_kind, code, name);
        if (e.id != 0)
            row = {e.code, e.name, QString::number(e.id)};
    } catch (const SqlError &e) {
        if (e.isUniqueViolation()) {
            prompts().info(m_spec.addFailed);
            m_code->setFocus();
        } else {
            prompts().error(e.message());
        }
        return;
    }
    const int last = dataRows() + 1;
    if (!row.isEmpty()) {
        m_grid->SetRowCount(last);
        m_grid->SetBlockText(1, last, row.join(u'\t'));
    }
    setState(State::Browse);
    m_grid->FocusCell(1, m_grid->GetRowCount());
    rowChanged(m_grid->GetRowCount());
    prompts().info(QStringLiteral("添加成功"));
}

void GoodsLookupWindow::onEdit()
{
    if (m_state == State::Browse) {
        setState(State::Modifying);
        m_code->setFocus();
        return;
    }
    const std::optional<lookups::Entry> typed = typedEntry();
    if (!typed)
        return;
    const QString &code = typed->code;
    const QString &name = typed->name;
    try {
        lookups::update(dataDb(), m_kind, m_id->text().toLongLong(), code, name);
    } catch (const SqlError &e) {
        prompts().error(e.isUniqueViolation() ? m_spec.modifyFailed : e.message());
        return;
    }
    const int row = m_grid->GetCurrentRow();
    m_grid->SetText(1, row, code);
    m_grid->SetText(2, row, name);
    setState(State::Browse);
    m_grid->FocusCell(1, row);
    rowChanged(row);
    prompts().info(QStringLiteral("修改成功!"));
}

void GoodsLookupWindow::onDelete()
{
    const int row = m_grid->GetCurrentRow();
    if (row <= 0 || row > dataRows()) {
        prompts().info(QStringLiteral("请选择正确数据行再进行删除!"));
        return;
    }
    if (!prompts().yesNo(QStringLiteral("询问"), m_spec.deleteQuestion))
        return;
    try {
        lookups::remove(dataDb(), m_kind, m_grid->GetText(3, row).toLongLong());
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    m_grid->RemoveRows(row, 1);
    rowChanged(m_grid->GetCurrentRow());
    prompts().info(QStringLiteral("删除记录成功!"));
}

void openGoodsLookup(GoodsLookup kind)
{
    switch (kind) {
    case GoodsLookup::Type: {
        FrmGoodsType w;
        w.exec();
        break;
    }
    case GoodsLookup::Address: {
        FrmGoodsAddress w;
        w.exec();
        break;
    }
    case GoodsLookup::Unit: {
        FrmGoodsUnit w;
        w.exec();
        break;
    }
    }
}
