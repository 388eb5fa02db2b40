// The settings window.
#include "app/FrmSystemInfo.h"
#include "app/services/SystemInfoService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/TypedLength.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

const QColor kDarkBlue(0, 0, 128);

QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

QGroupBox *frame(const QString &caption, const QRect &place, QWidget *parent)
{
    auto *f = new QGroupBox(caption, parent);
    f->setGeometry(place);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, theme::kGrey);
    p.setColor(QPalette::WindowText, kDarkBlue);
    f->setPalette(p);
    f->setFont(theme::songFont(parent->font(), 9, true));
    return f;
}

QLabel *label(const QString &text, int index, int left, int top, QGroupBox *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lblLabels%1").arg(index));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setFont(theme::songFont(parent->font(), 9, true));
    l->adjustSize();
    l->move(twipsToPx(left), twipsToPx(top));
    return l;
}

QLineEdit *box(const char *name, const QRect &place, int limit, QGroupBox *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(place);
    limitTypedLength(e, limit); // a stored text shows whole
    QPalette p = e->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    e->setPalette(p);
    e->setFont(theme::songFont(parent->parentWidget()->font(), 9, false));
    return e;
}

} // namespace

FrmSystemInfo::FrmSystemInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSystemInfo"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);
    setFixedSize(twipsToPx(8175), twipsToPx(3945));

    using namespace systeminfo;
    QGroupBox *company = frame(QStringLiteral("公司信息"), twips(120, 120, 4455, 2535), this);
    company->setObjectName(QStringLiteral("Frame1"));
    label(QStringLiteral("公司名称"), 0, 120, 540, company);
    label(QStringLiteral("公司地址"), 1, 120, 1020, company);
    label(QStringLiteral("联系电话"), 2, 120, 1500, company);
    label(QStringLiteral("公司网址"), 3, 120, 1980, company);
    m_name = box("TxtName", twips(960, 480, 3330, 305), kNameLimit, company);
    m_address = box("TxtAddress", twips(960, 960, 3330, 305), kAddressLimit, company);
    m_phone = box("TxtPhone", twips(960, 1440, 3330, 305), kPhoneLimit, company);
    m_web = box("TxtWWW", twips(960, 1920, 3330, 305), kWebLimit, company);

    QGroupBox *numbers = frame(QStringLiteral("单据起始单号"), twips(4680, 120, 3135, 2535), this);
    numbers->setObjectName(QStringLiteral("Frame2"));
    label(QStringLiteral("应收款(出货)单号"), 4, 120, 540, numbers);
    label(QStringLiteral("应付款(进货)单号"), 5, 120, 1020, numbers);
    label(QStringLiteral("结算单号"), 6, 840, 1500, numbers);
    const char *numberNames[3] = {"TxtYSCode", "TxtYFCode", "TxtJZCode"};
    // Digits only, typed or pasted; Enter moves on as Tab does.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 3; ++i) {
        QLineEdit *e = box(numberNames[i], twips(1800, 480 + 480 * i, 1185, 330), kNumberLimit, numbers);
        e->setAlignment(Qt::AlignCenter);
        e->setFont(theme::songFont(font(), 11.25, true));
        e->setValidator(digits); // in place of the typed-length one: digits are one unit each
        e->setMaxLength(kNumberLimit);
        e->installEventFilter(this);
        m_numbers[i] = e;
    }

    auto *saveButton = new QPushButton(QStringLiteral("保  存"), this);
    saveButton->setObjectName(QStringLiteral("CmdSave"));
    saveButton->setGeometry(twips(5040, 2880, 1095, 375));
    auto *closeButton = new QPushButton(QStringLiteral("退  出"), this);
    closeButton->setObjectName(QStringLiteral("CmdClose"));
    closeButton->setGeometry(twips(6480, 2880, 1095, 375));
    // No default button: Enter in a company box does nothing.
    setWindowKeys(this);
    for (QPushButton *b : {saveButton, closeButton}) {
        b->setFont(theme::songFont(font(), 9, true));
        theme::greyBackground(b);
    }
    shiftIntoClientArea(this);
    setFixedSize(outerSizeFor(this, size()));
    connect(saveButton, &QPushButton::clicked, this, &FrmSystemInfo::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The stored row, values as stored; no row leaves the boxes empty. A row that
    // cannot be read is never overwritten by boxes that do not show it.
    m_loaded = showingErrors([this] {
        if (const std::optional<CompanyInfo> info = readCompanyInfo(dataDb())) {
            m_name->setText(info->name);
            m_address->setText(info->address);
            m_phone->setText(info->phone);
            m_web->setText(info->web);
            m_numbers[0]->setText(info->ysStart);
            m_numbers[1]->setText(info->yfStart);
            m_numbers[2]->setText(info->jzStart);
        }
    });
    saveButton->setEnabled(m_loaded);
    centreOnScreen(this);
}

bool FrmSystemInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSystemInfo::save()
{
    if (!m_loaded)
        return;
    const systeminfo::CompanyInfo info{m_name->text(),       m_address->text(),    m_phone->text(),     m_web->text(),
                                       m_numbers[0]->text(), m_numbers[1]->text(), m_numbers[2]->text()};
    const systeminfo::Check check = systeminfo::checkCompanyInfo(info);
    if (check.refusal == systeminfo::Refusal::NameEmpty) {
        prompts().info(check.message);
        m_name->setFocus();
        return;
    }
    if (!showingErrors([&] { systeminfo::storeCompanyInfo(dataDb(), info); }))
        return;
    prompts().info(QStringLiteral("保存成功！"));
}
