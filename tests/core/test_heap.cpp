// The heap's settings at the start: the program's own, unless the user set the C
// library's.
#include "TestMain.h"
#include "TestUtil.h"
#include "core/Heap.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <malloc.h>

namespace {

// In a process of its own, the heap prepared as the program's start prepares it. Exits 1
// when the heap took its first steps (tens of megabytes kept at its top), 0 when it was
// left as the C library set it up.
int heapChild(const QStringList &)
{
    prepareHeap();
    return mallinfo2().arena >= (size_t(64) << 20) ? 1 : 0;
}
const int kHeapChild = TestRegistry::addChild("heap", heapChild);

const QStringList kHeapSettings = {QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("MALLOC_ARENA_MAX"),
                                   QStringLiteral("MALLOC_TRIM_THRESHOLD_"), QStringLiteral("MALLOC_MMAP_THRESHOLD_"),
                                   QStringLiteral("MALLOC_TOP_PAD_")};

} // namespace

class HeapTest : public QObject {
    Q_OBJECT
private slots:
    // Each of the C library's own settings of the heap that the user gives keeps the
    // heap as the C library sets it up; other tunables do not.
    void usersOwnSettingsStay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("prepared");
        QTest::newRow("none") << QString() << QString() << true;
        QTest::newRow("a tunable of another part") << "GLIBC_TUNABLES" << "glibc.pthread.rseq=0" << true;
        QTest::newRow("a tunable of the heap") << "GLIBC_TUNABLES" << "glibc.pthread.rseq=0:glibc.malloc.arena_max=2"
                                               << false;
        QTest::newRow("MALLOC_ARENA_MAX") << "MALLOC_ARENA_MAX" << "2" << false;
        QTest::newRow("MALLOC_TRIM_THRESHOLD_") << "MALLOC_TRIM_THRESHOLD_" << "1048576" << false;
        QTest::newRow("MALLOC_MMAP_THRESHOLD_") << "MALLOC_MMAP_THRESHOLD_" << "1048576" << false;
        QTest::newRow("MALLOC_TOP_PAD_") << "MALLOC_TOP_PAD_" << "65536" << false;
    }
    void usersOwnSettingsStay()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, prepared);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &setting : kHeapSettings)
            env.remove(setting);
        if (!name.isEmpty())
            env.insert(name, value);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("heap")});
        QVERIFY(child.waitForFinished(kPatienceMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), prepared ? 1 : 0);
    }
};
QRX_TEST_CLASS(HeapTest)

#include "test_heap.moc"
