#pragma once
#include "import/Import.h"
#include "widgets/SheetGrid.h"

#include <QDialog>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QToolBar;

// The line break inside message texts ("保存失败！" + line break + description, guide lines).
inline const QString kLineBreak = QStringLiteral("\n");

// The export of a read-only grid: refuses an empty grid with emptyMessage, asks for a
// file "电子表格(*.xls)|*.xls" (a cancel is reported as "保存失败！"), writes the grid as one
// sheet "Sheet 1" and reports "数据导出成功！" or "数据导出失败，请重试！". The grid's
// lock is left as it is.
void exportGridToSheetFile(SheetGrid *grid, const QString &emptyMessage);

// The shared shape of the master-data list windows (employees, partners, goods,
// operators): a toolbar across the top, an optional filter bar, a frame holding the
// read-only list grid "FpSpreadMain" of at least 50 rows, a modal entry window for
// add and modify, delete with a guard, operation guide, print, export and import.
//
// A subclass configures the window in its constructor (setTwipsSize, setColumns,
// setToolbar, setFrameCaption, the messages, print source, import kind, guide text)
// and supplies the hooks below; it then calls loadList() once at the end of its
// constructor. Every database failure is shown under "错误提示".
class ListWindow : public QDialog {
    Q_OBJECT
public:
    // What a toolbar button does.
    enum class Action { Pick, Add, Modify, Delete, Print, Export, Import, Guide, Exit, Separator };

    struct Column {
        QString header;
        double widthChars = 0; // in the grid's character-width units; 0 = the grid's default
        CellType type = CellType::Text;
    };

    struct ToolItem {
        Action action;
        QString caption;
        QString toolTip;
    };

    struct ListQuery {
        QString sql;
        QVariantList binds;
    };

    SheetGrid *grid() const { return m_grid; }
    // The toolbar button at a position counted from 1 (separators count), or nullptr.
    QAction *button(int position) const;
    // The button that runs an action (the first one), or nullptr.
    QAction *buttonFor(Action action) const;
    // The values of the list row last copied for the entry window (empty for none).
    const QStringList &entryValues() const { return m_entryValues; }

    // Fills the grid from the list query and runs the row-change handling for the
    // active row (when the list is not empty). Returns false when the query failed.
    bool loadList();

    // Runs the action of a toolbar button.
    void runAction(Action action);

protected:
    explicit ListWindow(QWidget *owner);

    // ---- configuration (call from the subclass constructor) ----
    void setTwipsSize(int widthTwips, int heightTwips);
    void setColumns(const QVector<Column> &columns);
    void setToolbar(const QVector<ToolItem> &items);
    void setFrameCaption(const QString &caption);
    // Shown by the row-change handling for a row without data; empty = no message.
    void setEmptyRowMessage(const QString &text) { m_emptyRowMessage = text; }
    // The refusal of an export of an empty list, e.g. "没有可导出的员工信息！".
    void setExportEmptyMessage(const QString &text) { m_exportEmptyMessage = text; }
    void setPrintSource(int source) { m_printSource = source; }
    void setImportKind(ImportKind kind) { m_importKind = kind; }
    // The numbered lines of the operation guide (each begins with two ideographic spaces).
    void setGuideLines(const QStringList &lines) { m_guideLines = lines; }
    // The row at which the filter bar sits, between toolbar and grid; hidden until a
    // subclass puts a widget into it.
    QHBoxLayout *filterBar();
    QGroupBox *frame() const { return m_frame; }

    // ---- hooks ----
    // The statement of the whole list, with its bound values.
    virtual ListQuery listQuery() const = 0;
    // The cell texts of the current record of a list query, in column order. The
    // default takes every field of the record as text (Null as empty text).
    virtual QStringList rowTexts(const QSqlQuery &query) const;
    // Shows the entry window modally. values: the cells of the row being edited, or
    // empty for an add. The entry window reports each saved row through
    // writeSavedRow(); the list reloads itself after this returns.
    virtual void openEntry(bool addMode, const QStringList &values) = 0;
    // The delete question for the named record.
    virtual QString deleteQuestion(const QString &code, const QString &name) const;
    // The guard of the delete: a refusal message, or nothing when the record may go.
    // Throws SqlError when the check cannot run.
    virtual std::optional<QString> deleteRefusal(const QString &code, const QString &name);
    // Deletes the record from the database (in one transaction when it takes more
    // than one statement). Throws SqlError on failure.
    virtual void deleteRecord(const QString &code);

    // ---- behaviours a subclass may replace ----
    virtual void addRecord();
    virtual void modifyRecord();
    virtual void deleteActiveRow();
    virtual void pickActiveRow() {}
    virtual void onGridDoubleClicked(int col, int row);
    virtual void onGridKeyPressed(int key) { Q_UNUSED(key); }
    // The row-change handling: copies row r for the entry window. A row without data
    // shows the empty-row message (when one is set) and copies nothing; returns
    // whether the row held data.
    virtual bool rowChangedHandling(int row);
    virtual void exportList();
    virtual void printList();
    virtual void importList();
    virtual void showGuide();

    // ---- helpers for subclasses and entry windows ----
public:
    // Writes a row saved by the entry window into the grid: an added one after the
    // last data row, an edited one into the active row; then moves the current cell
    // (row 1 after an add, column 1 of the active row after an edit).
    void writeSavedRow(const QStringList &cells, bool added);

protected:
    // Runs a query and shows its records from row 1 on after emptying every cell;
    // the row count only grows. Used by filters. Returns the number of records, or
    // -1 when the query failed (then *error holds the description and the grid is
    // unchanged).
    int showRecords(const ListQuery &query, QString *error);
    // The whole filter step of a list with a filter bar: query, empty the grid, show
    // the records; with none the whole list again and noMatchMessage; a failure shows
    // "查询失败！" and its description under "错误提示".
    void applyFilter(const ListQuery &query, const QString &noMatchMessage);
    // True while the row-change signal of the grid is caused by the window itself.
    bool quiet() const { return m_quiet > 0; }
    // Runs fn with the grid's row-change signal ignored.
    template <class Fn>
    void quietly(Fn fn)
    {
        ++m_quiet;
        fn();
        --m_quiet;
    }

private:
    void onRowChangedSignal(int row);
    QVector<QStringList> readRecords(const ListQuery &query);
    // Shows new rows (signals quiet) and puts the current cell back on row `row`
    // of its column, within the new row count; row 0 leaves no current cell.
    void replaceRows(QVector<QStringList> rows, int row);

    SheetGrid *m_grid = nullptr;
    QToolBar *m_toolbar = nullptr;
    QWidget *m_filterWidget = nullptr;
    QHBoxLayout *m_filterLayout = nullptr;
    QGroupBox *m_frame = nullptr;
    QVector<QPair<Action, QAction *>> m_buttons;
    QStringList m_entryValues;
    QString m_emptyRowMessage = QStringLiteral("请选择记录！");
    QString m_exportEmptyMessage;
    QStringList m_guideLines;
    int m_printSource = 0;
    std::optional<ImportKind> m_importKind;
    int m_quiet = 0;
    bool m_loadedOnce = false;
};
