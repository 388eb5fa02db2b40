#pragma once

// Keys typed while a modal window opens. The window server hands a key to the window
// that has its keyboard focus, and until the window manager gives the focus to a modal
// window just shown, that is the window the modal one now blocks, where Qt drops every
// key. installTypeAhead() keeps such keys and hands them, in the order typed, to the
// window that takes the focus next (the modal window, which is asked for the focus), so
// that no key typed ahead into a window opening on the typing is lost. A key that comes
// while earlier ones are still on their way goes behind them. Only on an X11 window
// server; elsewhere it does nothing. Called once by the program's start, after the
// QApplication is made.
void installTypeAhead();
