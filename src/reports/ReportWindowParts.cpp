/*
 * Builds the conditions frame and the report grid that a report window places under its toolbar,
 * from positions in twips that are turned into pixels one value at a time. The widgets are
 * children of the window or of the frame, so Qt deletes them with their parent and the returned
 * pointers own nothing. No signal is connected here: the calling window wires the picker button
 * and gives the grid its report.
 */
#include "reports/ReportWindowParts.h"
#include "widgets/Geometry.h"
#include "widgets/SheetGrid.h"
#include "widgets/Theme.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QFont conditionFont(const QDialog *window)
{
    QFont plain = window->font();
    plain.setBold(false);
    return plain;
}

PartnerConditions makePartnerConditions(QDialog *window, const QString &caption, int widthTwips)
{
    const QFont plain = conditionFont(window);
    PartnerConditions c;
    c.frame = new QGroupBox(caption, window);
    c.frame->setObjectName(QStringLiteral("Frame1"));
    c.frame->setFont(theme::songFont(window->font(), 9, true));
    // 120 twips stay free at each side: a width of 14175 gives a frame of 13935. The frame ends at
    // 870 + 720 = 1590, 90 above the top of the grid.
    c.frame->setGeometry(twipsToPx(120), twipsToPx(870), twipsToPx(widthTwips - 240), twipsToPx(720));
    theme::greyBackground(c.frame);

    auto *nameLabel = new QLabel(QStringLiteral("单位名称："), c.frame);
    nameLabel->setFont(plain);
    nameLabel->setGeometry(twipsToPx(240), twipsToPx(300), twipsToPx(975), twipsToPx(300));
    c.corpName = new QLineEdit(c.frame);
    c.corpName->setObjectName(QStringLiteral("TxtCorpName"));
    c.corpName->setFont(plain);
    c.corpName->setGeometry(twipsToPx(1215), twipsToPx(280), twipsToPx(3255), twipsToPx(315));
    c.getCorp = new QPushButton(QStringLiteral("…"), c.frame);
    c.getCorp->setObjectName(QStringLiteral("CmdGetCorp"));
    c.getCorp->setFont(plain);
    c.getCorp->setGeometry(twipsToPx(4500), twipsToPx(280), twipsToPx(330), twipsToPx(315));
    theme::greyBackground(c.getCorp);
    return c;
}

SheetGrid *makeReportGrid(QDialog *window, int widthTwips, int heightTwips)
{
    auto *grid = new SheetGrid(window);
    grid->setObjectName(QStringLiteral("FpSpreadMain"));
    grid->setFont(conditionFont(window));
    // The height leaves 120 twips below the grid: a window of 10065 gives 10065 - 1680 - 120 =
    // 8265.
    grid->setGeometry(twipsToPx(120), twipsToPx(1680), twipsToPx(widthTwips - 240),
                      twipsToPx(heightTwips - 1680 - 120));
    grid->SetLocked(true);
    grid->SetLockEnforced(true);
    grid->SetShadeColor(theme::kGrey);
    grid->SetSurroundColor(theme::kGrey);
    return grid;
}
