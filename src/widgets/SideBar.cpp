/*
 * Builds a side bar of captioned groups on a QToolBox, where each page holds a column of icon
 * buttons and a click is reported as a group number and an item number. Both count from 0 in the
 * order of adding. A group is appended to the tool box and to m_groups together, so one index
 * serves both, and the methods here rely on that match.
 */
#include "widgets/SideBar.h"

#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

SideBar::SideBar(QWidget *parent) : QWidget(parent), m_box(new QToolBox(this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_box);
    m_box->setObjectName(QStringLiteral("SideBarGroups"));
    m_box->setFrameShape(QFrame::StyledPanel);
    QPalette p = m_box->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 160));
    p.setColor(QPalette::Button, QColor(214, 211, 206));
    m_box->setPalette(p);
}

int SideBar::addGroup(const QString &caption)
{
    Group g;
    g.page = new QWidget;
    g.page->setObjectName(QStringLiteral("SideBarGroup%1").arg(m_groups.size()));
    g.page->setAutoFillBackground(true);
    QPalette p = g.page->palette();
    // QToolBox paints its pages in the Button role.
    p.setColor(QPalette::Window, QColor(128, 128, 160));
    p.setColor(QPalette::Button, QColor(128, 128, 160));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::WindowText, Qt::white);
    g.page->setPalette(p);
    auto *lay = new QVBoxLayout(g.page);
    lay->setContentsMargins(4, 10, 4, 10);
    lay->setSpacing(14);
    // The stretch pushes the buttons to the top of the page; addItem relies on it being the last
    // layout entry.
    lay->addStretch(1);
    // The tool box takes ownership of the page, which was created without a parent.
    m_box->addItem(g.page, caption);
    m_groups.append(g);
    return int(m_groups.size()) - 1;
}

int SideBar::addItem(int group, const QString &caption, const QIcon &icon)
{
    if (group < 0 || group >= m_groups.size())
        return -1;
    Group &g = m_groups[group];
    auto *b = new QToolButton(g.page);
    const int item = int(g.items.size());
    b->setObjectName(QStringLiteral("SideBarItem%1_%2").arg(group).arg(item));
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *lay = static_cast<QVBoxLayout *>(g.page->layout());
    // Inserts before the closing stretch: with two buttons the layout counts 3 entries, so the
    // third button goes in at index 2.
    lay->insertWidget(lay->count() - 1, b, 0, Qt::AlignHCenter);
    // Captures the numbers, not the reference g, which would dangle once m_groups reallocates for
    // a further group.
    connect(b, &QToolButton::clicked, this, [this, group, item] {
        if (isGroupEnabled(group))
            emit itemClicked(group, item);
    });
    g.items.append(b);
    return item;
}

int SideBar::itemCount(int group) const
{
    return group >= 0 && group < m_groups.size() ? int(m_groups[group].items.size()) : 0;
}

QString SideBar::groupCaption(int group) const { return m_box->itemText(group); }

void SideBar::setGroupCaption(int group, const QString &caption) { m_box->setItemText(group, caption); }

QString SideBar::itemCaption(int group, int item) const
{
    const QToolButton *b = itemButton(group, item);
    return b ? b->text() : QString();
}

void SideBar::setItemCaption(int group, int item, const QString &caption)
{
    if (QToolButton *b = itemButton(group, item))
        b->setText(caption);
}

void SideBar::setGroupEnabled(int group, bool enabled)
{
    if (group < 0 || group >= m_groups.size())
        return;
    // Disables the group's tab; the page is a separate widget and needs its own call to disable
    // its buttons.
    m_box->setItemEnabled(group, enabled);
    m_groups[group].page->setEnabled(enabled);
}

bool SideBar::isGroupEnabled(int group) const
{
    return group >= 0 && group < m_groups.size() && m_box->isItemEnabled(group);
}

// A disabled or unknown group leaves the current one open.
void SideBar::setCurrentGroup(int group)
{
    if (isGroupEnabled(group))
        m_box->setCurrentIndex(group);
}

// Gives -1 while there are no groups.
int SideBar::currentGroup() const { return m_box->currentIndex(); }

// Returns nullptr for a number out of range, which itemCaption turns into an empty text and
// setItemCaption ignores.
QToolButton *SideBar::itemButton(int group, int item) const
{
    if (group < 0 || group >= m_groups.size() || item < 0 || item >= m_groups[group].items.size())
        return nullptr;
    return m_groups[group].items[item];
}
