#include "goods/services/PinyinInitial.h"
#include "core/HiddenCharacters.h"

#include <QVector>

#include <iconv.h>

namespace {

const PinyinBoundary kBoundaries[] = {
    {'A', u'啊', 0xB0A1}, {'B', u'芭', 0xB0C5}, {'C', u'擦', 0xB2C1}, {'D', u'搭', 0xB4EE},
    {'E', u'蛾', 0xB6EA}, {'F', u'发', 0xB7A2}, {'G', u'噶', 0xB8C1}, {'H', u'哈', 0xB9FE},
    {'J', u'击', 0xBBF7}, {'K', u'喀', 0xBFA6}, {'L', u'垃', 0xC0AC}, {'M', u'妈', 0xC2E8},
    {'N', u'拿', 0xC4C3}, {'O', u'哦', 0xC5B6}, {'P', u'啪', 0xC5BE}, {'Q', u'期', 0xC6DA},
    {'R', u'然', 0xC8BB}, {'S', u'撒', 0xC8F6}, {'T', u'塌', 0xCBFA}, {'W', u'挖', 0xCDDA},
    {'X', u'昔', 0xCEF4}, {'Y', u'压', 0xD1B9}, {'Z', u'匝', 0xD4D1},
};
constexpr int kBoundaryCount = int(sizeof(kBoundaries) / sizeof(kBoundaries[0]));

// One converter from UTF-8 to code page 936 for the thread, opened on first use.
class Cp936Converter {
public:
    Cp936Converter() : m_cd(iconv_open("CP936", "UTF-8")) {}
    ~Cp936Converter()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    // Bytes of the character in code page 936; empty when it has none.
    QByteArray convert(const QByteArray &utf8)
    {
        if (m_cd == iconv_t(-1) || utf8.isEmpty())
            return {};
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        char out[8];
        char *in = const_cast<char *>(utf8.constData());
        size_t inLeft = size_t(utf8.size());
        char *outPtr = out;
        size_t outLeft = sizeof(out);
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return {};
        return QByteArray(out, int(outPtr - out));
    }

private:
    iconv_t m_cd;
};

} // namespace

int gbkSignedCode(QChar c)
{
    // A lone half of a surrogate pair is no character of the code page.
    if (c.isSurrogate())
        return '?';
    if (c.unicode() < 0x80)
        return c.unicode();
    thread_local Cp936Converter converter;
    const QByteArray bytes = converter.convert(QString(c).toUtf8());
    if (bytes.size() == 1)
        return quint8(bytes[0]);
    if (bytes.size() != 2)
        return '?';
    const int unsignedCode = quint8(bytes[0]) * 256 + quint8(bytes[1]);
    return int(qint16(quint16(unsignedCode)));
}

QString PinyinInitial(QChar c)
{
    const int code = gbkSignedCode(c);
    if (code >= 0) {
        const QChar upper = c.toUpper();
        if (upper >= u'A' && upper <= u'Z')
            return QString(upper);
        return QString(c);
    }
    const int unsignedCode = code & 0xFFFF;
    if (unsignedCode < kBoundaries[0].code)
        return QStringLiteral("0");
    int i = kBoundaryCount - 1;
    while (kBoundaries[i].code > unsignedCode)
        --i;
    return QString(QChar(kBoundaries[i].letter));
}

QString goodsInitials(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out += PinyinInitial(c);
    return out;
}

QString goodsMnemonic(const QString &name)
{
    // Character by character (a surrogate pair is one, and comes through as it is): its
    // initial, and whether that is the character itself.
    struct Part {
        QString text;
        char32_t character;
        bool same;
    };
    QVector<Part> parts;
    parts.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            parts.append({name.mid(i, 2), QChar::surrogateToUcs4(c, name.at(i + 1)), true});
            ++i;
            continue;
        }
        const QString initial = PinyinInitial(c);
        parts.append({initial, c.unicode(), initial == QString(c)});
    }
    // A joiner or variation selector stays only between characters that stayed as they
    // were: next to a letter or "0" that a character turned into it would shape nothing
    // (跑步🏃‍♀️: the sign after the joiner becomes "0", and the joiner and the emoji
    // look after it go).
    QString out;
    out.reserve(name.size());
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const Part &p = parts[k];
        if (shapesNeighbours(p.character)) {
            const bool before = k > 0 && parts[k - 1].same;
            const bool after = p.character != 0x200C && p.character != 0x200D ? true
                                                                               : k + 1 < parts.size() && parts[k + 1].same;
            if (!before || !after)
                continue;
        }
        out += p.text;
    }
    // The mnemonic holds no character that a name could not hold where it stands.
    while (const std::optional<qsizetype> at = firstHiddenCharacterAt(out, TextKind::Name)) {
        const bool pair = out.at(*at).isHighSurrogate() && *at + 1 < out.size() && out.at(*at + 1).isLowSurrogate();
        out.remove(*at, pair ? 2 : 1);
    }
    return out;
}

const PinyinBoundary *pinyinBoundaries(int *count)
{
    if (count)
        *count = kBoundaryCount;
    return kBoundaries;
}
