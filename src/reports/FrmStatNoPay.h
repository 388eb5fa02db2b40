#pragma once
// FrmStatNoPay: the partner business statistics window "往来单位业务统计分析".
#include "reports/StatFilterFrame.h"
#include "reports/services/StatNoPayPanel.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class SheetGrid;

// The documents of a date range with settled amounts and balances (optionally with
// the settlements that touched them), or sums per partner or per handler, and the
// four totals of "查询结果合计". The filter frame follows the panel rules of
// statnopay::apply: every change of a control, by the user or by code, is one
// action, answered by writing the whole panel back into the controls and by one
// requery.
class FrmStatNoPay : public QDialog {
    Q_OBJECT
public:
    explicit FrmStatNoPay(QWidget *owner = nullptr);

    StatFilterFrame *filterFrame() const { return m_filter; }
    SheetGrid *grid() const { return m_grid; }
    const statnopay::Panel &panel() const { return m_panel; }
    // The totals' value labels: labYSSum, labYFSum, labJZSum, labTotalSum.
    QLabel *totalLabel(int index) const { return m_totals[index]; }
    // How many requeries ran since the window opened (the load's one included).
    int requeryCount() const { return m_requeries; }

public slots:
    void printReport();   // 打印报表
    void refreshStats();  // 刷新统计
    void exportReport();  // 报表导出
    void showGuide();     // 操作指南

private:
    void act(const statnopay::PanelEvent &event);
    // Fills the partner and handler lists; false when their query failed.
    bool loadLists();
    void requery();
    void showTotals(const statnopay::Totals *totals);

    StatToolbar m_toolbar;
    StatFilterFrame *m_filter = nullptr;
    SheetGrid *m_grid = nullptr;
    QGroupBox *m_totalsFrame = nullptr;
    QLabel *m_totals[4] = {};
    statnopay::Panel m_panel;
    int m_requeries = 0;
};

// The partner business statistics, modal, owned by owner.
void openStatNoPay(QWidget *owner);
