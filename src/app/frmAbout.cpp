// The about box.
#include "app/frmAbout.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

// The picture across the top: the program's name on a blue band.
QPixmap topPicture(const QSize &size, const QFont &base)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(60, 70, 140));
    g.setColorAt(1, QColor(150, 160, 210));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    for (int x = -size.height(); x < size.width(); x += 18)
        p.drawLine(x, size.height(), x + size.height(), 0);
    QFont title = theme::songFont(base, 22, true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size.width(), size.height() * 2 / 3), Qt::AlignCenter, QStringLiteral("Qrx 应收应付"));
    p.setFont(theme::songFont(base, 10, false));
    p.drawText(QRect(0, size.height() / 2, size.width(), size.height() / 2), Qt::AlignCenter,
               QStringLiteral("应收应付管理软件"));
    return pm;
}

} // namespace

QString frmAbout::versionLine(const QString &softVer)
{
    return QStringLiteral("欢迎使用Qrx应收应付管理软件V") + softVer.trimmed();
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);
    setWindowTitle(QStringLiteral("版权说明 "));
    setFixedSize(twipsToPx(4770), twipsToPx(4710));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("PicBox"));
    picture->setGeometry(twips(0, 0, 4650, 1785));
    picture->setPixmap(topPicture(picture->size(), font()));

    auto *version = new QLabel(versionLine(appState().softVer), this);
    version->setObjectName(QStringLiteral("Label3"));
    version->setGeometry(twips(720, 1920, 3255, 255));

    // An etched rule: a grey line with a white one below it.
    auto *grey = new QFrame(this);
    grey->setObjectName(QStringLiteral("Line1_1"));
    grey->setGeometry(0, twipsToPx(3360), width(), 1);
    grey->setStyleSheet(QStringLiteral("background: rgb(128,128,128)"));
    auto *white = new QFrame(this);
    white->setObjectName(QStringLiteral("Line1_0"));
    white->setGeometry(0, twipsToPx(3360) + 1, width(), 2);
    white->setStyleSheet(QStringLiteral("background: white"));

    auto *slogan = new QLabel(QStringLiteral("我们的努力使您的工作变得简单！"), this);
    slogan->setObjectName(QStringLiteral("Label1"));
    slogan->setGeometry(twips(240, 3480, 4695, 255));
    QFont sf = slogan->font();
    sf.setFamilies({QStringLiteral("华文行楷"), QStringLiteral("STXingkai"), QStringLiteral("AR PL UKai CN"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    sf.setPointSizeF(14.25);
    slogan->setFont(sf);
    QPalette sp = slogan->palette();
    sp.setColor(QPalette::WindowText, Qt::red);
    slogan->setPalette(sp);
    slogan->adjustSize();

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(twips(3360, 3840, 1020, 345));
    theme::greyBackground(ok);
    // "确定" answers Enter and Escape.
    setWindowKeys(this, ok, ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    shiftIntoClientArea(this);
    setFixedSize(outerSizeFor(this, size()));
    centreOnScreen(this);
}
