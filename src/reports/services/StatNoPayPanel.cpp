/*
 * Computes the next state of a filter panel from its current state and one user action, and turns
 * a state into a query filter. apply() works on a copy, drops an action whose control is flagged
 * as disabled, stores the new value and runs that control's rule, which sets the enabled flags of
 * other controls. Flags stay as set until a later rule changes them, so the order of actions
 * matters, and filter() reads one of them too.
 */
#include "reports/services/StatNoPayPanel.h"

namespace statnopay {

namespace {

// 统计汇总数据 after its tick changed.
void onSummaryChanged(Panel &p)
{
    if (p.summary) {
        p.enabled.withSettlements = false;
        p.enabled.type = false;
        p.enabled.due = false;
        // Without a partner the handler list is locked, even if a handler is chosen; with a
        // partner alone, the partner list is locked instead.
        if (p.corpCode.isEmpty())
            p.enabled.employee = false;
        else if (p.employeeCode.isEmpty())
            p.enabled.corp = false;
    } else {
        p.enabled.withSettlements = true;
        p.enabled.type = true;
        // When this condition fails, the flag is left as it is rather than cleared.
        if (!p.withSettlements && p.settled == Settled::Open)
            p.enabled.due = true;
        p.enabled.employee = true;
        p.enabled.corp = true;
    }
}

// A change of the tick from code runs the check box's rule, as a click does.
void setSummary(Panel &p, bool on)
{
    if (p.summary == on)
        return;
    // Stored first because onSummaryChanged() reads the new tick.
    p.summary = on;
    onSummaryChanged(p);
}

void onCorpChosen(Panel &p, const QString &code)
{
    p.corpCode = code;
    if (!code.isEmpty()) {
        // Stays disabled when both lists hold a choice: setSummary() unticks the box but does not
        // touch this flag.
        p.enabled.summary = false;
        if (!p.employeeCode.isEmpty())
            setSummary(p, false);
        else
            p.enabled.summary = true;
        p.enabled.employee = true;
    } else {
        p.enabled.summary = true;
        // With the summary ticked, clearing the partner locks the handler list, so filter() gives
        // ByPartner.
        p.enabled.employee = !p.summary;
    }
}

void onEmployeeChosen(Panel &p, const QString &code)
{
    p.employeeCode = code;
    if (!code.isEmpty()) {
        p.enabled.summary = false;
        if (!p.corpCode.isEmpty())
            setSummary(p, false);
        else
            p.enabled.summary = true;
        // A ticked summary may have locked the partner list while no handler was chosen.
        p.enabled.corp = true;
    } else {
        p.enabled.summary = true;
        p.enabled.corp = !p.summary;
    }
}

void onWithSettlementsChanged(Panel &p)
{
    if (p.withSettlements) {
        p.enabled.due = false;
        p.enabled.summary = false;
    } else {
        // The due date flag is not restored here.
        p.enabled.summary = true;
    }
}

void onSettledChosen(Panel &p, Settled s)
{
    p.settled = s;
    if (s == Settled::Open) {
        p.enabled.withSettlements = false; // its tick stays
        p.enabled.due = true;
    } else {
        p.enabled.withSettlements = true;
        p.enabled.due = false;
    }
}

void resetDates(Panel &p, const QDate &today)
{
    p.begin = QDate(today.year(), 1, 1);
    p.end = today;
    // For today = 2024-03-15: begin 2024-01-01, end 2024-03-15, due 2024-04-14.
    p.due = today.addDays(30);
}

} // namespace

Filter Panel::filter() const
{
    // Values are copied even from disabled controls, the due date included.
    Filter f;
    f.corpCode = corpCode;
    f.employeeCode = employeeCode;
    f.type = type;
    f.begin = begin;
    f.end = end;
    f.due = due;
    f.settled = settled;
    f.withSettlements = withSettlements;
    // Ticking with partner "A" and no handler leaves the handler list enabled, giving ByHandler;
    // ticking with nothing chosen locks it, giving ByPartner.
    if (!summary)
        f.mode = Mode::Detail;
    else
        f.mode = employeeCode.isEmpty() && enabled.employee ? Mode::ByHandler : Mode::ByPartner;
    return f;
}

Panel loadedPanel(const QDate &today)
{
    Panel p;
    // The list loaders select their first entries, which runs the lists' rules.
    onCorpChosen(p, QString());
    onEmployeeChosen(p, QString());
    p.type.clear();
    resetDates(p, today);
    p.enabled.due = false;
    return p;
}

PanelStep apply(const Panel &panel, const PanelEvent &e)
{
    Panel p = panel;
    using K = PanelEvent::Kind;
    switch (e.kind) {
    case K::Load:
        return {loadedPanel(e.date), true};
    case K::Refresh:
        // Options and check boxes keep their state.
        onCorpChosen(p, QString());
        onEmployeeChosen(p, QString());
        p.type.clear();
        resetDates(p, e.date);
        return {p, true};
    case K::Corp:
        if (!p.enabled.corp)
            return {p, false};
        onCorpChosen(p, e.text);
        return {p, true};
    case K::Employee:
        if (!p.enabled.employee)
            return {p, false};
        onEmployeeChosen(p, e.text);
        return {p, true};
    case K::Type:
        if (!p.enabled.type)
            return {p, false};
        p.type = e.text;
        return {p, true};
    case K::Summary:
        // An unchanged tick stops here, so its rule does not run again.
        if (!p.enabled.summary || p.summary == e.on)
            return {p, false};
        setSummary(p, e.on);
        return {p, true};
    case K::WithSettlements:
        if (!p.enabled.withSettlements || p.withSettlements == e.on)
            return {p, false};
        p.withSettlements = e.on;
        onWithSettlementsChanged(p);
        return {p, true};
    case K::Settled:
        // There is no enabled check, and choosing the current option again still reruns the rule
        // and requeries.
        onSettledChosen(p, e.settled);
        return {p, true};
    case K::BeginDate:
        p.begin = e.date;
        return {p, true};
    case K::EndDate:
        p.end = e.date;
        return {p, true};
    case K::DueDate:
        if (!p.enabled.due)
            return {p, false};
        p.due = e.date;
        return {p, true};
    }
    // Each listed kind returns inside the switch; only a value outside them gets here.
    return {p, false};
}

} // namespace statnopay
