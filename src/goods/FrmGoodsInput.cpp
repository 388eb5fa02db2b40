// The goods entry window.
#include "goods/FrmGoodsInput.h"
#include "chrome/Caption.h"
#include "core/AmountCap.h"
#include "core/AppState.h"
#include "goods/FrmGoods.h"
#include "goods/GoodsLookupWindow.h"
#include "goods/GoodsUi.h"
#include "goods/services/GoodsService.h"
#include "goods/services/PinyinInitial.h"
#include "widgets/Geometry.h"
#include "widgets/HiddenCharacterPrompt.h"
#include "widgets/TypedLength.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *fieldLabel(const QString &text, bool required, QWidget *parent)
{
    auto *l = new QLabel(required ? text + QStringLiteral("<font color=red>*</font>") : text, parent);
    l->setTextFormat(Qt::RichText);
    return l;
}

QComboBox *freeCombo(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

FrmGoodsInput::FrmGoodsInput(const QStringList &values, bool addMode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGoodsInput"));
    setWindowTitle(QStringLiteral("商品信息录入"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetupFormCaption(this);
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(6600), twipsToPx(4440))));
    centreOnScreen(this);

    m_frame = new QGroupBox(QStringLiteral("商品信息录入（带*号的为必填项）"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));

    m_code = new QLineEdit(m_frame);
    m_code->setObjectName(QStringLiteral("TxtGoodsNoID"));
    m_mnemonic = new QLineEdit(m_frame);
    m_mnemonic->setObjectName(QStringLiteral("TxtGoodsCode"));
    m_mnemonic->setEnabled(false);
    m_mnemonic->setToolTip(QStringLiteral("软件根据输入的产品名称自动生成拼音简码助记符"));
    m_name = new QLineEdit(m_frame);
    m_name->setObjectName(QStringLiteral("TxtGoodsName"));
    m_type = freeCombo("CmbGoodsType", m_frame);
    m_address = freeCombo("CmbGoodsAdd", m_frame);
    m_unit = freeCombo("CmbGoodsUnit", m_frame);
    auto *typeButton = new QPushButton(QStringLiteral("设置…"), m_frame);
    typeButton->setObjectName(QStringLiteral("CmdType"));
    auto *addressButton = new QPushButton(QStringLiteral("设置…"), m_frame);
    addressButton->setObjectName(QStringLiteral("CmdAddress"));
    auto *unitButton = new QPushButton(QStringLiteral("设置…"), m_frame);
    unitButton->setObjectName(QStringLiteral("CmdUnit"));
    m_inPrice = new QLineEdit(m_frame);
    m_inPrice->setObjectName(QStringLiteral("TxtInPrice"));
    m_outPrice = new QLineEdit(m_frame);
    m_outPrice->setObjectName(QStringLiteral("TxtOutPrice"));
    m_remark = new QLineEdit(m_frame);
    m_remark->setObjectName(QStringLiteral("TxtRemark"));

    auto *g = new QGridLayout(m_frame);
    g->addWidget(fieldLabel(QStringLiteral("商品编号："), true, m_frame), 0, 0);
    g->addWidget(m_code, 0, 1);
    g->addWidget(fieldLabel(QStringLiteral("拼音简码："), false, m_frame), 0, 2);
    g->addWidget(m_mnemonic, 0, 3, 1, 2);
    g->addWidget(fieldLabel(QStringLiteral("商品名称："), true, m_frame), 1, 0);
    g->addWidget(m_name, 1, 1, 1, 4);
    g->addWidget(fieldLabel(QStringLiteral("商品类别："), false, m_frame), 2, 0);
    g->addWidget(m_type, 2, 1, 1, 3);
    g->addWidget(typeButton, 2, 4);
    g->addWidget(fieldLabel(QStringLiteral("商品产地："), false, m_frame), 3, 0);
    g->addWidget(m_address, 3, 1, 1, 3);
    g->addWidget(addressButton, 3, 4);
    g->addWidget(fieldLabel(QStringLiteral("计量单位："), true, m_frame), 4, 0);
    g->addWidget(m_unit, 4, 1, 1, 3);
    g->addWidget(unitButton, 4, 4);
    g->addWidget(fieldLabel(QStringLiteral("参考进价："), false, m_frame), 5, 0);
    g->addWidget(m_inPrice, 5, 1);
    g->addWidget(fieldLabel(QStringLiteral("参考销价："), false, m_frame), 5, 2);
    g->addWidget(m_outPrice, 5, 3, 1, 2);
    g->addWidget(fieldLabel(QStringLiteral("商品备注："), false, m_frame), 6, 0);
    g->addWidget(m_remark, 6, 1, 1, 4);
    theme::boldFrameCaption(m_frame);

    const QFont bold = theme::songFont(font(), 9, true);
    for (QLineEdit *e : {m_inPrice, m_outPrice}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFont(bold);
        limitTypedLength(e, kAmountTypedLength); // a price within the cap typed whole, sign and cents
    }
    m_remark->setFont(bold);
    limitTypedLength(m_remark, 100);

    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setObjectName(QStringLiteral("CmdOk"));
    m_close = new QPushButton(QStringLiteral("退  出"), this);
    m_close->setObjectName(QStringLiteral("CmdClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_frame, 1);
    lay->addLayout(buttons);

    // No default button: Enter in a field moves on to the next one.
    setWindowKeys(this);
    for (QPushButton *b : findChildren<QPushButton *>())
        theme::greyBackground(b);
    theme::greyBackground(m_frame);
    m_enterChain = {m_code, m_name, m_type, m_address, m_unit, m_inPrice, m_outPrice, m_remark, m_ok};
    for (int i = 0; i + 1 < m_enterChain.size(); ++i) {
        m_enterChain[i]->installEventFilter(this);
        if (auto *combo = qobject_cast<QComboBox *>(m_enterChain[i]))
            combo->lineEdit()->installEventFilter(this);
    }
    // A focused button runs on Enter, as it does on Space.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->installEventFilter(this);

    m_hover = new goodsui::CaptionHover(this, m_frame);

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &name) {
        m_mnemonic->setText(goodsMnemonic(name));
    });
    connect(typeButton, &QPushButton::clicked, this, [this] { openLookup(m_type, GoodsLookup::Type); });
    connect(addressButton, &QPushButton::clicked, this, [this] { openLookup(m_address, GoodsLookup::Address); });
    connect(unitButton, &QPushButton::clicked, this, [this] { openLookup(m_unit, GoodsLookup::Unit); });
    connect(m_ok, &QPushButton::clicked, this, &FrmGoodsInput::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    fillCombo(m_type, GoodsLookup::Type);
    fillCombo(m_address, GoodsLookup::Address);
    fillCombo(m_unit, GoodsLookup::Unit);

    if (values.isEmpty())
        clearFields();
    else
        setFields(values);
    setAddMode(addMode);
}

bool FrmGoodsInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                button->click();
                return true;
            }
            QWidget *w = qobject_cast<QWidget *>(watched);
            for (int i = 0; i + 1 < m_enterChain.size(); ++i) {
                QWidget *field = m_enterChain[i];
                const auto *combo = qobject_cast<QComboBox *>(field);
                if (w == field || (combo && w == combo->lineEdit())) {
                    m_enterChain[i + 1]->setFocus(Qt::TabFocusReason);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmGoodsInput::clearFields()
{
    for (QLineEdit *e : {m_code, m_name, m_mnemonic, m_inPrice, m_outPrice, m_remark})
        e->clear();
    for (QComboBox *c : {m_type, m_address, m_unit})
        c->setEditText(QString());
}

void FrmGoodsInput::setFields(const QStringList &cells)
{
    auto cell = [&cells](int i) { return i < cells.size() ? cells[i] : QString(); };
    m_code->setText(cell(0));
    m_name->setText(cell(1));
    m_mnemonic->setText(cell(2));
    m_type->setEditText(cell(3));
    m_address->setEditText(cell(4));
    m_unit->setEditText(cell(5));
    // A stored price longer than a typed one may be shows whole, so that a save keeps it.
    showStoredValue(m_inPrice, cell(6));
    showStoredValue(m_outPrice, cell(7));
    m_remark->setText(cell(8));
}

void FrmGoodsInput::setAddMode(bool add) { m_code->setEnabled(add); }

bool FrmGoodsInput::isAddMode() const { return m_code->isEnabled(); }

void FrmGoodsInput::fillCombo(QComboBox *combo, GoodsLookup kind)
{
    combo->clear();
    try {
        combo->addItems(lookups::names(dataDb(), kind));
    } catch (const SqlError &) {
        prompts().info(goodsLookupSpec(kind).fillError);
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void FrmGoodsInput::openLookup(QComboBox *combo, GoodsLookup kind)
{
    openGoodsLookup(kind);
    fillCombo(combo, kind);
}

void FrmGoodsInput::save()
{
    // An empty price box is 0; any other text must read as an amount.
    const QString inText = m_inPrice->text().trimmed();
    const QString outText = m_outPrice->text().trimmed();
    const std::optional<Money> inPrice = inText.isEmpty() ? Money() : Money::parse(inText);
    const std::optional<Money> outPrice = outText.isEmpty() ? Money() : Money::parse(outText);
    if (m_name->text().trimmed().isEmpty()) {
        prompts().info(QStringLiteral("请填写商品名称！"));
        m_name->setFocus();
        return;
    }
    if (m_unit->currentText().trimmed().isEmpty()) {
        prompts().info(QStringLiteral("请填写或选择计量单位！"));
        m_unit->setFocus();
        return;
    }
    if (!inPrice) {
        prompts().info(QStringLiteral("参考进价必须为数字请重新填写参考进价！"));
        m_inPrice->setFocus();
        return;
    }
    if (!outPrice) {
        prompts().info(QStringLiteral("参考销价必须为数字请重新填写参考销价！"));
        m_outPrice->setFocus();
        return;
    }
    // No price beyond what a document line or the import takes.
    if (!withinAmountCap(*inPrice)) {
        prompts().info(QStringLiteral("参考进价超出范围，请重新填写参考进价！"));
        m_inPrice->setFocus();
        return;
    }
    if (!withinAmountCap(*outPrice)) {
        prompts().info(QStringLiteral("参考销价超出范围，请重新填写参考销价！"));
        m_outPrice->setFocus();
        return;
    }
    const bool add = isAddMode();
    GoodsRecord g;
    g.code = add ? m_code->text().trimmed() : m_code->text();
    g.name = m_name->text().trimmed();
    g.mnemonic = m_mnemonic->text().trimmed();
    g.type = m_type->currentText().trimmed();
    g.address = m_address->currentText().trimmed();
    g.unit = m_unit->currentText().trimmed();
    g.inPrice = *inPrice;
    g.outPrice = *outPrice;
    g.remark = m_remark->text().trimmed();
    if (const auto fault = goodsHiddenCharacterFault(g, add)) {
        // The mnemonic is built from the name: the name is what to mend.
        showHiddenCharacterFault(*fault, {{&GoodsRecord::code, m_code},
                                          {&GoodsRecord::mnemonic, m_name},
                                          {&GoodsRecord::name, m_name},
                                          {&GoodsRecord::type, m_type},
                                          {&GoodsRecord::address, m_address},
                                          {&GoodsRecord::unit, m_unit}});
        return;
    }
    try {
        Database &db = dataDb();
        // Names are stored trimmed, so the trimmed name is looked up; when a record
        // holds it, the box takes the stored form (and the mnemonic is built from it).
        bool nameTaken = false;
        if (const auto stored = storedGoodsName(db, g.name)) {
            m_name->setText(*stored);
            g.name = m_name->text().trimmed();
            g.mnemonic = m_mnemonic->text().trimmed();
            nameTaken = true;
        }
        if (add) {
            if (g.code.isEmpty()) {
                prompts().info(QStringLiteral("请填写商品编码！"));
                m_code->setFocus();
                return;
            }
            if (nameTaken
                && !prompts().yesNo(QStringLiteral("询问"), QStringLiteral("商品信息档案中已经存在商品名称为：") + g.name
                                                               + QStringLiteral("的信息，是否要增加？")))
                return;
            insertGoods(db, g);
            const std::optional<GoodsRecord> stored = loadGoods(db, g.code);
            emit goodsAdded(FrmGoods::rowCells(stored ? *stored : g));
            prompts().info(QStringLiteral("添加成功"));
        } else {
            updateGoods(db, g);
            emit goodsModified(FrmGoods::rowCells(g));
            prompts().info(QStringLiteral("修改成功"));
        }
    } catch (const SqlError &e) {
        if (e.isUniqueViolation())
            prompts().info(QStringLiteral("商品信息中已存在此编号，请重新输入新的编号！"));
        else
            prompts().error(e.message());
    }
}
