// The partner list as the picker on 5,000 partners (codes C00001-C05000): opening it,
// one keystroke in its filter box, and a partner picked by typing its code into the
// ledger's partner box "单位名称" with Enter right after, as a fast typist does (the
// keys all on their way before the list has opened), until the ledger shows the partner.
#include "Generator.h"
#include "widgets/ScriptedPrompts.h"
#include "business/FrmBusiness.h"
#include "masterdata/FrmCorp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPartners = 5000;

// Opening the picker: the whole list read into the grid, the window shown and painted.
void BM_OpenPartnerPicker(benchmark::State &state)
{
    for (auto _ : state) {
        FrmCorp list(FrmCorp::Mode::Pick);
        list.show();
        QCoreApplication::processEvents();
        if (list.grid()->GetDataRowCount() != kPartners)
            state.SkipWithError("the list does not show every partner");
        list.hide();
    }
}
BENCHMARK(BM_OpenPartnerPicker)->Unit(benchmark::kMillisecond);

// One keystroke in the filter box of the open picker (by code, 100 of the partners).
void BM_FilterPartnerList(benchmark::State &state)
{
    FrmCorp list(FrmCorp::Mode::Pick);
    list.show();
    QCoreApplication::processEvents();
    auto *box = list.findChild<QLineEdit *>(QStringLiteral("TxtConditions"));
    int i = 0;
    for (auto _ : state) {
        box->setText(++i % 2 ? QStringLiteral("C012") : QStringLiteral("C013"));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FilterPartnerList)->Unit(benchmark::kMillisecond);

void postKeys(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
    }
}

// A code and Enter typed into the ledger's partner box: the picker opened, filtered and
// closed with the partner, and the ledger shown for it.
void BM_TypeCodeIntoPartnerBox(benchmark::State &state)
{
    FrmBusiness w;
    w.show();
    QCoreApplication::processEvents();
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("TxtCorpName"));
    box->setFocus();
    int i = 0;
    for (auto _ : state) {
        const QString code = ++i % 2 ? QStringLiteral("C04000") : QStringLiteral("C00042");
        postKeys(box, code + u'\r');
        for (int round = 0; round < 1000 && w.corpCode() != code; ++round)
            QCoreApplication::processEvents();
        if (w.corpCode() != code) {
            state.SkipWithError("the partner typed was not picked");
            break;
        }
    }
}
BENCHMARK(BM_TypeCodeIntoPartnerBox)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A window must not stop on a message box.
    ScriptedPrompts prompts; // a box is answered at once, a file dialog cancelled
    {
        // kPartners partners and a few documents.
        gen::Sizes sizes;
        sizes.partners = kPartners;
        sizes.documents = 2000;
        const gen::TemporarySet set(sizes);
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
