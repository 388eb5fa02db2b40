// The log-in window.
#include "app/frmLogin.h"
#include "app/services/LoginService.h"
#include "core/AppState.h"
#include "chrome/ToolTip.h"
#include "chrome/Transparent.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

namespace {

// Each of the four values is converted on its own, at 15 twips to a pixel: the background's 7380 x
// 3345 twips become 492 x 223 pixels.
QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

// Painted by backgroundPicture() and handed to MakeTransparentRegion() in the constructor, so both
// must use the same value, and nothing meant to stay visible in the background may be painted in
// it.
const QRgb kCutAway = qRgb(255, 0, 0);
const QString kTipTitle = QStringLiteral("欢迎使用Qrx应收应付系统！");

using login::trimBlanks;

// Shows the password as "*".
class StarPasswordStyle : public QProxyStyle {
public:
    // The line edit asks its style which character masks a password. Only that one hint is
    // answered here; the others go on to the base style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Paints a rounded button with a vertical gradient derived from the face colour, on a transparent
// ground so that the panel shows round its corners.
QPixmap buttonPicture(const QSize &size, const QColor &face)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, face.lighter(125));
    g.setColorAt(1, face.darker(115));
    p.setPen(QPen(face.darker(160), 1));
    p.setBrush(g);
    // The half-pixel inset puts the 1-pixel outline on whole pixels: at 2.5 it covers exactly 2 to
    // 3, which keeps the straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(2.5, 2.5, size.width() - 5, size.height() - 5), 12, 12);
    return pm;
}

// The drawing uses fixed pixel positions reaching x = 54 and y = 56, whatever size is passed. The
// title label is 158 x 61, so it fits; a label smaller than the drawing would clip it.
QPixmap titlePicture(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A stylised ledger: two overlapping pages and a coin.
    p.setPen(QPen(QColor(120, 80, 40), 1.5));
    p.setBrush(QColor(255, 248, 230));
    p.drawRoundedRect(QRectF(4, 20, 34, 36), 3, 3);
    p.setBrush(QColor(250, 236, 205));
    p.drawRoundedRect(QRectF(12, 12, 34, 36), 3, 3);
    p.setPen(QPen(QColor(170, 130, 90), 1));
    // Gives four ruled lines, at y = 20, 26, 32 and 38, inside the front page. The coin is painted
    // afterwards and covers their lower right ends.
    for (int y = 20; y < 44; y += 6)
        p.drawLine(QPointF(17, y), QPointF(41, y));
    p.setPen(QPen(QColor(150, 100, 0), 1.5));
    p.setBrush(QColor(250, 200, 60));
    p.drawEllipse(QRectF(34, 34, 20, 20));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(150, 100, 0));
    p.drawText(QRectF(34, 34, 20, 20), Qt::AlignCenter, QStringLiteral("¥"));
    return pm;
}

} // namespace

// Builds the picture that serves three ends: its size becomes the window's size, its red pixels
// mark what is cut away, and paintEvent() draws it as the window's face. The outline has to be
// filled first, while antialiasing is still off.
QPixmap frmLogin::backgroundPicture()
{
    const QSize size(twipsToPx(7380), twipsToPx(3345));
    // A format without alpha: every pixel is a plain opaque colour that can be compared with
    // kCutAway.
    QImage img(size, QImage::Format_RGB32);
    img.fill(kCutAway); // everything not painted below is cut away
    QPainter p(&img);
    // No antialiasing at the outline: its pixels must be either red or not.
    const QRect body(6, 6, size.width() - 12, size.height() - 12);
    QPainterPath outline;
    outline.addRoundedRect(body, 22, 22);
    QLinearGradient back(0, body.top(), 0, body.bottom());
    back.setColorAt(0, QColor(255, 246, 225));
    back.setColorAt(1, QColor(236, 214, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawPath(outline);
    // Smoothing is allowed from here on because the later shapes lie inside the body. The border
    // below, 2 pixels wide and inset by 2, covers 1 to 3 pixels inside the edge, so it does not
    // blend with the red.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 105, 50), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(body).adjusted(2, 2, -2, -2), 20, 20);

    // Left panel behind the title and the two buttons.
    p.setPen(QPen(QColor(190, 150, 95), 1));
    p.setBrush(QColor(246, 226, 186));
    p.drawRoundedRect(QRectF(16, 14, 170, 194), 14, 14);

    // Boxes behind the name list and the password box.
    const QRect user = twips(3360, 1320, 1550, 300).adjusted(-3, -3, 3, 3);
    const QRect pwd = twips(5520, 1400, 1335, 210).adjusted(-6, -5, 6, 5);
    p.setPen(QPen(QColor(150, 105, 50), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(user), 4, 4);
    p.drawRoundedRect(QRectF(pwd), 4, 4);

    // The program's name under the fields.
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(160, 110, 50));
    p.drawText(QRect(205, 140, 270, 40), Qt::AlignCenter, QStringLiteral("Qrx 应收应付"));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(130, 95, 55));
    p.drawText(QRect(205, 178, 270, 20), Qt::AlignCenter, QStringLiteral("往来帐款管理系统"));
    p.end();
    return QPixmap::fromImage(img);
}

// Places the child widgets at fixed positions, then shapes the window, fills the lists and
// attaches the tips. An SqlError from loadOperators() leaves the constructor; the widgets are
// children of the window and are deleted with it.
frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_background(backgroundPicture()),
      m_cmbUser(new QComboBox(this)),
      m_cmbUserId(new QComboBox(this)),
      m_txtPwd(new QLineEdit(this)),
      m_imgLogin(new QLabel(this)),
      m_imgCancel(new QLabel(this)),
      m_lblOk(new QLabel(QStringLiteral("确定"), this)),
      m_lblCancel(new QLabel(QStringLiteral(" 取消"), this))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login screen"));
    // Exactly the picture's size, so that paintEvent() can draw it unscaled at the origin.
    setFixedSize(m_background.size());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Without tracking, move events arrive only while a button is held, and the captions would not
    // change back to black when the pointer merely passes over the window.
    setMouseTracking(true);
    QFont f = font();
    setFont(theme::songFont(f));

    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("imgTitlebar"));
    title->setGeometry(twips(340, 120, 2370, 915));
    title->setPixmap(titlePicture(title->size()));

    auto *caption = new QLabel(QStringLiteral("系统登录"), this);
    caption->setObjectName(QStringLiteral("Label6"));
    caption->setGeometry(twips(1170, 315, 915, 255));
    caption->setAutoFillBackground(true);
    caption->setAlignment(Qt::AlignCenter);
    QPalette cp = caption->palette();
    cp.setColor(QPalette::Window, QColor(222, 189, 140));
    caption->setPalette(cp);

    // The captions stand clear above their boxes.
    auto *userLabel = new QLabel(QStringLiteral("用户名"), this);
    userLabel->setObjectName(QStringLiteral("Label1"));
    userLabel->setGeometry(twips(3360, 990, 735, 255));
    auto *pwdLabel = new QLabel(QStringLiteral("密码"), this);
    pwdLabel->setObjectName(QStringLiteral("Label2"));
    pwdLabel->setGeometry(twips(5400, 990, 975, 255));

    m_cmbUser->setObjectName(QStringLiteral("CmbUser"));
    m_cmbUser->setEditable(true);
    // A typed name must not become a new row: m_cmbUser would then have a row without a matching
    // code in m_cmbUserId.
    m_cmbUser->setInsertPolicy(QComboBox::NoInsert);
    m_cmbUser->setGeometry(twips(3360, 1320, 1550, 300));
    // Hidden companion of m_cmbUser: row i holds the code of the operator named in row i there.
    // The two lists must be filled and indexed together.
    m_cmbUserId->setObjectName(QStringLiteral("CmbUserId"));
    m_cmbUserId->setGeometry(twips(3360, 1320, 1550, 300));
    m_cmbUserId->hide();

    m_txtPwd->setObjectName(QStringLiteral("TxtPwd"));
    m_txtPwd->setGeometry(twips(5520, 1400, 1335, 210));
    m_txtPwd->setFrame(false);
    m_txtPwd->setEchoMode(QLineEdit::Password);
    auto *starStyle = new StarPasswordStyle;
    // setStyle() does not take ownership, so the style is made a child of the password box and is
    // deleted with it.
    starStyle->setParent(m_txtPwd);
    m_txtPwd->setStyle(starStyle);
    QFont pf = m_txtPwd->font();
    pf.setFamilies(theme::sansFamilies());
    pf.setPointSizeF(9.75);
    m_txtPwd->setFont(pf);
    m_txtPwd->installEventFilter(this);

    m_imgLogin->setObjectName(QStringLiteral("imgLogin"));
    m_imgLogin->setGeometry(twips(880, 940, 1125, 675));
    m_imgLogin->setPixmap(buttonPicture(m_imgLogin->size(), QColor(247, 206, 132)));
    m_imgCancel->setObjectName(QStringLiteral("imgCancel"));
    m_imgCancel->setGeometry(twips(910, 1660, 1095, 615));
    m_imgCancel->setPixmap(buttonPicture(m_imgCancel->size(), QColor(247, 206, 132)));

    // Each caption centred on its button picture.
    m_lblOk->setObjectName(QStringLiteral("Label3"));
    m_lblOk->resize(twipsToPx(540), twipsToPx(300));
    m_lblOk->move(m_imgLogin->geometry().center() - QPoint(m_lblOk->width() / 2, m_lblOk->height() / 2));
    m_lblCancel->setObjectName(QStringLiteral("Label5"));
    m_lblCancel->resize(twipsToPx(615), twipsToPx(195));
    m_lblCancel->move(m_imgCancel->geometry().center() - QPoint(m_lblCancel->width() / 2, m_lblCancel->height() / 2));
    for (QLabel *l : {m_lblOk, m_lblCancel}) {
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        QPalette lp = l->palette();
        lp.setColor(QPalette::Window, QColor(247, 206, 132));
        lp.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(lp);
        l->setCursor(Qt::PointingHandCursor);
    }
    // Labels have no click signal; eventFilter() turns mouse releases on these four into log-in or
    // cancel, and moves over the pictures into the red caption.
    for (QLabel *l : {m_imgLogin, m_imgCancel, m_lblOk, m_lblCancel}) {
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }
    m_imgLogin->setCursor(Qt::PointingHandCursor);
    m_imgCancel->setCursor(Qt::PointingHandCursor);
    // Caption and picture are siblings on the same spot, so the stacking order decides that the
    // caption is seen.
    m_lblOk->raise();
    m_lblCancel->raise();

    // The password box comes before the name box in the tab order.
    m_txtPwd->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_txtPwd, m_cmbUser);

    // activated also fires when the user picks the entry that is already current, where
    // currentIndexChanged stays silent.
    connect(m_cmbUser, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { m_cmbUserId->setCurrentIndex(i); });
    connect(m_cmbUser, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Emptying the list reports -1; loadOperators() clears the code list itself.
        if (i >= 0)
            m_cmbUserId->setCurrentIndex(i);
    });
    connect(m_txtPwd, &QLineEdit::returnPressed, this, &frmLogin::CheckLogin);

    // 1. the shape, from the window's own picture
    MakeTransparentRegion(this, kCutAway);
    // 2-4. the operators
    loadOperators();
    // 6. the two balloon tips
    m_userTip = new BalloonTip(this);
    m_userTip->CreateBalloon(m_cmbUser, QStringLiteral("初始登录名为管理员,密码为空！"), BalloonTip::kBalloonStyle,
                             false, kTipTitle, BalloonTip::InfoIcon);
    m_pwdTip = new BalloonTip(this);
    m_pwdTip->CreateBalloon(m_txtPwd, QStringLiteral("初始登录名为管理员,密码为空！建议首次使用后设置登录密码！"),
                            BalloonTip::kBalloonStyle, false, kTipTitle, BalloonTip::InfoIcon);

    // Only the cancel picture or its caption ends the log-in; a stray Escape does not.
    setWindowKeys(this);
    centreOnScreen(this);
    // The first operator is already selected, so the user can start with the password.
    m_txtPwd->setFocus();
}

frmLogin::~frmLogin() = default;

// Reads the operators before clearing anything, so a failing query leaves both lists as they were.
void frmLogin::loadOperators()
{
    const QVector<login::Operator> operators = login::listOperators(dataDb());
    m_cmbUser->clear();
    m_cmbUserId->clear();
    for (const login::Operator &o : operators) {
        // The code goes in before the name: the first name added to the empty list becomes current
        // at once, and the connected handler then selects the same row here.
        m_cmbUserId->addItem(o.code);
        m_cmbUser->addItem(o.name);
    }
    if (m_cmbUser->count() > 0) {
        m_cmbUser->setCurrentIndex(0);
        m_cmbUserId->setCurrentIndex(0);
    }
}

int frmLogin::chosenOperator() const
{
    const QString typed = trimBlanks(m_cmbUser->currentText());
    const int current = m_cmbUserId->currentIndex();
    // Typing changes the text but not necessarily the index, so the current row counts only if its
    // name still matches. This also keeps namesakes apart: with the same name in rows 0 and 2,
    // choosing row 2 gives 2, whereas the search below would give 0.
    if (current >= 0 && current < m_cmbUser->count() && trimBlanks(m_cmbUser->itemText(current)) == typed)
        return current;
    // A name typed rather than chosen: the first listed operator of that name.
    for (int i = 0; i < m_cmbUser->count(); ++i)
        if (trimBlanks(m_cmbUser->itemText(i)) == typed)
            return i;
    return -1;
}

// Finds the operator's row, has the password checked against that row's code, and closes the
// window only when access is granted. After a refusal or a database error the window stays open
// for another try.
void frmLogin::CheckLogin()
{
    try {
        const int at = chosenOperator();
        login::Granted granted;
        // A name that matches no row is refused without asking the database. The code is trimmed,
        // but the password is passed exactly as typed.
        const login::Refusal refusal =
            at >= 0 ? login::checkPassword(dataDb(), trimBlanks(m_cmbUserId->itemText(at)), m_txtPwd->text(), &granted)
                    : login::Refusal::UnknownOperator;
        if (refusal == login::Refusal::UnknownOperator) {
            prompts().info(QStringLiteral("用户名输入不正确,请重新输入!"));
            m_cmbUser->setFocus();
            return;
        }
        if (refusal == login::Refusal::WrongPassword) {
            prompts().info(QStringLiteral("登陆密码输入不正确,请重新输入!"));
            m_txtPwd->setFocus();
            return;
        }
        // Written only once both refusals are ruled out, and before accept(), so the operator is
        // in place when exec() returns.
        AppState &s = appState();
        s.operatorName = trimBlanks(m_cmbUser->itemText(at));
        s.operatorCode = granted.code;
        s.operatorRights = granted.rights;
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    m_userTip->hideTip();
    m_pwdTip->hideTip();
    accept();
}

void frmLogin::cancelLogin()
{
    // Calls the base class directly, so exec() returns Rejected and appState() is left untouched.
    QDialog::reject();
}

void frmLogin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void frmLogin::mouseMoveEvent(QMouseEvent *e)
{
    // Over the free area both button captions turn black again.
    for (QLabel *l : {m_lblOk, m_lblCancel}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(lp);
    }
    QDialog::mouseMoveEvent(e);
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtPwd && event->type() == QEvent::FocusIn) {
        // Queued so that it runs after the current event: when a click brings the focus, the mouse
        // press that follows would otherwise place the cursor and drop the selection.
        QMetaObject::invokeMethod(m_txtPwd, [this] { m_txtPwd->selectAll(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseMove) {
        if (watched == m_imgLogin || watched == m_imgCancel) {
            QLabel *l = watched == m_imgLogin ? m_lblOk : m_lblCancel;
            QPalette lp = l->palette();
            lp.setColor(QPalette::WindowText, QColor(255, 0, 0));
            l->setPalette(lp);
            return true; // not on to the window, whose handler turns the captions black
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // The release goes to the widget that was pressed even if the pointer has left it.
        // Checking the position lets the user call off a click by dragging away before letting go.
        if (me->button() == Qt::LeftButton && w && w->rect().contains(me->position().toPoint())) {
            if (watched == m_imgLogin || watched == m_lblOk) {
                CheckLogin();
                return true;
            }
            if (watched == m_imgCancel || watched == m_lblCancel) {
                cancelLogin();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
