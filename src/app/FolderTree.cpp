// The folder tree of the backup and restore windows.
#include "app/FolderTree.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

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
    *model = m;
    return tree;
}

void showFolder(QTreeView *tree, QFileSystemModel *model, const QString &path)
{
    const QModelIndex index = model->index(QDir::cleanPath(path));
    if (!index.isValid())
        return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        tree->expand(p);
    tree->setCurrentIndex(index);
    tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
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
