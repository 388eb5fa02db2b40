#pragma once

// The program speaks Chinese whatever the system's locale: the zh_CN locale is every
// widget's default (the calendar's month and day names, dates and numbers), and Qt's
// own texts (standard buttons, file dialogs, the print preview) come from its zh_CN
// catalogue. Called once the application object exists and before any window is
// made: by the program's start and by the tests' main, so that windows made in a
// test look as they do in the program. Calling it again sets the locale again.
// Returns false when Qt's Chinese catalogue cannot be found (the locale is set all
// the same).
bool useChineseLanguage();
