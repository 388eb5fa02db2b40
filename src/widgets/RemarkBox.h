#pragma once

class QAbstractButton;
class QPlainTextEdit;

// The multi-line remark box of the partner and employee entry windows: it holds at
// most maxChars characters, counted as the database counts them; Tab moves on, Enter
// presses ok as in every other box of the window, and Ctrl+Enter types a line break.
void setupRemarkBox(QPlainTextEdit *box, int maxChars, QAbstractButton *ok);
