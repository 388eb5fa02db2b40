#include "import/ImportWindow.h"

#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/ListWindow.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

ImportSpec makeSpec(ImportKind kind, const char *windowName, const char *caption, int w, int h, const char *titles,
                    const char *word, const char *catchAll)
{
    const QString x = QString::fromUtf8(word);
    ImportSpec s{kind, windowName, QString::fromUtf8(caption), w, h, QString::fromUtf8(titles), QString(), x,
                 QString::fromUtf8(catchAll)};
    return s;
}

} // namespace

const ImportSpec &importSpec(ImportKind kind)
{
    static const ImportSpec corp = [] {
        ImportSpec s = makeSpec(ImportKind::Corp, "FrmImportCorp", "往来单位信息导入", 11880, 5295,
                                "单位编号 单位名称 开户银行 银行帐号 税号 期初金额 信用额度 联系人 联系电话 单位地址 "
                                "邮政编码  备注 经办人",
                                "单位",
                                "请检查导入数据中单位编号是否有重复或者单位编号和单位名称是否有空项，导入时不允许存在此"
                                "种情况，请检查要导入的数据文件！");
        s.rules = QStringLiteral("重要说明：导入之前请将要导入的电子表格按上面的顺序排列，并且软件中单位编号是唯一的，"
                                 "所以导入数据中单位编号不允许有重复的，单位编号和单位名称不能为空，其它的项目允许导入时"
                                 "为空！右例为示意图：");
        return s;
    }();
    static const ImportSpec employee = [] {
        ImportSpec s = makeSpec(ImportKind::Employee, "FrmImportEmployee", "公司员工信息导入", 9615, 5265,
                                "员工编号 员工姓名 联系电话 家庭地址\u3000备\u3000注", "员工",
                                "请检查导入数据中员工编号是否有重复项，导入时不允许存在此种情况，请检查要导入的数据文件！");
        s.rules = QStringLiteral("重要说明：导入之前请将要导入的电子表格按上面的顺序排列，并且软件中员工编号是唯一的，"
                                 "所以导入数据中员工编号不允许有重复的，员工编号和员工姓名不能为空，其它的项目允许导入时"
                                 "为空！右例为示意图：");
        return s;
    }();
    static const ImportSpec goods = [] {
        ImportSpec s = makeSpec(ImportKind::Goods, "FrmImportGoods", "商品信息导入", 9690, 5265,
                                "商品编号 商品名称 助记符 商品类别 商品产地 计量单位 参考进价 参考销价 商品备注", "商品",
                                "请检查导入数据中商品编号是否有重复项，导入时不允许存在此种情况，请检查要导入的数据文件！");
        s.rules = QStringLiteral("重要说明：导入之前请将要导入的电子表格按上面的顺序排列，并且软件中商品编号是唯一的，"
                                 "所以导入数据中单位编号不允许有重复的，单位编号和单位名称不能为空，其它的项目允许导入时"
                                 "为空！右例为示意图：");
        return s;
    }();
    switch (kind) {
    case ImportKind::Corp: return corp;
    case ImportKind::Employee: return employee;
    case ImportKind::Goods: break;
    }
    return goods;
}

// ---------------------------------------------------------------------------
// The picture

ImportPicture::ImportPicture(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("Picture1")); }

QSize ImportPicture::sizeHint() const { return {250, 170}; }

void ImportPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect all = rect().adjusted(0, 0, -1, -1);
    p.fillRect(all, Qt::white);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(all);

    QFont small = theme::songFont(font(), 9);
    p.setFont(small);
    const QFontMetrics fm(small);

    // The sheet: a header row of column letters, a header column of row numbers.
    const int top = 28, left = 44;
    const QRect sheet(left, top, width() - left - 6, height() - top - 6);
    const int headerH = fm.height() + 4, headerW = fm.horizontalAdvance(QStringLiteral("00")) + 8;
    const int rows = 5, cols = 3;
    const int rowH = (sheet.height() - headerH) / rows;
    const int colW = (sheet.width() - headerW) / cols;
    const QColor headerFill(224, 224, 224);
    p.fillRect(QRect(sheet.left(), sheet.top(), sheet.width(), headerH), headerFill);
    p.fillRect(QRect(sheet.left(), sheet.top(), headerW, headerH + rows * rowH), headerFill);
    p.setPen(QColor(160, 160, 160));
    const int right = sheet.left() + headerW + cols * colW;
    const int bottom = sheet.top() + headerH + rows * rowH;
    for (int r = 0; r <= rows; ++r)
        p.drawLine(sheet.left(), sheet.top() + headerH + r * rowH, right, sheet.top() + headerH + r * rowH);
    p.drawLine(sheet.left(), sheet.top(), right, sheet.top());
    for (int c = 0; c <= cols; ++c)
        p.drawLine(sheet.left() + headerW + c * colW, sheet.top(), sheet.left() + headerW + c * colW, bottom);
    p.drawLine(sheet.left(), sheet.top(), sheet.left(), bottom);

    p.setPen(Qt::black);
    const QStringList sample[rows] = {{QStringLiteral("001"), QStringLiteral("华东公司"), QStringLiteral("工商银行")},
                                      {QStringLiteral("002"), QStringLiteral("华南公司"), QStringLiteral("建设银行")},
                                      {QStringLiteral("003"), QStringLiteral("华北公司"), QStringLiteral("农业银行")},
                                      {QStringLiteral("004"), QStringLiteral("西南公司"), QStringLiteral("中国银行")},
                                      {QStringLiteral("005"), QStringLiteral("东北公司"), QStringLiteral("交通银行")}};
    for (int c = 0; c < cols; ++c)
        p.drawText(QRect(sheet.left() + headerW + c * colW, sheet.top(), colW, headerH), Qt::AlignCenter,
                   QString(QChar(u'A' + c)));
    for (int r = 0; r < rows; ++r) {
        const int y = sheet.top() + headerH + r * rowH;
        p.drawText(QRect(sheet.left(), y, headerW, rowH), Qt::AlignCenter, QString::number(r + 1));
        for (int c = 0; c < cols; ++c)
            p.drawText(QRect(sheet.left() + headerW + c * colW + 3, y, colW - 4, rowH), Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(sample[r][c], Qt::ElideRight, colW - 6));
    }

    // The marks: "列数" above the letters, "行数" left of the numbers, each with an arrow.
    const QColor mark(255, 0, 0);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(mark, 1.5));
    p.setBrush(mark);
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        const QLineF line(to, from);
        QLineF a = line;
        a.setLength(6);
        a.setAngle(line.angle() + 25);
        QLineF b = line;
        b.setLength(6);
        b.setAngle(line.angle() - 25);
        QPainterPath head;
        head.moveTo(to);
        head.lineTo(a.p2());
        head.lineTo(b.p2());
        head.closeSubpath();
        p.drawPath(head);
    };
    QFont bold = theme::songFont(font(), 9, true);
    p.setFont(bold);
    const QFontMetrics bm(bold);
    const QString colWord = QStringLiteral("列数"), rowWord = QStringLiteral("行数");
    const int colMarkX = sheet.left() + headerW + colW + colW / 2;
    const QRect colText(colMarkX + 14, 4, bm.horizontalAdvance(colWord) + 2, bm.height());
    const QRect rowText(4, sheet.top() + headerH + 2 * rowH + (rowH - bm.height()) / 2,
                        bm.horizontalAdvance(rowWord) + 2, bm.height());
    arrow(QPointF(colText.left() - 2, colText.center().y()), QPointF(colMarkX, sheet.top() + 3));
    arrow(QPointF(rowText.center().x(), rowText.bottom() + 2),
          QPointF(sheet.left() + 4, sheet.top() + headerH + 3 * rowH + rowH / 2));
    p.setPen(mark);
    p.drawText(colText, Qt::AlignCenter, colWord);
    p.drawText(rowText, Qt::AlignCenter, rowWord);
}

// ---------------------------------------------------------------------------
// The window

ImportWindow::ImportWindow(ImportKind kind, QWidget *parent) : QDialog(parent), m_spec(importSpec(kind))
{
    setObjectName(QLatin1String(m_spec.windowName));
    setWindowTitle(m_spec.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetupFormCaption(this);
    // Laid out in client coordinates, then moved into the frame.
    setFixedSize(twipsToPx(m_spec.widthTwips), twipsToPx(m_spec.heightTwips));

    const int margin = 8;
    const int buttonH = 30;
    const int bottomBand = buttonH + 2 * margin;

    m_frame = new QGroupBox(QStringLiteral("第一步：设置导入文件格式"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(margin, 4, width() - 2 * margin, height() - bottomBand - 4);
    theme::greyBackground(m_frame);

    m_titles = new QLabel(m_spec.titles, m_frame);
    m_titles->setObjectName(QStringLiteral("Label1"));
    m_columnsLabel = new QLabel(QStringLiteral("对应电子表格列数："), m_frame);
    m_columnsLabel->setObjectName(QStringLiteral("Label2"));
    const int letters = sheetimport::columnCount(kind);
    for (int i = 0; i < letters; ++i) {
        auto *box = new QLineEdit(QString(QChar(u'A' + i)), m_frame);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        box->setFocusPolicy(Qt::NoFocus);
        m_letters << box;
    }
    m_picture = new ImportPicture(m_frame);
    m_rules = new QLabel(m_spec.rules, m_frame);
    m_rules->setObjectName(QStringLiteral("Label3"));
    theme::boldFrameCaption(m_frame); // after the children, which keep the plain font
    placeLetters();

    const int rulesTop = m_letters.first()->geometry().bottom() + 12;
    // The picture fills the height under the letters, the rules take the width beside it.
    const int picH = m_frame->height() - rulesTop - margin;
    const int picW = qMin(picH * 3 / 2, m_frame->width() / 2);
    m_picture->setGeometry(m_frame->width() - margin - picW, rulesTop, picW, picH);
    m_rules->setWordWrap(true);
    m_rules->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = m_rules->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_rules->setPalette(red);
    m_rules->setGeometry(margin + 4, rulesTop, m_picture->x() - 2 * margin - 8, picH);

    m_step2 = new QLabel(QStringLiteral("第二步：选择文件导入数据："), this);
    m_step2->setObjectName(QStringLiteral("Label4"));
    m_browse = new QPushButton(QStringLiteral("浏览导入文件…"), this);
    m_browse->setObjectName(QStringLiteral("CmdExport"));
    theme::greyBackground(m_browse);
    const int bandTop = height() - bottomBand + margin;
    const int buttonW = qMax(130, m_browse->sizeHint().width() + 16);
    m_browse->setGeometry(width() - margin - buttonW, bandTop, buttonW, buttonH);
    m_step2->setGeometry(margin + 4, bandTop, m_browse->x() - 2 * margin, buttonH);

    connect(m_browse, &QPushButton::clicked, this, &ImportWindow::runImport);
    setWindowKeys(this);
    shiftIntoClientArea(this);
    setFixedSize(outerSizeFor(this, size()));
    centreOnScreen(this);
}

void ImportWindow::placeLetters()
{
    // Each letter box stands centred under its title in Label1; Label2 at the left of
    // the boxes' row, Label1 starting after it where the window is wide enough.
    const QFontMetrics fm(m_titles->font());
    const int margin = 12;
    const int titlesTop = fm.height() + 8;
    const int titlesW = fm.horizontalAdvance(m_spec.titles) + 4;
    const int labelW = fm.horizontalAdvance(m_columnsLabel->text()) + 4;
    const int x0 = qMax(margin, qMin(margin + labelW, m_frame->width() - margin - titlesW));
    m_titles->setGeometry(x0, titlesTop, titlesW, fm.height() + 2);
    const int boxH = fm.height() + 8;
    const int boxTop = titlesTop + fm.height() + 6;
    m_columnsLabel->setGeometry(margin, boxTop, labelW, boxH);

    // The titles in order; blanks and ideographic blanks separate them, but "备　注" is one.
    QStringList titles;
    switch (m_spec.kind) {
    case ImportKind::Employee:
        titles = {QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("联系电话"),
                  QStringLiteral("家庭地址"), QStringLiteral("备\u3000注")};
        break;
    default: titles = m_spec.titles.split(QLatin1Char(' '), Qt::SkipEmptyParts); break;
    }
    int from = 0;
    for (int i = 0; i < m_letters.size() && i < titles.size(); ++i) {
        const int at = m_spec.titles.indexOf(titles[i], from);
        from = at + int(titles[i].size());
        const int left = x0 + fm.horizontalAdvance(m_spec.titles.left(at));
        const int w = fm.horizontalAdvance(titles[i]);
        const int boxW = qMax(20, qMin(w - 4, 32));
        m_letters[i]->setGeometry(left + (w - boxW) / 2, boxTop, boxW, boxH);
    }
}

void ImportWindow::runImport()
{
    prompts().info(QStringLiteral("导入之前请先按照导入第一步的导入格式编辑好往来单位档案再进行第二步操作！"));
    const std::optional<QString> path = prompts().openFile(QString(), QStringLiteral("电子表格(*.xls)|*.xls"));
    if (!path)
        return;

    auto rowMessage = [](const sheetimport::Result &r, const QString &tail) {
        return QStringLiteral("软件检测到导入数据") + sheetimport::rowWords(r) + tail;
    };
    auto plain = [](const QString &text) {
        prompts().message(PromptService::kInfoTitle, text, PromptIcon::None, PromptButtons::Ok);
    };
    const QString &w = m_spec.word;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const sheetimport::Result r = sheetimport::importFile(dataDb(), m_spec.kind, *path);
    QApplication::restoreOverrideCursor();

    // Each refusal: its message, then on a line of its own what exactly was found where.
    auto withCause = [&r](const QString &message) {
        return r.cause.isEmpty() ? message : message + kLineBreak + r.cause;
    };
    switch (r.outcome) {
    case sheetimport::Outcome::Unreadable:
        prompts().info(withCause(QStringLiteral("文件正在编辑或非Excel文件，导入失败！")));
        return;
    case sheetimport::Outcome::EmptyCode:
        plain(withCause(
            rowMessage(r, QStringLiteral("的%1编号为空，导入时不允许%1编号为空，请修改导入数据后再重新导入！").arg(w))));
        return;
    case sheetimport::Outcome::ExistingCode:
        plain(rowMessage(r, QStringLiteral("的%1编号").arg(w)) + r.code
              + QStringLiteral("与软件中已有的数据中的%1编号相同，导入时不允许存在此种情况，请修改导入数据后再重新导入！").arg(w));
        return;
    case sheetimport::Outcome::EmptyName:
        plain(withCause(
            rowMessage(r, QStringLiteral("的%1名称为空，导入时不允许%1名称为空，请修改导入数据后再重新导入！").arg(w))));
        return;
    case sheetimport::Outcome::HiddenSheet:
        prompts().info(r.cause);
        return;
    case sheetimport::Outcome::CodeTwice:
    case sheetimport::Outcome::BadCell:
    case sheetimport::Outcome::Failed:
        prompts().info(withCause(m_spec.catchAll));
        return;
    case sheetimport::Outcome::Imported: break;
    }
    if (r.written > 0)
        m_wrote = true;
    // The list behind repaints; it reloads its rows when this window closes.
    if (m_list)
        m_list->update();
    // Rows from more than one sheet, or a sheet left out: which, and how many rows each.
    const QString sheets = sheetimport::sheetLines(r);
    plain(sheets.isEmpty() ? QStringLiteral("导入成功！") : QStringLiteral("导入成功！") + kLineBreak + sheets);
}
