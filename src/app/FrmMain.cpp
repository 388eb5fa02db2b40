// The main window with its side bar.
#include "app/FrmMain.h"
#include "app/FrmSystemInfo.h"
#include "app/frmAbout.h"
#include "app/frmDB.h"
#include "business/FrmBusiness.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "core/Heap.h"
#include "db/FailureCause.h"
#include "goods/FrmGoods.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/FrmEmployee.h"
#include "masterdata/FrmOperator.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/SideBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

#include <cerrno>
#include <unistd.h>

namespace {

// Runs the main window: it paints a banner, lays out the side bar below it and turns each click
// there into a window, an opened link or a message. A click arrives as group and item numbers, so
// the item table, the captions and the switch in itemClicked have to agree on the order. Closing
// goes through closeEvent, which has shutDownProgram close the other windows and then the two
// databases before it emits shutDown.
constexpr int kMinWidth = twipsToPx(3790 + 14); // at least 3790 twips: rounded up
constexpr int kMinHeight = twipsToPx(9000);
constexpr int kSideBarMarginWidth = twipsToPx(300);
constexpr int kSideBarMarginHeight = twipsToPx(1800);
constexpr int kBannerHeight = 80;

// A side-bar item's picture: a rounded tile with one character.
QIcon itemPicture(const QString &glyph, const QColor &color)
{
    QPixmap pm(32, 32);
    // A new pixmap's content is undefined; the fill also keeps the corners outside the rounded
    // tile transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, color.lighter(140));
    g.setColorAt(1, color);
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(g);
    // The half pixels put the 1-pixel outline on whole ones: centred on 1.5 it covers 1 to 2, and
    // on the far side, at 30.5, it covers 30 to 31 of the 32.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 7, 7);
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("宋体")});
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // A box of 31 rather than 32 pixels in height sets the character half a pixel higher.
    p.drawText(QRect(0, 0, 32, 31), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

FrmMain::ExternalOpener &opener()
{
    // Made at the first call and returned by reference, so one opener serves the whole program and
    // setExternalOpener can replace it in place.
    static FrmMain::ExternalOpener f = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return f;
}

} // namespace

FrmMain::FrmMain(QWidget *parent) : QWidget(parent, Qt::Window), m_sideBar(new SideBar(this))
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Qrx软件"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // 1. the window's look
    SetupFormCaption(this, SkinKind::Main);
    m_sideBar->setObjectName(QStringLiteral("SideBar"));

    // Items in table order: group, picture glyph, picture colour.
    struct ItemLook {
        int group;
        QString glyph;
        QColor color;
    };
    // An item's number is its place within its group: the third entry of group 1 is item 2 and
    // arrives in itemClicked as case 102. Moving or adding an entry means changing the captions
    // below and the cases to match.
    const QList<ItemLook> looks = {
        {0, QString(), QColor()},
        {0, QStringLiteral("帐"), QColor(200, 90, 40)},
        {1, QStringLiteral("查"), QColor(40, 120, 190)},
        {1, QStringLiteral("货"), QColor(40, 150, 110)},
        {1, QStringLiteral("期"), QColor(200, 60, 60)},
        {1, QStringLiteral("龄"), QColor(130, 80, 170)},
        {2, QStringLiteral("员"), QColor(60, 130, 60)},
        {2, QStringLiteral("商"), QColor(190, 130, 30)},
        {2, QStringLiteral("单"), QColor(50, 100, 170)},
        {3, QStringLiteral("操"), QColor(110, 110, 110)},
        {3, QStringLiteral("参"), QColor(70, 130, 150)},
        {3, QStringLiteral("库"), QColor(150, 90, 60)},
        {4, QStringLiteral("网"), QColor(40, 110, 200)},
        {4, QStringLiteral("助"), QColor(60, 150, 60)},
        {4, QStringLiteral("关"), QColor(120, 90, 160)},
    };
    // The groups must exist before items go into them. Groups and items get empty captions here;
    // step 5 sets the real ones.
    for (int g = 0; g < 5; ++g)
        m_sideBar->addGroup(QString());
    for (const ItemLook &l : looks)
        m_sideBar->addItem(l.group, QString(), l.glyph.isEmpty() ? QIcon() : itemPicture(l.glyph, l.color));
    connect(m_sideBar, &SideBar::itemClicked, this, &FrmMain::itemClicked);

    // 2. rights, 3. settings, 4. print source
    ApplyOperatorRights(appState().operatorRights);
    // An error while reading the settings is shown, and the window is still built.
    showingErrors(loadSystemSettings);
    appState().printSource = 0;

    // 5. captions
    const QStringList groups = {QStringLiteral("业务办理"), QStringLiteral("统计分析"), QStringLiteral("基础资料"),
                                QStringLiteral("系统管理"), QStringLiteral("帮    助")};
    const QList<QStringList> items = {
        {QStringLiteral(" "), QStringLiteral("业务办理")},
        {QStringLiteral("业务查询统计"), QStringLiteral("进出商品统计"), QStringLiteral("收付款到期提醒"),
         QStringLiteral("帐龄分析")},
        {QStringLiteral("公司员工管理"), QStringLiteral("商品资料设置"), QStringLiteral("往来单位设置")},
        {QStringLiteral("操作员设置"), QStringLiteral("系统参数设置"), QStringLiteral("数据库维护")},
        {QStringLiteral("公司主页"), QStringLiteral("帮助文档"), QStringLiteral("关于本软件")},
    };
    // groups and items run in parallel: both need one entry per group, and each inner list as many
    // captions as the table above has items for it.
    for (int g = 0; g < groups.size(); ++g) {
        m_sideBar->setGroupCaption(g, groups[g]);
        for (int i = 0; i < items[g].size(); ++i)
            m_sideBar->setItemCaption(g, i, items[g][i]);
    }

    // The minimum size is the client area's, the frame around it.
    setMinimumSize(outerSizeFor(this, QSize(kMinWidth, kMinHeight)));
    move(twipsToPx(270), twipsToPx(540));
    // The window opens at its smallest allowed size.
    resize(minimumSize());
}

FrmMain::~FrmMain() = default;

void FrmMain::ApplyOperatorRights(const QString &rights)
{
    // Rights 4, 5 and 6 switch groups 1, 2 and 3. Groups 0 and 4 are not touched here, so no right
    // disables them through this method.
    for (int c = 4; c <= 6; ++c)
        m_sideBar->setGroupEnabled(c - 3, rightGranted(rights, c));
}

void FrmMain::itemClicked(int group, int item)
{
    // Group and item become one number: group 3, item 1 gives 301. This stays unique while a group
    // has fewer than 100 items.
    switch (group * 100 + item) {
    case 1: // 业务办理
        openLedger(this);
        break;
    case 100: // 业务查询统计
        openStatNoPay(this);
        break;
    case 101: // 进出商品统计
        openStatGoods(this);
        break;
    case 102: // 收付款到期提醒
        openDueAlerts(this);
        break;
    case 103: // 帐龄分析
        openAgingAnalysis(this);
        break;
    case 200: // 公司员工管理
        openEmployeeList(this);
        break;
    case 201: // 商品资料设置
        openGoodsList(this);
        break;
    case 202: // 往来单位设置
        openCorpList(this);
        break;
    case 300: // 操作员设置
        openOperatorList(this);
        break;
    // The braces end the window's life before the switch is left, so its memory is already freed
    // when releaseFreedMemory runs.
    case 301: { // 系统参数设置
        FrmSystemInfo w(this);
        w.exec();
        break;
    }
    case 302: { // 数据库维护
        frmDB w(this);
        w.exec();
        break;
    }
    case 400: // 公司主页
        // A flag kept in the application state; the connection is not tested at this point.
        if (appState().isConnectNet)
            opener()(QUrl(homePage()));
        else
            prompts().info(QStringLiteral("您的电脑没有联上互联网，请联网后再进行操作！"));
        break;
    case 401: { // 帮助文档
        // An empty path stands for no help file.
        const QString help = appState().paths.helpFile();
        if (help.isEmpty())
            prompts().info(QStringLiteral("没有找到系统帮助文件！"));
        else
            opener()(QUrl::fromLocalFile(help));
        break;
    }
    case 402: { // 关于本软件
        frmAbout w(this);
        w.exec();
        break;
    }
    default:
        // " " (0.0) does nothing.
        break;
    }
    // The item's window, if it opened one, is closed again: what it read and built goes
    // back to the system.
    releaseFreedMemory();
}

QString FrmMain::homePage()
{
    return QStringLiteral("https://www.example.com/qrx/");
}

void FrmMain::setExternalOpener(ExternalOpener f)
{
    // An empty function brings back the desktop's opener, so opener() always holds something that
    // can be called.
    opener() = f ? std::move(f) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

bool FrmMain::DeleteFile(const QString &filespec)
{
    // Each failing branch only fills in the reason and falls through to the one message at the
    // end; success returns early and shows nothing.
    QString reason;
    const QFileInfo info(filespec);
    if (filespec.isEmpty() || !info.exists()) {
        reason = QStringLiteral("找不到文件“%1”。").arg(filespec);
    } else if (info.isDir()) {
        reason = QStringLiteral("“%1”是文件夹，不是文件。").arg(filespec);
    } else {
        // unlink takes the name in the system's byte encoding, which encodeName supplies, and
        // leaves the cause of a failure in errno for the text below.
        if (::unlink(QFile::encodeName(filespec).constData()) == 0)
            return true;
        reason = QStringLiteral("无法删除文件“%1”：%2").arg(filespec, describeErrno(errno));
    }
    prompts().message(QStringLiteral("错误"), QStringLiteral("删除文件发生错误，错误信息：") + reason,
                      PromptIcon::Critical, PromptButtons::Ok);
    return false;
}

void FrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A minimised window has no useful client area, so the side bar keeps its last geometry.
    if (isMinimized())
        return;
    // The minimum size keeps the client area at least 3790 x 9000 twips; the
    // banner and the side bar lie inside it, below the caption.
    const QRect client = contentsRect();
    // The margin covers both sides, and half of it is the left offset: with a margin of 20 and a
    // client 300 wide, the bar is 280 wide and starts 10 from the left. The height margin likewise
    // includes the banner above the bar.
    const int w = client.width() - kSideBarMarginWidth;
    const int h = client.height() - kSideBarMarginHeight;
    // The lower bound of 0 keeps a client area smaller than the margins from giving a negative
    // size.
    m_sideBar->setGeometry(client.left() + kSideBarMarginWidth / 2, client.top() + kBannerHeight, qMax(0, w),
                           qMax(0, h));
}

void FrmMain::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect client = contentsRect();
    // 80 - 6 = 74 pixels are painted, which leaves a gap of 6 above the side bar.
    const QRect banner(client.left(), client.top(), client.width(), kBannerHeight - 6);
    QLinearGradient g(0, banner.top(), 0, banner.bottom());
    g.setColorAt(0, QColor(90, 90, 140));
    g.setColorAt(1, QColor(150, 150, 190));
    p.fillRect(banner, g);
    QFont f = font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The title is centred in the upper 56 of the 74 pixels; the operator's name starts at 40,
    // below it.
    p.drawText(banner.adjusted(0, 0, 0, -18), Qt::AlignCenter, QStringLiteral("Qrx 应收应付"));
    f.setPixelSize(12);
    f.setBold(false);
    // The painter keeps its own copy of the font, so the changed one has to be set again.
    p.setFont(f);
    // Without an operator name the text is empty and the label is left out too.
    const QString who = appState().operatorName.isEmpty() ? QString()
                                                           : QStringLiteral("操作员：") + appState().operatorName;
    p.drawText(banner.adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop, who);
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    // A close request while the shut-down runs (a closing window asking for
    // the main window again) does nothing more.
    if (m_closing) {
        event->accept();
        return;
    }
    // Has to be set before shutDownProgram, whose close() calls can lead back into this handler.
    m_closing = true;
    shutDownProgram();
    event->accept();
    // Comes last, so listeners find the other windows asked to close and both databases closed.
    emit shutDown();
}

void FrmMain::shutDownProgram()
{
    // Every other window, then the data connection and the system connection.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // This window is skipped because its own close is already under way.
        if (w == this || !w->isWindow())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        // Dialogs are asked to close even while hidden; other windows only when visible.
        if (w->isVisible() || w->inherits("QDialog"))
            w->close();
    }
    AppState &s = appState();
    // Either connection may be null when none was set up. The windows were asked to close first,
    // so their close handlers can still use both.
    if (s.dataDb)
        s.dataDb->close(); // safe when a failed restore left it closed
    if (s.sysDb)
        s.sysDb->close();
    // Marks the shut-down as finished, while m_closing marks it as begun.
    m_shutDown = true;
}
