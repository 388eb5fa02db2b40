#pragma once
#include <QString>
#include <QStringView>
#include <QVector>
#include <optional>

// Characters that a code, a name or a number must not hold: control characters (tab,
// line feed, carriage return, NUL ...) and the line and paragraph separators, which
// break the text where it is shown, and the invisible characters, which show nothing at
// all (the zero-width space U+200B, U+FEFF, the soft hyphen, direction marks, variation
// selectors, the Hangul fillers ...): "ZZ7" and "ZZ7" with a zero-width space after it
// look the same but are two codes.

// What a text is, for the rule it follows.
enum class TextKind {
    // Codes and numbers (bank account, tax, phone and postal numbers): no control and no
    // invisible character at all.
    Code,
    // Names: no control character, and an invisible character only where the visible
    // characters around it need it: a zero-width joiner inside an emoji sequence (👨‍🍳),
    // a zero-width joiner or non-joiner between two letters of a script whose letters
    // join or form conjuncts (Arabic, Persian, Syriac, Mongolian ...; Devanagari and the
    // other Indic scripts), a variation selector right after a visible character (❤️).
    Name,
};

// The first character of text that its kind does not allow (a character beyond the
// basic plane as one), or nothing.
std::optional<char32_t> firstHiddenCharacter(QStringView text, TextKind kind = TextKind::Code);

// Where that character starts in text (UTF-16 units from 0), or nothing.
std::optional<qsizetype> firstHiddenCharacterAt(QStringView text, TextKind kind = TextKind::Code);

// Whether c only shapes the characters beside it: a zero-width joiner or non-joiner, a
// variation selector (which chooses the look of the character before it).
bool shapesNeighbours(char32_t c);

// Whether it breaks the text (a control character, a line or paragraph separator) rather
// than showing nothing.
bool isControlCharacter(char32_t c);

// Its name in a message: "制表符", "换行符", "回车符", "空字符NUL", "零宽空格U+200B",
// "零宽连接符U+200D", or its number ("U+001B", "U+FEFF").
QString hiddenCharacterName(char32_t c);

// The one message that refuses a text holding c, naming the box it stands in (a window's
// "单位编号", an import's "第2行D列（银行帐号）").
QString hiddenCharacterMessage(const QString &box, char32_t c, TextKind kind);

// The message refusing text in box, or an empty text when text is allowed.
QString hiddenCharacterCheck(const QString &box, QStringView text, TextKind kind);

// A text member of a record that the rule guards, as the service of the record lists it:
// the table column it is stored in, the box's name in messages, its kind.
template <class Record>
struct GuardedText {
    QString Record::*member;
    const char *column;
    const char *box;
    TextKind kind;
};

// The first guarded text of a record that holds a character its kind does not allow:
// which member, and the message that names its box.
template <class Record>
struct HiddenCharacterFault {
    QString Record::*member = nullptr;
    QString message;
};

// A member that is not saved (a code that an edit keeps) can be left out.
template <class Record>
std::optional<HiddenCharacterFault<Record>> findHiddenCharacter(const Record &record,
                                                                const QVector<GuardedText<Record>> &guards,
                                                                QString Record::*leftOut = nullptr)
{
    for (const GuardedText<Record> &g : guards) {
        if (g.member == leftOut)
            continue;
        const QString message = hiddenCharacterCheck(QString::fromUtf8(g.box), record.*g.member, g.kind);
        if (!message.isEmpty())
            return HiddenCharacterFault<Record>{g.member, message};
    }
    return std::nullopt;
}

// The kind of a table column among guards; nothing when the column is not guarded.
template <class Record>
std::optional<TextKind> guardedKind(const QVector<GuardedText<Record>> &guards, QStringView column)
{
    for (const GuardedText<Record> &g : guards)
        if (column == QLatin1String(g.column))
            return g.kind;
    return std::nullopt;
}
