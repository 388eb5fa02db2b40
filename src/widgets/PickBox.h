#pragma once
#include <functional>

class QLineEdit;

// A box that shows what a picker chose (a partner's name) and takes no typing, so that
// it never holds a text that no pick gave: a click in it, Enter, any key that would type
// or delete and an input method's text open the picker (pick); Tab and the keys that
// only move stay as they are.
void setupPickBox(QLineEdit *box, std::function<void()> pick);
