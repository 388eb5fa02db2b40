#include "core/HiddenCharacters.h"
#include "TestMain.h"

#include <QTest>

Q_DECLARE_METATYPE(TextKind)

// The rule on control and invisible characters in codes, numbers and names.
class HiddenCharactersTest : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextKind>("kind");
        QTest::addColumn<uint>("refused"); // the character refused; 0xFFFFFFFF for none
        const uint none = 0xFFFFFFFF;
        const TextKind code = TextKind::Code;
        const TextKind name = TextKind::Name;
        auto row = [](const char *what, const QString &text, TextKind kind, uint refused) {
            QTest::newRow(what) << text << kind << refused;
        };
        const QString chef = QString::fromUtf8("👨\u200D🍳");                       // man, ZWJ, cooking
        const QString coder = QString::fromUtf8("👩🏽\u200D💻");                    // woman, skin tone, ZWJ, laptop
        const QString rainbow = QString::fromUtf8("🏳\uFE0F\u200D🌈");              // white flag, emoji look, ZWJ, rainbow
        const QString doctor = QString::fromUtf8("👨\u200D⚕\uFE0F");               // man, ZWJ, staff, emoji look
        const QString persian = QString::fromUtf8("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"); // می‌خواهم
        const QString harakat = QString::fromUtf8("\u0628\u0650\u200C\u0628");     // ba with kasra, ZWNJ, ba
        const QString halfForm = QString::fromUtf8("\u0915\u094D\u200D\u0937");    // क्‍ष: half ka
        const QString noConjunct = QString::fromUtf8("\u0915\u094D\u200C\u0937");  // क्‌ष: virama shown
        const QString bengaliHalf = QString::fromUtf8("\u0995\u09CD\u200D\u09B7"); // Bengali ka, virama, joiner, ssa
        const QString bengaliFull = QString::fromUtf8("\u0995\u09CD\u200C\u09B7"); // the same with a non-joiner

        // Codes and numbers: no invisible character at all.
        row("code: plain", "ZZ7", code, none);
        row("code: Chinese and digits", "甲01-2", code, none);
        row("code: zero-width space after", QStringLiteral("ZZ7\u200B"), code, 0x200B);
        row("code: zero-width space before", QStringLiteral("\u200BZZ7"), code, 0x200B);
        row("code: joiner between letters", QStringLiteral("ZZ\u200D7"), code, 0x200D);
        row("code: joiner in an emoji", chef, code, 0x200D);
        row("code: non-joiner in Persian", persian, code, 0x200C);
        row("code: BOM", QStringLiteral("\uFEFFC01"), code, 0xFEFF);
        row("code: left-to-right mark", QStringLiteral("C01\u200E"), code, 0x200E);
        row("code: right-to-left override", QStringLiteral("\u202EC01"), code, 0x202E);
        row("code: isolate", QStringLiteral("\u2066C01\u2069"), code, 0x2066);
        row("code: variation selector", QStringLiteral("ZZ7\uFE0E"), code, 0xFE0E);
        row("code: soft hyphen", QStringLiteral("C\u00AD01"), code, 0xAD);
        row("code: Hangul filler", QStringLiteral("C01\u3164"), code, 0x3164);
        row("code: tag character", QStringLiteral("C01") + QString::fromUcs4(U"\U000E0041"), code, 0xE0041);
        row("code: tab", QStringLiteral("C\t01"), code, 0x09);
        row("code: NUL", QStringLiteral("C01") + QChar(0), code, 0x00);
        row("code: line separator", QStringLiteral("C01\u2028"), code, 0x2028);
        row("code: DEL", QStringLiteral("C01\x7f"), code, 0x7F);

        // Names: a joiner between two characters that need it, a variation selector
        // after a visible character.
        row("name: plain", "北京百川百货公司", name, none);
        row("name: joiner in an emoji", QStringLiteral("老王") + chef + QStringLiteral("厨房"), name, none);
        row("name: joiner after a skin tone", coder, name, none);
        row("name: joiner after an emoji look", rainbow, name, none);
        row("name: emoji look after the sequence", doctor, name, none);
        row("name: emoji look", QString::fromUtf8("爱心\u2764\uFE0F"), name, none);
        row("name: non-joiner in Persian", persian, name, none);
        row("name: non-joiner after a vowel sign", harakat, name, none);
        row("name: joiner in Devanagari", halfForm, name, none);
        row("name: non-joiner in Devanagari", noConjunct, name, none);
        row("name: joiner in Bengali", bengaliHalf, name, none);
        row("name: non-joiner in Bengali", bengaliFull, name, none);
        row("name: joiner from Bengali to Latin", QStringLiteral("\u0995\u09CD\u200DA"), name, 0x200D);
        row("name: joiner at the start", QStringLiteral("\u200D老王"), name, 0x200D);
        row("name: joiner at the end", QStringLiteral("老王\u200D"), name, 0x200D);
        row("name: emoji and a joiner at the end", QString::fromUtf8("👨\u200D"), name, 0x200D);
        row("name: non-joiner between Latin letters", QStringLiteral("Auf\u200Clage"), name, 0x200C);
        row("name: joiner between Latin letters", QStringLiteral("ZZ\u200D7"), name, 0x200D);
        row("name: joiner between Chinese characters", QStringLiteral("老\u200D王"), name, 0x200D);
        row("name: joiner from an emoji to a letter", QString::fromUtf8("👨\u200DA"), name, 0x200D);
        row("name: two joiners", QString::fromUtf8("👨\u200D\u200D🍳"), name, 0x200D);
        row("name: non-joiner between emoji", QString::fromUtf8("👨\u200C🍳"), name, 0x200C);
        row("name: non-joiner from Arabic to Latin", QStringLiteral("\u0628\u200CA"), name, 0x200C);
        row("name: non-joiner from Arabic to Devanagari", QStringLiteral("\u0628\u200C\u0915"), name, 0x200C);
        row("name: zero-width space", QStringLiteral("ZZ7\u200B"), name, 0x200B);
        row("name: BOM", QStringLiteral("\uFEFF甲"), name, 0xFEFF);
        row("name: right-to-left embedding", QStringLiteral("\u202B甲"), name, 0x202B);
        row("name: right-to-left mark", QStringLiteral("甲\u200F"), name, 0x200F);
        row("name: variation selector first", QStringLiteral("\uFE0F甲"), name, 0xFE0F);
        row("name: two variation selectors", QString::fromUtf8("爱心\u2764\uFE0F\uFE0F"), name, 0xFE0F);
        row("name: variation selector after a zero-width space", QStringLiteral("ZZ7\u200B\uFE0F"), name, 0x200B);
        row("name: Hangul filler", QStringLiteral("甲\u3164"), name, 0x3164);
        row("name: line feed", QStringLiteral("甲\n乙"), name, 0x0A);
        row("name: escape", QStringLiteral("甲\x1b"), name, 0x1B);
    }
    void rule()
    {
        QFETCH(QString, text);
        QFETCH(TextKind, kind);
        QFETCH(uint, refused);
        const std::optional<char32_t> c = firstHiddenCharacter(text, kind);
        QCOMPARE(c ? uint(*c) : 0xFFFFFFFFu, refused);
        QCOMPARE(hiddenCharacterCheck(QStringLiteral("单位名称"), text, kind).isEmpty(), !c);
    }

    // One message for every window and the import: it names the box and the character,
    // and says what the box may hold.
    void messages_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextKind>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("invisible in a number")
            << "银行帐号" << QStringLiteral("6222\u200B") << TextKind::Code
            << "银行帐号中有不可见字符（零宽空格U+200B），编号和号码中不允许有零宽空格等不可见字符，"
               "请删除该字符（可清空后重新输入）后再试。";
        QTest::newRow("invisible in a name")
            << "第2行B列（单位名称）" << QStringLiteral("\u200D甲") << TextKind::Name
            << "第2行B列（单位名称）中有不可见字符（零宽连接符U+200D），名称中不允许有零宽空格等不可见字符"
               "（表情符号和阿拉伯文、印地文等文字中需要的零宽连接符除外），请删除该字符（可清空后重新输入）后再试。";
        QTest::newRow("control in a name")
            << "员工姓名" << QStringLiteral("甲\t") << TextKind::Name
            << "员工姓名中有控制字符（制表符），编号、名称和号码中不允许有制表符、换行符等控制字符，请删除该字符后再试。";
        QTest::newRow("BOM by its number")
            << "商品编号" << QStringLiteral("\uFEFFA1") << TextKind::Code
            << "商品编号中有不可见字符（U+FEFF），编号和号码中不允许有零宽空格等不可见字符，"
               "请删除该字符（可清空后重新输入）后再试。";
    }
    void messages()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(TextKind, kind);
        QFETCH(QString, message);
        QCOMPARE(hiddenCharacterCheck(box, text, kind), message);
    }
};

QRX_TEST_CLASS(HiddenCharactersTest)
#include "test_hidden_characters.moc"
