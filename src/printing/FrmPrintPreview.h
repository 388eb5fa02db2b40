#pragma once
#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class PreviewPane;
class SheetGrid;

// The print preview "报表打印" of a list or report grid, one window for the print
// sources 1 to 7 (its object name is the preview's name of its source, e.g.
// "FrmCorpPrintPreview"). At its opening it writes the page header, the job name and
// the stored margins into the grid (when the run's print source is its number),
// applies the run's zoom to its pane and shows the grid's printout. A toolbar row
// of 17 cells holds the buttons "下一页" (column 2), "上一页" (4), "缩放" (6),
// "打印" (8), "设置" (10) and "关闭" (16) and the page counter (14).
class FrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    enum Column { Next = 2, Previous = 4, Zoom = 6, Print = 8, PageSetup = 10, Counter = 14, Close = 16 };

    FrmPrintPreview(SheetGrid *grid, int printSource, QWidget *owner = nullptr);

    int printSource() const { return m_number; }
    SheetGrid *grid() const { return m_grid; }
    PreviewPane *pane() const { return m_pane; }
    QWidget *toolbar() const { return m_toolbar; }
    // The button of a toolbar column, or nullptr.
    QPushButton *toolbarButton(int column) const { return m_buttons.value(column); }
    QLabel *pageCounter() const { return m_counter; }
    bool isButtonEnabled(int column) const;

    // Builds the toolbar: every button enabled.
    void SetupToolbar();
    // A disabled button is greyed, does not react and has no tool tip; an enabled
    // one has its caption as tip.
    void DisableButton(int column);
    void EnableButton(int column);
    // "第N页 共 M 页 ": the page shown and the page count; its tip is its text.
    void UpdatePageCount();
    // A click on a toolbar cell (any column; only buttons react).
    void ButtonCellClicked(int column);
    // Binds the pane to the grid's printout anew, rewrites the counter and sets the
    // two paging buttons by the page shown and the page count. Runs when the window
    // is shown and whenever a dialog it showed has closed.
    void activate();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void bindPane();
    void setPagingButtons();

    SheetGrid *m_grid;
    int m_number;
    QWidget *m_toolbar = nullptr;
    PreviewPane *m_pane = nullptr;
    QLabel *m_counter = nullptr;
    QHash<int, QPushButton *> m_buttons;
    bool m_shown = false;
};
