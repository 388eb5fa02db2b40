#pragma once
#include <QIcon>
#include <QString>
#include <QVector>
#include <QWidget>

class QToolBox;
class QToolButton;

// An Outlook-style side bar: groups of items, one group open at a time. A
// group can be made unavailable (its header and items are then inert). A click
// on an item reports the group's position and the item's position within the
// group, both counted from 0.
class SideBar : public QWidget {
    Q_OBJECT
public:
    explicit SideBar(QWidget *parent = nullptr);

    int addGroup(const QString &caption);
    int addItem(int group, const QString &caption, const QIcon &icon = QIcon());

    int groupCount() const { return int(m_groups.size()); }
    int itemCount(int group) const;
    QString groupCaption(int group) const;
    void setGroupCaption(int group, const QString &caption);
    QString itemCaption(int group, int item) const;
    void setItemCaption(int group, int item, const QString &caption);

    void setGroupEnabled(int group, bool enabled);
    bool isGroupEnabled(int group) const;

    // Opens a group (shows its items); an unavailable group cannot be opened.
    void setCurrentGroup(int group);
    int currentGroup() const;

    // The button of an item (for tests and snapshots); nullptr when there is none.
    QToolButton *itemButton(int group, int item) const;

signals:
    void itemClicked(int group, int item);

private:
    struct Group {
        QWidget *page = nullptr;
        QVector<QToolButton *> items;
    };
    QToolBox *m_box;
    QVector<Group> m_groups;
};
