#include "core/HiddenCharacters.h"

bool isControlCharacter(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

std::optional<char32_t> firstHiddenCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isControlCharacter(c) || QChar::category(c) == QChar::Other_Format)
            return c;
    }
    return std::nullopt;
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
    default: break;
    }
    return number;
}
