#pragma once
class QWidget;

// Applies the program's window look: the grey back colour RGB(207,203,207) and
// the caption font. Windows keep their native decorations.
void SetupFormCaption(QWidget *window);
