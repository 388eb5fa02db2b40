#pragma once
// FrmAnalysis: the aging analysis window "往来单位帐龄分析".
#include "masterdata/FrmCorp.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class DateBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class SheetGrid;

// How long the partners' open documents have been outstanding on a cut-off date: the
// report of all partners, or of the partners whose name stands in the partner box, with
// print (source 4), export, refresh and the guide. The partner box takes a picked or a
// typed name; a typed name counts from the next rebuild.
class FrmAnalysis : public QDialog {
    Q_OBJECT
public:
    // today: the day the cut-off date starts at and returns to on refresh.
    explicit FrmAnalysis(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());

    SheetGrid *grid() const { return m_grid; }
    QString partnerText() const;
    QDate cutOff() const;

    // The partner picker (pickCorp by default).
    using CorpPicker = std::function<std::optional<CorpPick>(QWidget *)>;
    void setCorpPicker(CorpPicker picker) { m_pickCorp = std::move(picker); }

    static QString guideText();

public slots:
    // Rebuilds the report from the partner box and the cut-off date.
    void buildAgingGrid();
    void pickPartner();    // "…"
    void printReport();    // toolbar "打印帐龄"
    void exportReport();   // toolbar "数据导出"
    void refresh();        // toolbar "刷新数据": today, all partners
    void showGuide();      // toolbar "操作指南"

private:
    void buildUi();

    QDate m_today;
    CorpPicker m_pickCorp;

    QToolBar *m_toolbar = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_corpName = nullptr;
    QPushButton *m_getCorp = nullptr;
    DateBox *m_beginDate = nullptr;
    SheetGrid *m_grid = nullptr;
};

// The aging analysis for all partners as of today, modal, owned by owner.
void openAgingAnalysis(QWidget *owner);
