#pragma once

// The program's start: single instance, system database, account-set chooser,
// account set, settings, log-in and main window. Returns the process exit code.
int runApplication(int argc, char **argv);
