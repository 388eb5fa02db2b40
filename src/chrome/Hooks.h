#pragma once
#include <Qt>

class QEvent;
class QObject;
class cNCCalcSize;
class cToolbarMenu;

// Alt+key routing: while at least one frame hook (cNCCalcSize) is registered,
// an application event filter offers Alt with a key, pressed, to the first
// registered frame hook whose window is active; the key is swallowed when that
// window's caption menu bar takes it.
void RegisterAltKeyHandler(cNCCalcSize *handler);
void UnregisterAltKeyHandler(cNCCalcSize *handler);
// Position (1 to the count) of the handler in the list, 0 when absent.
int FindAltKeyHandler(const cNCCalcSize *handler);
// The first registered handler whose window is active, or nullptr.
cNCCalcSize *FindActiveAltKeyHandler();
int AltKeyHandlerCount();
bool AltKeyHookInstalled();
// Whether a key press is offered at all: Alt held, Ctrl not, a key other than
// Alt itself, F1 to F12, Escape and Delete, and a press rather than a release.
bool IsAltKeyOffered(int key, Qt::KeyboardModifiers modifiers, bool press);

// The popup filter: while one popup of a caption menu bar is open, every key
// and mouse event of the open popups is shown first to its tracker, which may
// take it. Installing replaces any earlier filter.
void InstallMenuFilterHook(cToolbarMenu *tracker);
void RemoveMenuFilterHook();
bool MenuFilterHookInstalled();
