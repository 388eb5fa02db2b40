/*
 * Refuses a null or empty grid, and otherwise runs the modal print preview on it.
 */
#include "printing/GridPrint.h"
#include "core/AppState.h"
#include "printing/FrmPrintPreview.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"

void printGrid(QWidget *owner, SheetGrid *grid, int printSource)
{
    if (!grid || grid->GetDataRowCount() == 0) {
        prompts().info(QStringLiteral("没有需要打印的数据！"));
        return;
    }
    // Stays set after the preview closes; the print dialog's PrintSpread reads the source from
    // here.
    appState().printSource = printSource;
    FrmPrintPreview preview(grid, printSource, owner);
    preview.exec();
}
