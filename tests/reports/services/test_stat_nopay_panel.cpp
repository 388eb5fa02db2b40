// The filter panel of the partner business statistics: which controls each action
// enables and disables, which filter the requery uses, one requery per action.
#include "TestMain.h"
#include "reports/services/StatNoPayPanel.h"

#include <QTest>

using namespace statnopay;
using E = PanelEvent;

// The rules table carries these types in QTest columns, which go through Qt's metatype system. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(QVector<statnopay::PanelEvent>)
Q_DECLARE_METATYPE(statnopay::Mode)

namespace {

// A fixed day instead of the clock, so the expected dates stay constant: the year starts on
// 2024-01-01 and 30 days later is 2024-09-14.
const QDate kToday(2024, 8, 15);

// The enabled controls in a fixed order: corp, employee, type, summary, settlements, due.
QString enabledText(const Panel::Enabled &e)
{
    QString s;
    // A disabled control leaves a dash, so each letter keeps its position: "C--S--" means that
    // only the partner list and the summary tick can be used.
    s += e.corp ? u'C' : u'-';
    s += e.employee ? u'E' : u'-';
    s += e.type ? u'T' : u'-';
    s += e.summary ? u'S' : u'-';
    s += e.withSettlements ? u'J' : u'-';
    s += e.due ? u'D' : u'-';
    return s;
}

// Starts from the freshly loaded panel and feeds each step's panel into the next, so the order of
// the events matters. The requery flags are dropped here; oneRequeryPerAction() checks them.
Panel play(const QVector<PanelEvent> &events)
{
    Panel p = loadedPanel(kToday);
    for (const PanelEvent &e : events)
        p = apply(p, e).panel;
    return p;
}

} // namespace

// The tests drive the panel purely as values: a panel and an event go into apply(), a new panel
// and a requery flag come out. Each test builds its own panel, so none depends on the order in
// which they run.
class StatNoPayPanelTest : public QObject {
    Q_OBJECT
private slots:
    void load()
    {
        const PanelStep s = apply(Panel(), E::load(kToday));
        QVERIFY(s.requery);
        // This equality is what allows play() to start from loadedPanel() instead of applying a
        // load event first.
        QCOMPARE(s.panel, loadedPanel(kToday));
        const Panel &p = s.panel;
        QCOMPARE(enabledText(p.enabled), QStringLiteral("CETSJ-"));
        QCOMPARE(p.begin, QDate(2024, 1, 1));
        QCOMPARE(p.end, kToday);
        QCOMPARE(p.due, QDate(2024, 9, 14));
        QCOMPARE(p.settled, Settled::All);
        QVERIFY(!p.summary && !p.withSettlements);
        QVERIFY(p.corpCode.isEmpty() && p.employeeCode.isEmpty() && p.type.isEmpty());
        QCOMPARE(p.filter().mode, Mode::Detail);
    }

    void rules_data()
    {
        // The values streamed into each row below must follow the order and types of these
        // columns, and the rules() test fetches them by the same names.
        QTest::addColumn<QVector<PanelEvent>>("events");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("withSettlements");
        QTest::addColumn<Mode>("mode");
        // Kept apart from the D in the enabled text, because the due date control can be enabled
        // while the filter has no due clause.
        QTest::addColumn<bool>("dueApplies");

        QTest::newRow("partner chosen") << QVector<E>{E::corp("C01")} << "CETSJ-" << false << false << Mode::Detail
                                        << false;
        // Ticking the summary with a partner chosen leaves the handler list enabled, so the
        // handler can still be picked; that pick then takes the tick away and brings the partner
        // and type lists back.
        QTest::newRow("partner and handler: summary unticked and disabled")
            << QVector<E>{E::corp("C01"), E::summary(true), E::employee("E1")} << "CET-J-" << false << false
            << Mode::Detail << false;
        QTest::newRow("handler back to all enables summary")
            << QVector<E>{E::corp("C01"), E::employee("E1"), E::employee("")} << "CETSJ-" << false << false
            << Mode::Detail << false;
        QTest::newRow("summary with partner all: per partner, handler list disabled")
            << QVector<E>{E::summary(true)} << "C--S--" << true << false << Mode::ByPartner << false;
        QTest::newRow("summary with a partner: per handler, partner list disabled")
            << QVector<E>{E::corp("C01"), E::summary(true)} << "-E-S--" << true << false << Mode::ByHandler << false;
        // The partner list alone decides the kind of summary: without a partner it is per partner,
        // even if a handler was chosen before.
        QTest::newRow("summary with a handler only: per partner")
            << QVector<E>{E::employee("E1"), E::summary(true)} << "C--S--" << true << false << Mode::ByPartner
            << false;
        QTest::newRow("summary unticked enables everything but the due date")
            << QVector<E>{E::corp("C01"), E::summary(true), E::summary(false)} << "CETSJ-" << false << false
            << Mode::Detail << false;
        // The result depends on the path: choosing open documents directly gives "CETS-D", but
        // unticking the summary afterwards enables the settlements as well, giving "CETSJD".
        QTest::newRow("summary unticked with open documents enables the due date and the settlements")
            << QVector<E>{E::summary(true), E::option(Settled::Open), E::summary(false)} << "CETSJD" << false << false
            << Mode::Detail << true;
        QTest::newRow("settlements ticked disable summary and due date")
            << QVector<E>{E::withSettlements(true)} << "CET-J-" << false << true << Mode::Detail << false;
        QTest::newRow("settlements unticked enable summary, due date unchanged")
            << QVector<E>{E::withSettlements(true), E::withSettlements(false)} << "CETSJ-" << false << false
            << Mode::Detail << false;
        QTest::newRow("open documents: due date on, settlements off")
            << QVector<E>{E::option(Settled::Open)} << "CETS-D" << false << false << Mode::Detail << true;
        QTest::newRow("settlements then open documents: tick stays, no due clause")
            << QVector<E>{E::withSettlements(true), E::option(Settled::Open)} << "CET--D" << false << true
            << Mode::Detail << false;
        QTest::newRow("settled documents: settlements on, due date off")
            << QVector<E>{E::option(Settled::Open), E::option(Settled::Closed)} << "CETSJ-" << false << false
            << Mode::Detail << false;
        QTest::newRow("all documents") << QVector<E>{E::option(Settled::Open), E::option(Settled::All)} << "CETSJ-"
                                       << false << false << Mode::Detail << false;
        // Before the refresh this panel reads "C--S--"; the refresh takes the partner list away
        // too, while the tick and the mode stay.
        QTest::newRow("refresh with summary ticked leaves both lists disabled")
            << QVector<E>{E::summary(true), E::refresh(kToday)} << "---S--" << true << false << Mode::ByPartner
            << false;
        QTest::newRow("refresh clears partner and handler")
            << QVector<E>{E::corp("C01"), E::employee("E1"), E::refresh(kToday)} << "CETSJ-" << false << false
            << Mode::Detail << false;
        QTest::newRow("partner chosen while a handler is chosen and summary ticked: detail")
            << QVector<E>{E::employee("E1"), E::summary(true), E::corp("C01")} << "CET-J-" << false << false
            << Mode::Detail << false;
        // The enabled text goes from "-E-S--" to "-E-SJ-" with the settled option and to "-E--J-"
        // with the settlements tick. Disabling the summary does not untick it, so the mode stays
        // per handler.
        QTest::newRow("summary then settled option enables settlements, whose tick disables summary")
            << QVector<E>{E::corp("C01"), E::summary(true), E::option(Settled::Closed), E::withSettlements(true)}
            << "-E--J-" << true << true << Mode::ByHandler << false;
    }

    void rules()
    {
        QFETCH(QVector<PanelEvent>, events);
        QFETCH(QString, enabled);
        QFETCH(bool, summary);
        QFETCH(bool, withSettlements);
        QFETCH(Mode, mode);
        QFETCH(bool, dueApplies);
        const Panel p = play(events);
        QCOMPARE(enabledText(p.enabled), enabled);
        QCOMPARE(p.summary, summary);
        QCOMPARE(p.withSettlements, withSettlements);
        QCOMPARE(p.filter().mode, mode);
        QCOMPARE(p.filter().dueApplies(), dueApplies);
    }

    // Every action is one step with one requery, also when a list unticks the
    // summary on its way; actions of disabled controls and ticks that change
    // nothing requery nothing.
    void oneRequeryPerAction()
    {
        // This panel reads "-E-S--": the handler list answers, the partner list does not. Both
        // steps below start from this same panel, since apply() returns a new one.
        Panel p = play({E::corp("C01"), E::summary(true)});
        const PanelStep chosen = apply(p, E::employee("E1"));
        QVERIFY(chosen.requery);
        QVERIFY(!chosen.panel.summary);
        QCOMPARE(chosen.panel.employeeCode, QStringLiteral("E1"));

        const PanelStep disabled = apply(p, E::corp("C02")); // partner list disabled
        QVERIFY(!disabled.requery);
        QCOMPARE(disabled.panel, p);
        // The summary is ticked already, so ticking it again changes nothing.
        QVERIFY(!apply(p, E::summary(true)).requery);
        // The due date is disabled after loading, because all documents are shown then.
        QVERIFY(!apply(loadedPanel(kToday), E::dueDate(kToday)).requery);

        // Each event meets a freshly loaded panel, so no action affects the next. The refresh
        // requeries even though it is for the day the panel was loaded with.
        for (const PanelEvent &e : {E::type(QStringLiteral("出货")), E::beginDate(QDate(2024, 2, 1)),
                                    E::endDate(QDate(2024, 3, 1)), E::option(Settled::Closed), E::refresh(kToday)})
            QVERIFY(apply(loadedPanel(kToday), e).requery);
    }

    void filterCarriesThePanel()
    {
        // The open option has to come before the due date: until it is chosen the due date control
        // is disabled and its event would be ignored, leaving 2024-09-14 in the filter.
        Panel p = play({E::corp("C01"), E::employee(" E2 "), E::type(QStringLiteral("进货")),
                        E::beginDate(QDate(2024, 2, 1)), E::endDate(QDate(2024, 3, 1)), E::option(Settled::Open),
                        E::dueDate(QDate(2024, 4, 1))});
        const Filter f = p.filter();
        QCOMPARE(f.corpCode, QStringLiteral("C01"));
        // The panel hands the code on with its spaces; it does not trim them.
        QCOMPARE(f.employeeCode, QStringLiteral(" E2 "));
        QCOMPARE(f.type, QStringLiteral("进货"));
        QCOMPARE(f.begin, QDate(2024, 2, 1));
        QCOMPARE(f.end, QDate(2024, 3, 1));
        QCOMPARE(f.due, QDate(2024, 4, 1));
        QCOMPARE(f.settled, Settled::Open);
        // All conditions hold together here: open documents, detail mode and no settlement rows.
        QVERIFY(f.dueApplies());
        // Refresh resets lists and dates but keeps options and ticks.
        p = apply(p, E::refresh(kToday)).panel;
        QCOMPARE(p.settled, Settled::Open);
        QVERIFY(p.corpCode.isEmpty() && p.employeeCode.isEmpty() && p.type.isEmpty());
        // The chosen 2024-04-01 gives way to the default counted from the refresh day, 2024-09-14,
        // although the open option stays.
        QCOMPARE(p.due, kToday.addDays(30));
    }
};
QRX_TEST_CLASS(StatNoPayPanelTest)

#include "test_stat_nopay_panel.moc"
