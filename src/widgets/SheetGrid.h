#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

class QTableView;
class QTimer;
class ReportSource;
class ReportModel;
class ReportHeaderView;
class ReportMergeIndex;

// Cell kinds a column can have. Money and Number columns are right-aligned and
// exported as numbers; Check shows "1"/"0" as a tick; Password masks the text.
enum class CellType { Text, Money, Number, Check, Password };

// What a money cell shows for its text: "1,234,567.00" for "1234567"; a text that is
// not an amount as it is.
QString moneyDisplay(const QString &text);

// Table model of plain text cells; no item object per cell.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // 0-based access used by SheetGrid
    void resize(int rows, int cols);
    const QString &cell(int r, int c) const;
    void setCell(int r, int c, const QString &text);
    void setHeader(int c, const QString &text);
    QString header(int c) const { return c < m_headers.size() ? m_headers[c] : QString(); }
    void setColumnType(int c, CellType t);
    CellType columnType(int c) const { return c < m_types.size() ? m_types[c] : CellType::Text; }
    void setLocked(bool locked) { m_locked = locked; }
    bool locked() const { return m_locked; }
    void setLockEnforced(bool on) { m_lockEnforced = on; }
    bool lockEnforced() const { return m_lockEnforced; }
    void setColumnLocked(int c, bool locked);
    bool columnLocked(int c) const { return c < m_colLocked.size() && m_colLocked[c]; }
    // Back colour of a whole row (invalid colour = none); cleared by setRows.
    void setRowColor(int r, const QColor &color);
    // Text of a row header (empty = the row number).
    void setRowHeader(int r, const QString &text);
    void setRows(QVector<QStringList> rows, int minRows);
    void removeRowsAt(int r, int count);
    int lastDataRow() const; // 0-based index of the last row with data, -1 when none
    // The widest number text of a column as the grid shows it (WidestNumber): an amount
    // of a money column with its separators, any other text as it is; empty for none.
    QString widestNumber(int c) const;
    // Read access for the grid printing (no copy of the cells is made).
    const QVector<QStringList> &rows() const { return m_rows; }
    QColor rowColor(int r) const { return r >= 0 && r < m_rowColors.size() ? m_rowColors[r] : QColor(); }
    QString rowHeader(int r) const { return r >= 0 && r < m_rowHeaders.size() ? m_rowHeaders[r] : QString(); }

private:
    QVector<QStringList> m_rows;
    QStringList m_headers;
    QVector<CellType> m_types;
    QVector<bool> m_colLocked;
    QVector<QColor> m_rowColors;
    QStringList m_rowHeaders;
    int m_cols = 0;
    bool m_locked = false;
    bool m_lockEnforced = true;
    QString m_empty;
};

// Spreadsheet-like grid: a QTableView over SheetModel with a 1-based API named
// after the grid operations the windows use. Rows and columns count from 1;
// column 0 is the row-header column and row 0 the column-header row.
class SheetGrid : public QWidget {
    Q_OBJECT
public:
    explicit SheetGrid(QWidget *parent = nullptr);
    ~SheetGrid() override;

    QTableView *view() const { return m_view; }
    SheetModel *model() const { return m_model; }

    // Size
    int GetRowCount() const;
    void SetRowCount(int rows);
    int GetColumnCount() const;
    void SetColumnCount(int cols);
    // Number of the last row that holds any data (0 when none).
    int GetDataRowCount() const;
    // Lists keep at least this many rows visible (default 0).
    void SetMinimumRows(int rows) { m_minRows = rows; }
    int minimumRows() const { return m_minRows; }

    // Cells
    QString GetText(int col, int row) const;
    void SetText(int col, int row, const QString &text);
    void SetHeaderText(int col, const QString &text);
    QString GetHeaderText(int col) const;
    // Tab-separated values into consecutive cells of row, from col on.
    void SetBlockText(int col, int row, const QString &tabText);
    // Empties the block of cells (inclusive corners).
    void ClearBlock(int col1, int row1, int col2, int row2);
    void ClearAll();
    // Removes count rows from row on; the rows below move up.
    void RemoveRows(int row, int count);
    QStringList RowTexts(int row) const;

    // Fill
    // Replaces all data rows; the grid keeps at least minimumRows() rows.
    void SetRows(QVector<QStringList> rows);

    // Current cell
    int GetCurrentRow() const;
    int GetCurrentCol() const;
    void FocusCell(int col, int row);
    // Commits an open cell editor; returns true when one was open.
    bool CommitEditing();
    bool IsEditing() const;

    // Appearance and behaviour
    void SetLocked(bool locked);
    // Locks one column only (enforced like SetLocked).
    void SetColumnLocked(int col, bool locked);
    void SetLockEnforced(bool on);
    bool IsLockEnforced() const;
    void SetCellType(int col, CellType type);
    CellType GetCellType(int col) const;
    void SetPasswordCell(int col) { SetCellType(col, CellType::Password); }
    void SetColumnWidth(int col, int px);
    // Width in digits of the grid's font (cell margins included).
    void SetColumnWidthChars(int col, double chars);
    // Widens a column of numbers (text cells) to its widest number as shown, an amount
    // of a money column with its separators, as a report's column is widened to its
    // widest number (WidestNumber), when that needs more room than the column has;
    // never narrows it. Reads the cells' texts and measures the widest one.
    void WidenNumberColumn(int col);
    void SetColumnHidden(int col, bool hidden);
    bool IsColumnHidden(int col) const;
    void SetSelectionColor(const QColor &c);
    // Back colour of every cell of a row; new data (SetRows) clears it.
    void SetRowColor(int row, const QColor &c);
    QColor GetRowColor(int row) const;
    // Text of the row-header cell (0, row); empty shows the row number.
    void SetRowHeaderText(int row, const QString &text);
    QColor GetSelectionColor() const { return m_selection; }
    void SetShadeColor(const QColor &c);
    void SetSurroundColor(const QColor &c);
    void SetScrollBars(bool horizontal, bool vertical);
    void SetRowHeadersVisible(bool on);
    void SetRowSelection(bool on); // whole-row selection for lists
    // Tab and Shift+Tab leave the grid for the window's next or previous control
    // instead of moving from cell to cell (for a list whose rows are picked).
    void SetTabLeavesGrid(bool on);
    void Refresh();

    // Report mode: shows a report instead of the text cells, through a model that
    // formats the cells the view asks for (the rows on screen) and copies nothing:
    // the heading rows with their spans stay above the rows while scrolling; merged
    // cells, bold, colours, alignment, lines under rows, hidden columns and widths in
    // characters (wider where a column's widest number needs it) come from the report.
    // The grid is read-only then. While a report is
    // shown GetRowCount, GetColumnCount, GetDataRowCount (every report row is a data
    // row), GetText, GetHeaderText (the lowest heading over the column) and RowTexts
    // read the report; the text-cell setters keep filling the text cells, which
    // SetReport(nullptr) shows again (with every column shown and the default
    // widths). Merged cells are set as the rows come on screen: the rows are read
    // from the top down to the last row shown, never further.
    void SetReport(std::shared_ptr<const ReportSource> report);
    // Shows a report of the same shape as the one shown (the same rows, columns,
    // headings and merged cells, with other values), as a report of another day
    // is: the scroll position, the current cell, the column widths and the merged
    // cells stay (a column that the new report makes wider grows to its width), the
    // cells on screen are painted again. Any other report is shown as SetReport shows it.
    void UpdateReport(std::shared_ptr<const ReportSource> report);
    const std::shared_ptr<const ReportSource> &GetReport() const { return m_report; }
    bool IsShowingReport() const { return m_report != nullptr; }

    // Writes the grid (headers and data rows, visible columns) as a .xls file: the
    // sheet sheetName and, for rows beyond its 65,536, further sheets, each starting
    // with the headers again (xls::SheetWriter). Money and Number cells are written as
    // numbers. A report is written with its heading rows (each heading in the first
    // column it spans, on every sheet), money and integers as numbers. Throws SqlError
    // when the rows of a report that reads them lazily cannot be read (nothing is
    // written then).
    bool ExportToSheetFile(const QString &path, const QString &sheetName, QString *error = nullptr) const;

signals:
    void rowChanged(int newRow);
    void cellDoubleClicked(int col, int row);
    // A click on a cell (row >= 1) or on a column header (row 0).
    void cellClicked(int col, int row);
    void keyPressed(int key, const QString &text);
    void cellEdited(int col, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPalette();
    void connectSelectionModel();
    // Sets the spans of the merged report cells down to the last row on screen, and
    // widens the columns to the numbers of the rows on screen.
    void updateReportSpans();
    void widenToNumbersOfRows(int first, int last);
    bool exportReport(const QString &path, const QString &sheetName, QString *error) const;
    // Tells that rows of the shown report could not be read, once per report.
    void tellReadFailure(const QString &message);
    QTableView *m_view;
    SheetModel *m_model;
    std::shared_ptr<const ReportSource> m_report;
    ReportModel *m_reportModel = nullptr;
    bool m_readFailureTold = false; // a row of this report could not be read, and the user knows
    QTimer *m_prepareTimer = nullptr;  // the report's work ahead while the program is idle
    ReportHeaderView *m_reportHeader = nullptr;
    std::unique_ptr<ReportMergeIndex> m_merges;
    int m_minRows = 0;
    int m_lastRow = -1;
    QColor m_selection{0, 0, 128};
};
