#pragma once
// StatFilterFrame: the filter frame "查询条件" of the two statistics windows, and the
// pieces both windows share (toolbar, export, guide).
#include "reports/services/StatNoPay.h"
#include "reports/services/StatNoPayPanel.h"
#include "widgets/DateBox.h"

#include <QGroupBox>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QRadioButton;
class QToolBar;
class SheetGrid;

// The filter controls of the statistics: partner, kind, date range, handler, the
// settled-state options and 统计汇总数据; with `withDue` also 收款期限 and 显示结帐信息.
// Every change of a control, by the user or by code that does not go through this
// class, is reported once as a panel event (changed()); what this class writes
// (show(), setLists()) is written with the controls' signals blocked and reports
// nothing. The name lists carry each entry's code as item data ("<全部>": empty).
class StatFilterFrame : public QGroupBox {
    Q_OBJECT
public:
    StatFilterFrame(bool withDue, const QRect &geometry, QWidget *parent);

    QComboBox *corpName = nullptr;     // 单位名称
    QComboBox *typeName = nullptr;     // 业务类型
    DateBox *beginDate = nullptr;    // 办理日期
    DateBox *endDate = nullptr;      // 至
    QComboBox *employeeName = nullptr; // 办理人
    DateBox *dueDate = nullptr;      // 收款期限 (nullptr without withDue)
    QCheckBox *withSettlements = nullptr; // 显示结帐信息 (nullptr without withDue)
    QCheckBox *summary = nullptr;      // 统计汇总数据
    QRadioButton *optNoPay = nullptr;  // 未结帐单据
    QRadioButton *optPay = nullptr;    // 已结帐单据
    QRadioButton *optAll = nullptr;    // 全部单据

    // Fills the partner and handler lists ("<全部>" first) and the kind list; no
    // entry is chosen afterwards until show() chooses one.
    void setLists(const QVector<statnopay::ListEntry> &partners, const QVector<statnopay::ListEntry> &employees);
    // Writes a panel into the controls: values, ticks, option and enabled states.
    void show(const statnopay::Panel &panel);

signals:
    void changed(const statnopay::PanelEvent &event);

private:
    template <class Fn>
    void quietly(Fn fn);
    static void selectCode(QComboBox *box, const QString &code);
};

// The toolbar of the statistics windows: 打印报表, 刷新统计, 报表导出, 操作指南, 退出
// (buttons "Button1", "Button2", "Button3", "Button5", "Button9").
struct StatToolbar {
    QToolBar *bar = nullptr;
    QAction *print = nullptr;
    QAction *refresh = nullptr;
    QAction *exportReport = nullptr;
    QAction *guide = nullptr;
    QAction *exit = nullptr;
};
StatToolbar makeStatToolbar(QDialog *window, int widthPx);

// 报表导出: refuses an empty grid, asks for the file, writes the report to the sheet
// "Sheet 1" (and further sheets beyond its 65,536 rows); a failure while reading the
// rows is shown as "保存失败！" with its description.
void exportStatGrid(SheetGrid *grid);
// 操作指南 of the statistics windows.
void showStatGuide();
