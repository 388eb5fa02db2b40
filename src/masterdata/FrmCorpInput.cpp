// The partner entry window.
#include "masterdata/FrmCorpInput.h"

#include "chrome/Caption.h"
#include "core/AmountCap.h"
#include "core/AppState.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/services/EmployeeService.h"
#include "widgets/Geometry.h"
#include "widgets/HandlerCombo.h"
#include "widgets/HiddenCharacterPrompt.h"
#include "widgets/TypedLength.h"
#include "widgets/Prompt.h"
#include "widgets/RemarkBox.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont boldFont(double points) { return theme::songFont(QFont(), points, true); }

// A checked amount box: empty gives zero; nothing when the text is not a usable amount.
struct AmountCheck {
    bool numeric = true;
    bool inRange = true;
    Money value;
};
AmountCheck checkAmount(const QString &trimmed)
{
    AmountCheck c;
    if (trimmed.isEmpty())
        return c;
    c.numeric = Money::isNumeric(trimmed);
    // Checked on the rounded cents; a number beyond the range of cents parses to nothing.
    const std::optional<Money> amount = Money::parse(trimmed);
    c.inRange = amount && withinAmountCap(*amount);
    if (c.inRange)
        c.value = *amount;
    return c;
}

} // namespace

FrmCorpInput::FrmCorpInput(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCorpInput"));
    setWindowTitle(QStringLiteral("往来单位信息录入"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetupFormCaption(this);
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(7635), twipsToPx(5670))));
    centreOnScreen(this);

    auto *frame = new QGroupBox(QStringLiteral("往来单位信息录入（带*的为必填项）"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFont(boldFont(9));
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, theme::kGrey);
    frame->setPalette(pal);

    auto lineEdit = [&](const char *name, int maxLength) {
        auto *e = new QLineEdit(frame);
        e->setObjectName(QLatin1String(name));
        // A stored text (an imported one too) is shown whole; typing stops at the limit.
        limitTypedLength(e, maxLength);
        e->setFont(boldFont(9));
        return e;
    };
    txtCode = lineEdit("txtCode", 10);
    txtContactor = lineEdit("txtContactor", 20);
    txtName = lineEdit("txtName", 80);
    txtBank = lineEdit("txtBank", 100);
    txtSave = lineEdit("txtSave", 30);
    txtTax = lineEdit("txtTax", 30);
    txtPhone = lineEdit("txtPhone", 20);
    txtMail = lineEdit("txtMail", 6);
    txtAddress = lineEdit("txtAddress", 100);
    // Any opening balance within the cap can be typed whole, sign and cents included.
    txtQcjeSum = lineEdit("txtQcjeSum", kAmountTypedLength);
    txtQcjeSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtQcjeSum->setText(QStringLiteral("0.00"));
    txtOweSum = lineEdit("txtOweSum", 20);

    cboEmployeeName = new HandlerCombo(frame);
    cboEmployeeName->setObjectName(QStringLiteral("cboEmployeeName"));
    cboEmployeeName->setEditable(true);
    cboEmployeeName->setInsertPolicy(QComboBox::NoInsert);
    cboEmployeeName->setFont(boldFont(9));

    txtRemark = new QPlainTextEdit(frame);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    txtRemark->setFont(boldFont(9));
    txtRemark->setFixedHeight(40);

    auto label = [&](const QString &text, double points = 9.75) {
        auto *l = new QLabel(text, frame);
        l->setFont(boldFont(points));
        return l;
    };
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    int row = 0;
    grid->addWidget(label(QStringLiteral("单位编号*")), row, 0);
    grid->addWidget(txtCode, row, 1);
    grid->addWidget(label(QStringLiteral("联系人")), row, 2);
    grid->addWidget(txtContactor, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("单位名称*")), row, 0);
    grid->addWidget(txtName, row, 1);
    grid->addWidget(label(QStringLiteral("经办人")), row, 2);
    grid->addWidget(cboEmployeeName, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("开户银行")), row, 0);
    grid->addWidget(txtBank, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("银行帐号")), row, 0);
    grid->addWidget(txtSave, row, 1);
    grid->addWidget(label(QStringLiteral("税    号")), row, 2);
    grid->addWidget(txtTax, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("联系电话")), row, 0);
    grid->addWidget(txtPhone, row, 1);
    grid->addWidget(label(QStringLiteral("邮政编码")), row, 2);
    grid->addWidget(txtMail, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("通讯地址")), row, 0);
    grid->addWidget(txtAddress, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("备    注"), 9), row, 0);
    grid->addWidget(txtRemark, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("信用额度")), row, 0);
    grid->addWidget(txtOweSum, row, 1);
    grid->addWidget(label(QStringLiteral("期初金额")), row, 2);
    grid->addWidget(txtQcjeSum, row, 3);
    ++row;
    auto *hint = label(QStringLiteral("期初金额：应收金额为正数，应付金额为负数。"), 9);
    hint->setObjectName(QStringLiteral("Label5"));
    hint->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(hint, row, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    CmdOk = new QPushButton(QStringLiteral("确  定"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdClose = new QPushButton(QStringLiteral("退  出"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    setWindowKeys(this, CmdOk);
    for (QPushButton *b : {CmdOk, CmdClose})
        theme::greyBackground(b);
    // The remark column holds at most 100 characters.
    setupRemarkBox(txtRemark, 100, CmdOk);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addSpacing(40);
    buttons->addWidget(CmdClose);
    buttons->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    outer->addLayout(buttons);

    setTabOrder(txtCode, txtContactor);
    setTabOrder(txtContactor, txtName);
    setTabOrder(txtName, cboEmployeeName);
    setTabOrder(cboEmployeeName, txtBank);
    setTabOrder(txtBank, txtSave);
    setTabOrder(txtSave, txtTax);
    setTabOrder(txtTax, txtPhone);
    setTabOrder(txtPhone, txtMail);
    setTabOrder(txtMail, txtAddress);
    setTabOrder(txtAddress, txtRemark);
    setTabOrder(txtRemark, txtOweSum);
    setTabOrder(txtOweSum, txtQcjeSum);
    setTabOrder(txtQcjeSum, CmdOk);
    setTabOrder(CmdOk, CmdClose);

    // Enter in the handler box saves like in any other field.
    cboEmployeeName->lineEdit()->installEventFilter(this);
    connect(CmdOk, &QPushButton::clicked, this, &FrmCorpInput::onOk);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);

    loadHandlers();
}

void FrmCorpInput::loadHandlers()
{
    cboEmployeeName->setHandlers({});
    showingErrors([this] { cboEmployeeName->setHandlers(employee::listHandlers(dataDb())); });
    if (cboEmployeeName->count() > 0)
        cboEmployeeName->setCurrentIndex(0);
}

bool FrmCorpInput::isAddMode() const { return txtCode->isEnabled(); }

void FrmCorpInput::startAdd()
{
    for (QLineEdit *e : {txtCode, txtName, txtBank, txtSave, txtTax, txtQcjeSum, txtOweSum, txtContactor, txtPhone,
                         txtAddress, txtMail})
        e->clear();
    txtRemark->clear();
    showStoredValue(txtQcjeSum, QString());
    showStoredValue(txtOweSum, QString());
    selectHandler(QString(), QString());
    txtCode->setEnabled(true);
    txtCode->setFocus();
}

void FrmCorpInput::startEdit(const QStringList &cells)
{
    auto cell = [&](int i) { return i < cells.size() ? cells[i] : QString(); };
    txtCode->setText(cell(0));
    txtName->setText(cell(1));
    txtBank->setText(cell(2));
    txtSave->setText(cell(3));
    txtTax->setText(cell(4));
    // A stored amount may be longer than what the box takes typed.
    showStoredValue(txtQcjeSum, cell(5));
    showStoredValue(txtOweSum, cell(6));
    txtContactor->setText(cell(7));
    txtPhone->setText(cell(8));
    txtAddress->setText(cell(9));
    txtMail->setText(cell(10));
    txtRemark->setPlainText(cell(11));
    // The partner's stored handler code decides between employees of the same name.
    QString storedId;
    try {
        if (const std::optional<corp::CorpData> stored = corp::loadCorp(dataDb(), cell(0)))
            storedId = stored->employeeId.trimmed();
    } catch (const SqlError &) {
    }
    selectHandler(cell(12), storedId);
    txtCode->setEnabled(false);
    txtName->setFocus();
}

// Puts a handler name into the name box and chooses the matching employee: the one
// with preferredCode when its name matches, else the first of that name.
void FrmCorpInput::selectHandler(const QString &name, const QString &preferredCode)
{
    cboEmployeeName->setCurrentIndex(cboEmployeeName->findHandler(name, preferredCode));
    cboEmployeeName->setEditText(name);
}

QStringList FrmCorpInput::listRow(const QString &code)
{
    const std::optional<corp::CorpData> c = corp::loadCorp(dataDb(), code);
    return c ? FrmCorp::rowCells(*c) : QStringList();
}

bool FrmCorpInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboEmployeeName->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CmdOk->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCorpInput::onOk()
{
    const QString code = txtCode->text().trimmed();
    const QString name = txtName->text().trimmed();

    if (name.isEmpty()) {
        prompts().info(QStringLiteral("请填写往来单位名称！"));
        txtName->setFocus();
        return;
    }
    const AmountCheck credit = checkAmount(txtOweSum->text().trimmed());
    if (!credit.numeric || !credit.inRange) {
        prompts().info(credit.numeric ? QStringLiteral("信用额度超出范围，请重新填写信用额度！")
                                      : QStringLiteral("信用额度必须为数字请重新填写信用额度！"));
        txtOweSum->setFocus();
        return;
    }
    const AmountCheck opening = checkAmount(txtQcjeSum->text().trimmed());
    if (!opening.numeric || !opening.inRange) {
        prompts().info(opening.numeric ? QStringLiteral("期初金额超出范围，请重新填写期初金额！")
                                       : QStringLiteral("期初金额必须为数字请重新填写期初金额！"));
        txtQcjeSum->setFocus();
        return;
    }

    // The handler comes from the chosen entry of the list; a typed name counts when it
    // is the name of a listed employee.
    const QString handlerName = cboEmployeeName->currentText().trimmed();
    QString handlerId;
    bool handlerKnown = false;
    if (!handlerName.isEmpty()) {
        int index = cboEmployeeName->currentIndex();
        if (index < 0 || cboEmployeeName->itemText(index) != handlerName)
            index = cboEmployeeName->findText(handlerName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            handlerKnown = true;
            handlerId = cboEmployeeName->itemData(index).toString();
        }
    }
    // An opening balance becomes a document, which needs a handler who is an employee.
    if (!opening.value.isZero() && !handlerKnown) {
        prompts().info(QStringLiteral("填写了期初金额的往来单位必须选择经办人，请选择经办人！"));
        cboEmployeeName->setFocus();
        return;
    }

    corp::CorpData data;
    data.code = code;
    data.name = name;
    data.bank = txtBank->text().trimmed();
    data.account = txtSave->text().trimmed();
    data.tax = txtTax->text().trimmed();
    data.contactor = txtContactor->text().trimmed();
    data.phone = txtPhone->text().trimmed();
    data.address = txtAddress->text().trimmed();
    data.mailcode = txtMail->text().trimmed();
    data.remark = txtRemark->toPlainText().trimmed();
    data.employeeId = handlerId;
    data.employeeName = handlerName;
    data.opening = opening.value;
    data.creditLimit = credit.value;
    const bool add = isAddMode();
    if (const auto fault = corp::hiddenCharacterFault(data, add)) {
        using D = corp::CorpData;
        showHiddenCharacterFault(*fault, {{&D::code, txtCode},
                                          {&D::contactor, txtContactor},
                                          {&D::name, txtName},
                                          {&D::employeeName, cboEmployeeName},
                                          {&D::bank, txtBank},
                                          {&D::account, txtSave},
                                          {&D::tax, txtTax},
                                          {&D::phone, txtPhone},
                                          {&D::mailcode, txtMail}});
        return;
    }

    try {
        Database &db = dataDb();
        // A name that exists already takes its stored form.
        const std::optional<QString> stored = corp::storedCorpName(db, name);
        if (stored) {
            data.name = *stored;
            txtName->setText(data.name);
        }
        const QString &finalName = data.name;

        if (add) {
            if (code.isEmpty()) {
                prompts().info(QStringLiteral("请填写往来单位编码！"));
                txtCode->setFocus();
                return;
            }
            if (stored && !prompts().yesNo(QStringLiteral("询问"),
                                           QStringLiteral("往来单位档案中已经存在单位名称为：") + finalName +
                                               QStringLiteral("的信息，是否要增加？")))
                return;
        }

        const corp::SaveResult r = add ? corp::addCorp(db, data) : corp::updateCorp(db, data);
        switch (r.status) {
        case corp::SaveStatus::DuplicateCode:
            prompts().info(QStringLiteral("往来单位中已存在此编号，请重新输入新的编号！"));
            txtCode->setFocus();
            return;
        case corp::SaveStatus::OpeningSettled:
            prompts().info(QStringLiteral("结过帐的期初金额不能进行修改！"));
            return;
        case corp::SaveStatus::NotFound:
            prompts().info(QStringLiteral("没有找到此往来单位，它可能已被删除！"));
            return;
        case corp::SaveStatus::Saved:
            break;
        }
        const QStringList row = listRow(code);
        if (!row.isEmpty())
            emit corpSaved(row, add);
        prompts().info(add ? QStringLiteral("添加成功") : QStringLiteral("修改成功!"));
    } catch (const SqlError &e) {
        prompts().error(e.message());
    }
}
