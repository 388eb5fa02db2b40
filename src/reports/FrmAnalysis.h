#pragma once
// FrmAnalysis: the aging analysis window "往来单位帐龄分析".
#include "core/Clock.h"
#include "masterdata/FrmCorp.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class DateBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class SheetGrid;
namespace aging {
class AgingDocuments;
}

// How long the partners' open documents have been outstanding on a cut-off date: the
// report of all partners, or of the partners whose name stands in the partner box, with
// print (source 4), export, refresh and the guide. The partner box takes a picked or a
// typed name; a typed name counts from the next rebuild.
class FrmAnalysis : public QDialog {
    Q_OBJECT
public:
    // today: the clock that gives the day the cut-off date starts at and returns to
    // on refresh, read at the load and at each refresh.
    explicit FrmAnalysis(QWidget *parent = nullptr, TodayClock today = systemToday);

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
    // A new cut-off date: the documents read for the partner box are aged anew in
    // memory (they do not depend on the date); a partner box changed since they were
    // read rebuilds the report.
    void cutOffChanged();
    void pickPartner();    // "…"
    void printReport();    // toolbar "打印帐龄"
    void exportReport();   // toolbar "数据导出"
    void refresh();        // toolbar "刷新数据": today, all partners
    void showGuide();      // toolbar "操作指南"

private:
    void buildUi();
    // Column 单位编号 wide enough for the subtotal label of the largest block.
    void fitSubtotalLabels();
    void showNoReport();

    TodayClock m_today;
    CorpPicker m_pickCorp;
    // The documents of the last build and the partner box they were read for.
    std::shared_ptr<const aging::AgingDocuments> m_documents;
    QString m_documentsPartner;

    QToolBar *m_toolbar = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_corpName = nullptr;
    QPushButton *m_getCorp = nullptr;
    DateBox *m_beginDate = nullptr;
    SheetGrid *m_grid = nullptr;
};

// The aging analysis for all partners as of today, modal, owned by owner.
void openAgingAnalysis(QWidget *owner);
