#pragma once
#include <QString>

class QLineEdit;

// A box limited to what can be typed (a document or settlement number, a price, a text
// of a column of limited length): the user types at most maxTyped characters, counted
// as the database counts them (a character beyond the basic plane, two UTF-16 units, is
// one), while a longer text the program puts there (the proposal JZ100000000 after
// JZ99999999, a stored amount) is shown whole; an edit may shorten it, never lengthen it.
void limitTypedLength(QLineEdit *box, int maxTyped);
// Puts the program's proposal into such a box, whatever its length.
void proposeNumber(QLineEdit *box, const QString &number);

// Shows a stored value whole in a box limited by limitTypedLength (a stored value
// may be longer than what can be typed, and must not be cut by showing it).
void showStoredValue(QLineEdit *box, const QString &value);
