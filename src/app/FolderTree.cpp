// The folder tree of the backup and restore windows.
#include "app/FolderTree.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

namespace {

const QString kFollowerName = QStringLiteral("qrxFolderFollower");

// Keeps the tree's current folder opened out and in view while the model is still
// reading the folders around it (rows arrive, and are sorted, after the folder was
// made current), until the user moves in the tree.
class FolderFollower : public QObject {
public:
    FolderFollower(QTreeView *tree, QFileSystemModel *model) : QObject(tree), m_tree(tree)
    {
        setObjectName(kFollowerName);
        m_again.setSingleShot(true);
        m_again.setInterval(0);
        connect(&m_again, &QTimer::timeout, this, &FolderFollower::reveal);
        const auto later = [this] {
            if (m_following)
                m_again.start();
        };
        connect(model, &QFileSystemModel::directoryLoaded, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        const auto stop = [this] { m_following = false; };
        connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, stop);
        connect(tree->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, stop);
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
    }

    // Shows the current folder now and again whenever the rows move.
    void follow()
    {
        m_following = true;
        reveal();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // The user looks elsewhere, or picks a folder: the tree stays where it is.
            m_following = false;
            break;
        case QEvent::Resize:
            // The first layout of the window.
            if (watched == m_tree->viewport() && m_following)
                m_again.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void reveal()
    {
        const QModelIndex index = m_tree->currentIndex();
        if (!index.isValid())
            return;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            m_tree->expand(p);
        m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }

    QTreeView *m_tree;
    QTimer m_again;
    bool m_following = false;
};

} // namespace

QTreeView *makeFolderTree(QWidget *parent, QFileSystemModel **model)
{
    auto *m = new QFileSystemModel(parent);
    m->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    m->setReadOnly(true);
    m->setRootPath(QStringLiteral("/"));
    auto *tree = new QTreeView(parent);
    tree->setModel(m);
    for (int c = 1; c < m->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    new FolderFollower(tree, m);
    *model = m;
    return tree;
}

void showFolder(QTreeView *tree, QFileSystemModel *model, const QString &path)
{
    const QModelIndex index = model->index(QDir::cleanPath(path));
    if (!index.isValid())
        return;
    tree->setCurrentIndex(index);
    if (auto *follower = static_cast<FolderFollower *>(
            tree->findChild<QObject *>(kFollowerName, Qt::FindDirectChildrenOnly)))
        follower->follow();
}

QString folderOf(QTreeView *tree, QFileSystemModel *model)
{
    const QModelIndex index = tree->currentIndex();
    return index.isValid() ? model->filePath(index) : QString();
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
