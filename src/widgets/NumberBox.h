#pragma once
#include <QString>

class QLineEdit;

// A document or settlement number box: the user types at most maxTyped characters,
// while a longer number the program proposes (JZ100000000 after JZ99999999) is shown
// whole (and can be shortened).
void limitTypedLength(QLineEdit *box, int maxTyped);
// Puts the program's proposal into such a box, whatever its length.
void proposeNumber(QLineEdit *box, const QString &number);
