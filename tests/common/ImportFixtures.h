#pragma once
#include <QString>

// Writes the .xls fixtures of the import tests into folder with
// tests/import/fixtures/make_import_fixtures.py, run by /usr/bin/python3 with
// python3-xlwt (an .xls writer independent of the program; installed by
// scripts/setup). Empty on success, otherwise what went wrong.
QString makeImportFixtures(const QString &folder);
