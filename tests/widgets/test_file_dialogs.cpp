// The open and save dialogs on a 1024 x 768 screen: once the folder is read, every
// column of the list (name, size, kind, date) shows its texts whole, at the dialog's
// opening size and maximised. The list reads the folder on a thread of its own; the
// test waits for the list's own word that it has (directoryLoaded), never for a time.
// The offscreen screen's size is set when a process starts, so the test runs in a
// child process of this executable.
#include "ScreenChild.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "widgets/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

const char kChild[] = "file-dialogs-on-1024x768";

// Listens to the list of the first file dialog shown for the folders it has read, from
// the moment it shows: before the dialog's event loop can take the list's word.
class ReadFolders : public QObject {
public:
    ReadFolders() { qApp->installEventFilter(this); }
    std::unique_ptr<QSignalSpy> spy;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!spy && event->type() == QEvent::Show && qobject_cast<QFileDialog *>(watched)) {
            if (auto *files = watched->findChild<QFileSystemModel *>())
                spy = std::make_unique<QSignalSpy>(files, &QFileSystemModel::directoryLoaded);
        }
        return false;
    }
};

// The first cell of the list whose text the list cuts short; empty when none.
QString firstCutCell(const QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    if (model->rowCount(root) == 0)
        return QStringLiteral("the list is empty");
    for (int r = 0; r < model->rowCount(root); ++r)
        for (int c = 0; c < model->columnCount(root); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const QModelIndex index = model->index(r, c, root);
            const int needed = view->sizeHintForIndex(index).width(), has = view->columnWidth(c);
            if (needed > has)
                return QStringLiteral("'%1' needs %2 of %3 pixels").arg(index.data().toString()).arg(needed).arg(has);
        }
    return QString();
}

class FileDialogsOnScreen : public QObject {
    Q_OBJECT
private slots:
    void columnsShowWhole_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("另存为") << true;
        QTest::newRow("打开") << false;
    }
    void columnsShowWhole()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("往来单位备份")));
        QFile file(dir.filePath(QStringLiteral("往来单位资料.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(123456, 'x'));
        file.close();

        ReadFolders folders;
        QStringList faults;
        bool opened = false;
        onModal<QFileDialog>([&](QFileDialog *dialog) {
            opened = true;
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!view || !folders.spy) {
                faults << QStringLiteral("no list of files");
                dialog->reject();
                return;
            }
            const QString folder = QDir(dir.path()).canonicalPath();
            const auto read = [&] {
                for (const QList<QVariant> &signal : *folders.spy)
                    if (QDir(signal.value(0).toString()).canonicalPath() == folder)
                        return true;
                return false;
            };
            if (!QTest::qWaitFor(read, kPatienceMs))
                faults << QStringLiteral("the folder was never read");
            processPendingEvents();
            if (const QString cut = firstCutCell(view); !cut.isEmpty())
                faults << QStringLiteral("opened: ") + cut;
            dialog->showMaximized();
            processPendingEvents();
            if (const QString cut = firstCutCell(view); !cut.isEmpty())
                faults << QStringLiteral("maximised: ") + cut;
            dialog->reject();
        });
        QtPromptService real;
        const QString filter = QStringLiteral("电子表格(*.xls)|*.xls");
        if (save)
            real.saveFile(QStringLiteral("另存为"), filter, dir.path());
        else
            real.openFile(QStringLiteral("打开"), filter, dir.path());
        QVERIFY(opened);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

int runOnScreen(const QStringList &arguments)
{
    FileDialogsOnScreen test;
    return QTest::qExec(&test, QStringList{QStringLiteral("child")} + arguments);
}
const int kChildRegistered = TestRegistry::addChild(kChild, runOnScreen);

} // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void columnsShowWholeOnA1024x768Screen()
    {
        const QString failure = screenchild::failureOnScreen(kChild, QSize(1024, 768));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QRX_TEST_CLASS(FileDialogsTest)
#include "test_file_dialogs.moc"
