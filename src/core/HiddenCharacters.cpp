#include "core/HiddenCharacters.h"

#include <QList>

namespace {

// Unicode's default-ignorable code points (DerivedCoreProperties.txt): characters that
// show nothing where a font has no glyph for them. Most are format characters; these
// are the others (and the unassigned ones kept for future format characters).
bool isDefaultIgnorable(char32_t c)
{
    return c == 0x034F                      // combining grapheme joiner
           || (c >= 0x115F && c <= 0x1160)  // Hangul choseong and jungseong fillers
           || (c >= 0x17B4 && c <= 0x17B5)  // Khmer inherent vowels
           || (c >= 0x180B && c <= 0x180F)  // Mongolian variation selectors and vowel separator
           || (c >= 0x2060 && c <= 0x206F)  // word joiner, invisible operators, bidi isolates
           || c == 0x3164                   // Hangul filler
           || (c >= 0xFE00 && c <= 0xFE0F)  // variation selectors
           || c == 0xFFA0                   // halfwidth Hangul filler
           || (c >= 0xFFF0 && c <= 0xFFF8)  // unassigned specials
           || (c >= 0xE0000 && c <= 0xE0FFF); // tags, variation selectors supplement
}

// A variation selector chooses the look of the character before it (text or emoji,
// a glyph variant of a Han character, a Mongolian letter form).
bool isVariationSelector(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180D)
           || c == 0x180F;
}

bool isHidden(char32_t c)
{
    return isControlCharacter(c) || QChar::category(c) == QChar::Other_Format || isDefaultIgnorable(c);
}

constexpr char32_t kZwnj = 0x200C;
constexpr char32_t kZwj = 0x200D;

// A picture of an emoji sequence: the parts that a zero-width joiner links (👨 🍳, 🏳 🌈).
bool isPictograph(char32_t c) { return QChar::category(c) == QChar::Symbol_Other; }

// The skin-tone modifiers that may stand between a picture and its joiner (👩🏽‍💻).
bool isEmojiModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// Scripts whose letters form conjuncts or ligatures that a joiner or a non-joiner
// switches on or off (Hindi क्‍ष, Sinhala, Malayalam ...).
bool isConjunctScript(QChar::Script s)
{
    switch (s) {
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Sinhala:
    case QChar::Script_Tibetan:
    case QChar::Script_Myanmar:
    case QChar::Script_Khmer:
        return true;
    default:
        return false;
    }
}

// A letter of a script whose letters join one another (Arabic, Persian, Syriac,
// Mongolian, N'Ko ...), which a non-joiner keeps apart (Persian می‌خواهم).
bool isJoiningLetter(char32_t c)
{
    switch (QChar::joiningType(c)) {
    case QChar::Joining_Dual:
    case QChar::Joining_Right:
    case QChar::Joining_Left:
        return QChar::isLetter(c);
    default:
        return false;
    }
}

bool isLetterOrMark(char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); }

// Whether the joiner at i stands between two visible characters that need it.
bool joinerNeeded(const QList<uint> &text, qsizetype i)
{
    if (i == 0 || i + 1 >= text.size())
        return false;
    const char32_t next = text[i + 1];
    if (isHidden(next))
        return false;
    // An emoji sequence: a picture, perhaps with its skin tone or emoji look, the
    // joiner, the next picture.
    if (text[i] == kZwj) {
        qsizetype j = i - 1;
        while (j > 0 && (text[j] == 0xFE0F || isEmojiModifier(text[j])))
            --j;
        if (isPictograph(text[j]) && isPictograph(next))
            return true;
    }
    // Letters of a script that joins: the letter before (its vowel signs and other
    // marks passed over), the joiner, the next letter.
    qsizetype j = i - 1;
    while (j > 0 && QChar::isMark(text[j]) && QChar::script(text[j]) == QChar::Script_Inherited)
        --j;
    if (isJoiningLetter(text[j]) && isJoiningLetter(next))
        return true;
    // A conjunct: the consonant or its virama before, the joiner, the next letter of
    // the same script.
    const char32_t before = text[i - 1];
    const QChar::Script script = QChar::script(before);
    return isConjunctScript(script) && isLetterOrMark(before) && QChar::isLetter(next)
           && QChar::script(next) == script;
}

// Whether a name may hold the hidden character at i.
bool allowedInName(const QList<uint> &text, qsizetype i)
{
    const char32_t c = text[i];
    if (isVariationSelector(c))
        return i > 0 && !isHidden(text[i - 1]);
    if (c == kZwj || c == kZwnj)
        return joinerNeeded(text, i);
    return false;
}

} // namespace

bool isControlCharacter(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

bool shapesNeighbours(char32_t c) { return c == kZwnj || c == kZwj || isVariationSelector(c); }

std::optional<qsizetype> firstHiddenCharacterAt(QStringView text, TextKind kind)
{
    // A lone half of a surrogate pair reads as U+FFFD, which shows.
    const QList<uint> characters = text.toUcs4();
    qsizetype at = 0; // where characters[i] starts in text
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        if (!isHidden(c) || (kind == TextKind::Name && !isControlCharacter(c) && allowedInName(characters, i))) {
            at += units;
            continue;
        }
        return at;
    }
    return std::nullopt;
}

std::optional<char32_t> firstHiddenCharacter(QStringView text, TextKind kind)
{
    const std::optional<qsizetype> at = firstHiddenCharacterAt(text, kind);
    if (!at)
        return std::nullopt;
    const QChar c = text[*at];
    if (c.isHighSurrogate() && *at + 1 < text.size() && text[*at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[*at + 1]);
    return c.unicode();
}

QString hiddenCharacterName(char32_t c)
{
    const QString number = QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    switch (c) {
    case 0x00: return QStringLiteral("空字符NUL");
    case 0x09: return QStringLiteral("制表符");
    case 0x0A: return QStringLiteral("换行符");
    case 0x0D: return QStringLiteral("回车符");
    case 0x200B: return QStringLiteral("零宽空格") + number;
    case kZwnj: return QStringLiteral("零宽不连字") + number;
    case kZwj: return QStringLiteral("零宽连接符") + number;
    default: break;
    }
    return number;
}

QString hiddenCharacterMessage(const QString &box, char32_t c, TextKind kind)
{
    const QString name = hiddenCharacterName(c);
    if (isControlCharacter(c))
        return QStringLiteral("%1中有控制字符（%2），编号、名称和号码中不允许有制表符、换行符等控制字符，请删除该字符后再试。")
            .arg(box, name);
    if (kind == TextKind::Code)
        return QStringLiteral("%1中有不可见字符（%2），编号和号码中不允许有零宽空格等不可见字符，"
                              "请删除该字符（可清空后重新输入）后再试。")
            .arg(box, name);
    return QStringLiteral("%1中有不可见字符（%2），名称中不允许有零宽空格等不可见字符"
                          "（表情符号和阿拉伯文、印地文等文字中需要的零宽连接符除外），"
                          "请删除该字符（可清空后重新输入）后再试。")
        .arg(box, name);
}

QString hiddenCharacterCheck(const QString &box, QStringView text, TextKind kind)
{
    const std::optional<char32_t> c = firstHiddenCharacter(text, kind);
    return c ? hiddenCharacterMessage(box, *c, kind) : QString();
}
