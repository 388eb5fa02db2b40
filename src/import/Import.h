#pragma once
class QWidget;

enum class ImportKind { Corp, Employee, Goods };

// The import window of partners, employees or goods; true when rows were written.
bool runImport(QWidget *owner, ImportKind kind);
