#pragma once
// FrmStatGoods: the goods in/out statistics window "进出商品统计分析".
#include "reports/StatFilterFrame.h"
#include "reports/services/StatGoods.h"

#include <QDialog>

class SheetGrid;

// The goods lines of the documents of a date range with partner and handler, or the
// quantities and amounts summed per goods. Every filter control stays enabled and
// every filter applies in both modes; each change of a control, by the user or by
// code, is answered by one requery.
class FrmStatGoods : public QDialog {
    Q_OBJECT
public:
    explicit FrmStatGoods(QWidget *owner = nullptr);

    StatFilterFrame *filterFrame() const { return m_filter; }
    SheetGrid *grid() const { return m_grid; }
    const statgoods::Filter &filter() const { return m_filterValues; }
    // How many requeries ran since the window opened (the load's one included).
    int requeryCount() const { return m_requeries; }

public slots:
    void printReport();   // 打印报表
    void refreshStats();  // 刷新统计
    void exportReport();  // 报表导出
    void showGuide();     // 操作指南

private:
    void act(const statnopay::PanelEvent &event);
    void loadLists();
    void showFilter();
    void requery();

    StatToolbar m_toolbar;
    StatFilterFrame *m_filter = nullptr;
    SheetGrid *m_grid = nullptr;
    statgoods::Filter m_filterValues;
    int m_requeries = 0;
};

// The goods in/out statistics, modal, owned by owner.
void openStatGoods(QWidget *owner);
