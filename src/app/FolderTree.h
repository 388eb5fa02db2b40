#pragma once
// A folder tree of the whole local file system, for the backup and restore windows.
#include <QString>

class QFileSystemModel;
class QTreeView;
class QWidget;

// A tree of the folders under "/" (hidden ones too), with the name column alone.
QTreeView *makeFolderTree(QWidget *parent, QFileSystemModel **model);

// Makes path the tree's current folder, opened out, selected and scrolled into view;
// the tree keeps it so while the folders around it are still being read, until the
// user clicks, scrolls or types in the tree.
void showFolder(QTreeView *tree, QFileSystemModel *model, const QString &path);

// The path of the tree's current folder; empty when none.
QString folderOf(QTreeView *tree, QFileSystemModel *model);

// folder and name joined by one "/".
QString joinPath(const QString &folder, const QString &name);
