#pragma once
// What Enter and Escape do in the program's windows.

class QAbstractButton;
class QDialog;
class QPushButton;

// Enter and Escape as the program's windows take them, in place of Qt's dialog
// defaults (Escape rejects, Enter presses a button Qt chooses):
// - Escape closes the window only through its cancel button (clicked as by the
//   mouse); a window without one keeps Escape to itself.
// - Enter that no control of the window takes for itself presses the push button that
//   has the focus, or else the window's default button, or else nothing.
// Every push button of the window stops being an automatic default button.
void setWindowKeys(QDialog *window, QPushButton *defaultButton = nullptr, QAbstractButton *cancelButton = nullptr);
