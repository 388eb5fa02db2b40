#pragma once
class QWidget;
class SheetGrid;

// Print preview of a list or report grid for a print source number (1 to 7).
// Refuses a grid without data rows with "没有需要打印的数据！".
void printGrid(QWidget *owner, SheetGrid *grid, int printSource);
