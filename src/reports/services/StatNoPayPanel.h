#pragma once
#include "reports/services/StatNoPay.h"

#include <QDate>
#include <QString>

// The filter panel of the partner business statistics as data: what each control
// holds and whether it is enabled, and how the panel answers each user action.
// The partner, handler and summary controls, the settlement switch and the due
// date enable and disable one another; the rules depend on what happened before,
// so they act on the whole panel. A change that a rule makes to another control
// (unticking 统计汇总数据 from a list, selecting the first list entries on load
// and refresh) runs that control's rule exactly as the user's change does. Every
// user action ends in one requery.
namespace statnopay {

struct Panel {
    QString corpCode;     // 单位名称: empty for "<全部>"
    QString employeeCode; // 办理人: empty for "<全部>"
    QString type;         // 业务类型: empty for "<全部>", "出货" or "进货"
    QDate begin;          // 办理日期 .. 至
    QDate end;
    QDate due;            // 收款期限
    Settled settled = Settled::All; // 全部单据 / 未结帐单据 / 已结帐单据
    bool withSettlements = false;   // 显示结帐信息
    bool summary = false;           // 统计汇总数据

    struct Enabled {
        bool corp = true;
        bool employee = true;
        bool type = true;
        bool summary = true;
        bool withSettlements = true;
        bool due = false;
        friend bool operator==(const Enabled &, const Enabled &) = default;
    } enabled;

    // The query filter: summary rows are per handler when no handler is chosen and
    // the handler list is enabled (a partner is chosen), otherwise per partner.
    Filter filter() const;
    friend bool operator==(const Panel &, const Panel &) = default;
};

struct PanelEvent {
    enum class Kind {
        Load,            // the window opens
        Refresh,         // 刷新统计: lists reloaded at their first entries, dates reset
        Corp,            // a partner chosen (text: code, empty for "<全部>")
        Employee,        // a handler chosen (text: code, empty for "<全部>")
        Type,            // a kind chosen (text: "出货", "进货", empty for "<全部>")
        Summary,         // 统计汇总数据 ticked or unticked (on)
        WithSettlements, // 显示结帐信息 ticked or unticked (on)
        Settled,         // an option chosen (settled)
        BeginDate,       // a date changed (date)
        EndDate,
        DueDate,
    };
    Kind kind = Kind::Load;
    QString text;
    bool on = false;
    Settled settled = Settled::All;
    QDate date; // the new date; for Load and Refresh: today

    static PanelEvent load(const QDate &today) { return {Kind::Load, {}, false, Settled::All, today}; }
    static PanelEvent refresh(const QDate &today) { return {Kind::Refresh, {}, false, Settled::All, today}; }
    static PanelEvent corp(const QString &code) { return {Kind::Corp, code}; }
    static PanelEvent employee(const QString &code) { return {Kind::Employee, code}; }
    static PanelEvent type(const QString &t) { return {Kind::Type, t}; }
    static PanelEvent summary(bool on) { return {Kind::Summary, {}, on}; }
    static PanelEvent withSettlements(bool on) { return {Kind::WithSettlements, {}, on}; }
    static PanelEvent option(Settled s) { return {Kind::Settled, {}, false, s}; }
    static PanelEvent beginDate(const QDate &d) { return {Kind::BeginDate, {}, false, Settled::All, d}; }
    static PanelEvent endDate(const QDate &d) { return {Kind::EndDate, {}, false, Settled::All, d}; }
    static PanelEvent dueDate(const QDate &d) { return {Kind::DueDate, {}, false, Settled::All, d}; }
};

struct PanelStep {
    Panel panel;
    // True when the window requeries (once) with panel.filter(). False for an
    // action that changes nothing: a control that is disabled, a check box set
    // to the tick it has.
    bool requery = false;
};

// The panel after the window's load: every list at "<全部>", 全部单据, both check
// boxes unticked, dates from 1 January of today's year to today, due date today +
// 30 days; every control enabled but the due date.
Panel loadedPanel(const QDate &today);

// The panel after the action.
PanelStep apply(const Panel &panel, const PanelEvent &event);

} // namespace statnopay
