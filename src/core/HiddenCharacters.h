#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// Characters that a code or a name must not hold: control characters (tab, line feed,
// carriage return, NUL ...) and the line and paragraph separators, which break the text
// where it is shown, and the format characters, which show nothing at all (the zero-width
// space U+200B, U+FEFF, the soft hyphen, direction marks ...): "ZZ7" and "ZZ7" with a
// zero-width space after it look the same but are two codes.

// The first such character of text (a character beyond the basic plane as one), or nothing.
std::optional<char32_t> firstHiddenCharacter(QStringView text);

// Whether it breaks the text (a control character, a line or paragraph separator) rather
// than showing nothing.
bool isControlCharacter(char32_t c);

// Its name in a message: "制表符", "换行符", "回车符", "空字符NUL", "零宽空格U+200B", or its
// number ("U+001B", "U+FEFF").
QString hiddenCharacterName(char32_t c);
