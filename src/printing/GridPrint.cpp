#include "printing/GridPrint.h"
#include "core/AppState.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"

void printGrid(QWidget *, SheetGrid *grid, int printSource)
{
    if (!grid || grid->GetDataRowCount() == 0) {
        prompts().info(QStringLiteral("没有需要打印的数据！"));
        return;
    }
    appState().printSource = printSource;
    // The print preview window is not built yet.
}
