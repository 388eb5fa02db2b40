#pragma once
class QWidget;
class SheetGrid;

// Print preview of a list or report grid for a print source number (1 to 7): a
// grid without data rows is refused with "没有需要打印的数据！"; otherwise the run's
// print source becomes the number and the preview of the grid is shown modally.
// A grid showing a report (SheetGrid::SetReport) prints the report.
void printGrid(QWidget *owner, SheetGrid *grid, int printSource);
