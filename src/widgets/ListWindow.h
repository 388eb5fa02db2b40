#pragma once
#include "widgets/SheetGrid.h"

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QToolBar;

// The line break inside message texts ("保存失败！" + line break + description, guide lines).
inline const QString kLineBreak = QStringLiteral("\n");

// What an export reports: "数据导出成功！"/"数据导出失败，请重试！" for lists and the
// ledger, "报表导出成功！"/"报表导出失败，请重试！" for the analysis and statistics reports.
enum class ExportNoun { Data, Report };

// The export of a read-only grid: refuses an empty grid with emptyMessage, asks for a
// file "电子表格(*.xls)|*.xls" (a cancel is reported as "保存失败！"), writes the grid to the
// sheet "Sheet 1", rows beyond its 65,536 onto "Sheet 2" and on, each headed by the headings,
// and reports success or failure (title "Qrx软件提示", no icon; a failure names the file
// and the cause on a second line, or the limit of the .xls format that the data exceed,
// which trying again does not lift). A report
// whose rows are read lazily is read through inside the export; a row that cannot be
// read is reported as "保存失败！" with its description under "错误提示" and no file is
// left. The grid's lock is left as it is.
void exportGridToSheetFile(SheetGrid *grid, const QString &emptyMessage, ExportNoun noun = ExportNoun::Data);

// The shared shape of the master-data list windows (employees, partners, goods,
// operators): a toolbar across the top, an optional filter bar, a frame holding the
// read-only list grid "FpSpreadMain" of at least 50 rows, a modal entry window for
// add and modify, delete with a guard, operation guide, print, export and import,
// and for the partner and goods lists the pick mode, in which the list is a picker.
//
// A subclass configures the window in its constructor (setTwipsSize, setColumns,
// setToolbar, setFrameCaption, the messages, the print and import actions, guide
// text, picking) and supplies the hooks below; it then calls loadList() once at the
// end of its constructor. Every database failure is shown under "错误提示".
class ListWindow : public QDialog {
    Q_OBJECT
public:
    // What a toolbar button does.
    enum class Action { Pick, Add, Modify, Delete, Print, Export, Import, Guide, Exit, Separator };
    // Maintain: the list of the master data; Pick: the same list as a picker, whose pick
    // closes the window with the chosen row in pickedRow().
    enum class Mode { Maintain, Pick };
    // The keys of the grid that pick the active row.
    enum class PickKeys {
        EnterInPickMode,  // Enter, in pick mode only
        Enter,            // Enter, in either mode
    };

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

    SheetGrid *grid() const { return m_grid; }
    // The toolbar button at a position counted from 1 (separators count), or nullptr.
    QAction *button(int position) const;
    // The button that runs an action (the first one), or nullptr.
    QAction *buttonFor(Action action) const;
    // The values of the list row last copied for the entry window (empty for none).
    const QStringList &entryValues() const { return m_entryValues; }
    Mode mode() const { return m_mode; }
    // The cells of the row chosen by the last pick, or nothing.
    const std::optional<QStringList> &pickedRow() const { return m_picked; }

    // Fills the grid from the list query and runs the row-change handling for the
    // active row (when the list is not empty). The record current before (by its code,
    // column 1), or the one an entry window saved since, is current again. Returns false
    // when the query failed.
    bool loadList();

    // Runs the action of a toolbar button.
    void runAction(Action action);

    // The toolbar of a master-data list: "增加"/"修改"/"删除"/"打印" + noun, export,
    // import, guide and exit, led by pickCaption (a pick button shown in pick mode only)
    // when it is not empty.
    static QVector<ToolItem> masterDataToolbar(const QString &noun, const QString &pickCaption = QString(),
                                               const QString &exitTip = QString());

protected:
    explicit ListWindow(QWidget *owner, Mode mode = Mode::Maintain);

    // ---- configuration (call from the subclass constructor) ----
    void setTwipsSize(int widthTwips, int heightTwips);
    void setColumns(const QVector<Column> &columns);
    void setToolbar(const QVector<ToolItem> &items);
    void setFrameCaption(const QString &caption);
    // Shown by the row-change handling for a row without data; empty = no message.
    void setEmptyRowMessage(const QString &text) { m_emptyRowMessage = text; }
    // Whether a delete runs the row-change handling for the row that becomes active
    // (the employee and goods lists do; the partner list does not).
    void setRowChangeAfterDelete(bool on) { m_rowChangeAfterDelete = on; }
    // The refusal of an export of an empty list, e.g. "没有可导出的员工信息！".
    void setExportEmptyMessage(const QString &text) { m_exportEmptyMessage = text; }
    // What the print and import buttons run.
    void setPrintAction(std::function<void()> action) { m_print = std::move(action); }
    void setImportAction(std::function<void()> action) { m_import = std::move(action); }
    // Makes the list a picker as well: a pick (the select button, a double click on a data
    // row, the pick keys) closes the window with the row in pickedRow(); in maintain mode
    // a double click modifies. Lists that never pick modify on a double click.
    void enablePicking(PickKeys keys);
    // The maintenance (add, modify, delete, import) only for an operator holding the
    // right `right` (a character of the rights string, from 1): without it those buttons
    // are disabled, as the side bar disables what an operator may not open, and a double
    // click modifies nothing. Call after setToolbar.
    void requireRightToMaintain(int right);
    // The numbered lines of the operation guide (each begins with two ideographic spaces).
    void setGuideLines(const QStringList &lines) { m_guideLines = lines; }
    // The row at which the filter bar sits, between toolbar and grid; hidden until a
    // subclass puts a widget into it.
    QHBoxLayout *filterBar();
    QGroupBox *frame() const { return m_frame; }

    // ---- hooks ----
    // The rows of the whole list, as cell texts in column order. Throws SqlError.
    virtual QVector<QStringList> listRows() = 0;
    // Shows the entry window modally. values: the cells of the row being edited, or
    // empty for an add. The entry window reports each saved row through
    // writeSavedRow(); the list reloads itself after this returns.
    virtual void openEntry(bool addMode, const QStringList &values) = 0;
    // The delete question for the named record.
    virtual QString deleteQuestion(const QString &code, const QString &name) const;
    // The guard of the delete before the question is asked: a refusal message, or
    // nothing when the question may be asked. Throws SqlError when the check cannot run.
    virtual std::optional<QString> deleteRefusalBeforeQuestion(const QString &code, const QString &name);
    // The guard of the delete after a Yes: a refusal message, or nothing when the
    // record may go. Throws SqlError when the check cannot run.
    virtual std::optional<QString> deleteRefusal(const QString &code, const QString &name);
    // Deletes the record from the database (in one transaction when it takes more
    // than one statement). Throws SqlError on failure.
    virtual void deleteRecord(const QString &code);
    // Run by loadList() once the whole list is in the grid.
    virtual void listReloaded() {}

    // ---- behaviours a subclass may replace ----
    virtual void addRecord();
    virtual void modifyRecord();
    virtual void deleteActiveRow();
    virtual void pickActiveRow();
    // Picks data row `row` ("请选择数据！" for a row without data).
    virtual void pickRow(int row);
    virtual void onGridDoubleClicked(int col, int row);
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
    // (row 1 after an add, column 1 of the active row after an edit). The list read
    // again afterwards makes the saved record current.
    void writeSavedRow(const QStringList &cells, bool added);

protected:
    // Closes the window with cells as the row picked.
    void pickCells(const QStringList &cells);

    enum class FilterResult { Rows, NoMatch, Failed };
    // The query of a list's filter: with rows, the grid is emptied and shows them from
    // row 1 on (the row count only grows); with none, the grid is emptied when
    // emptyOnNoMatch, else left as it is; a failure (SqlError) shows "查询失败！" and
    // its description under "错误提示" and leaves the grid as it was.
    FilterResult filterRows(const std::function<QVector<QStringList>()> &query, bool emptyOnNoMatch = false);
    // The whole filter step of a list with a filter bar: filterRows, and with no match
    // the whole list again and noMatchMessage.
    FilterResult applyFilter(const std::function<QVector<QStringList>()> &query, const QString &noMatchMessage);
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
    bool mayMaintain() const;
    void onRowChangedSignal(int row);
    void onGridKey(int key, const QString &text);
    // Shows new rows (signals quiet) and puts the current cell back on row `row`
    // of its column, within the new row count; row 0 leaves no current cell.
    void replaceRows(QVector<QStringList> rows, int row);
    // Widens the money columns to their longest amount (never narrower than set).
    void widenMoneyColumns();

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
    std::function<void()> m_print;
    std::function<void()> m_import;
    Mode m_mode = Mode::Maintain;
    std::optional<PickKeys> m_pickKeys;
    std::optional<QStringList> m_picked;
    int m_quiet = 0;
    int m_maintainRight = 0; // 0: no right needed
    bool m_loadedOnce = false;
    QString m_savedKey; // the code of the record an entry window saved, until the next load
    bool m_rowChangeAfterDelete = true;
};
