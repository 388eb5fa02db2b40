#pragma once
// FrmAlertYsyf: the due-date alert window "往来单位业务到期提醒".
#include "core/Clock.h"
#include "masterdata/FrmCorp.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class SheetGrid;
namespace alerts {
class DueAlertList;
}

// The open documents whose payment term is today or earlier, one sentence each,
// narrowed to one kind and to one partner name; a double click opens the document in
// its entry window for browsing. Print (source 3), export, refresh and the guide.
// The partner box is read-only: a click in it or a key pressed in it opens the picker.
class FrmAlertYsyf : public QDialog {
    Q_OBJECT
public:
    // today: the clock that gives the day the alerts are due by, read at every load
    // of the list.
    explicit FrmAlertYsyf(QWidget *parent = nullptr, TodayClock today = systemToday);

    SheetGrid *grid() const { return m_grid; }
    // The list on screen (never null).
    const alerts::DueAlertList &alertList() const { return *m_list; }
    QString partnerText() const;
    // The number of the document last opened by a double click.
    QString browseNumber() const { return m_browseNumber; }

    // The partner picker (pickCorp by default).
    void setCorpPicker(CorpPicker picker) { m_pickCorp = std::move(picker); }
    // A picker that takes no typing.
    void setCorpPicker(std::function<std::optional<CorpPick>(QWidget *)> picker)
    {
        m_pickCorp = ignoringTyping(std::move(picker));
    }

    static QString guideText();

public slots:
    // Lists the due documents of the kind list and the partner box.
    void loadDueAlerts();
    void pickPartner(PickTyping *typing = nullptr); // "…", a click or a key in the partner box
    void openActiveDocument(); // double click: the grid's active row
    void printAlerts();        // toolbar "打印提醒"
    void exportAlerts();       // toolbar "数据导出"
    void refresh();            // toolbar "刷新数据": every kind, all partners
    void showGuide();          // toolbar "操作指南"

private:
    void buildUi();
    void loadTypeFilterList();
    QString emptyMessage() const;
    // The list's rows not read at its load are read while the program is idle, a
    // block at a time; then the sentence column takes the widest sentence.
    void readAheadWhileIdle();
    void fitSentenceColumn();
    // A list that cannot be read leaves no list on screen.
    void showNoList();

    TodayClock m_today;
    CorpPicker m_pickCorp;
    QString m_browseNumber;
    std::shared_ptr<const alerts::DueAlertList> m_list;

    QToolBar *m_toolbar = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_corpName = nullptr;
    QPushButton *m_getCorp = nullptr;
    QComboBox *m_typeName = nullptr;
    QLabel *m_dateLine = nullptr;
    SheetGrid *m_grid = nullptr;
    QTimer *m_readTimer = nullptr;
};

// The due-date alerts of every kind and all partners, modal, owned by owner.
void openDueAlerts(QWidget *owner);
