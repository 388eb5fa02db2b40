#include "TestMain.h"
#include "goods/services/PinyinInitial.h"

#include <QTest>

class PinyinTest : public QObject {
    Q_OBJECT
private slots:
    void boundaryTableMatchesCodePage()
    {
        int n = 0;
        const PinyinBoundary *b = pinyinBoundaries(&n);
        QCOMPARE(n, 23);
        for (int i = 0; i < n; ++i) {
            const QChar c(b[i].character);
            QCOMPARE(gbkSignedCode(c) & 0xFFFF, b[i].code);
            QCOMPARE(PinyinInitial(c), QString(QChar(b[i].letter)));
            if (i > 0)
                QVERIFY(b[i - 1].code < b[i].code);
        }
    }

    void initial_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("initial");
        // boundaries of the pinyin-ordered first level
        QTest::newRow("啊 first of A") << "啊" << "A";
        QTest::newRow("澳 last before 芭") << "澳" << "A";
        QTest::newRow("芭") << "芭" << "B";
        QTest::newRow("怖 last before 擦") << "怖" << "B";
        QTest::newRow("擦") << "擦" << "C";
        QTest::newRow("哦 O range") << "哦" << "O";
        QTest::newRow("啪 P") << "啪" << "P";
        QTest::newRow("孕 last before 匝") << "孕" << "Y";
        QTest::newRow("匝") << "匝" << "Z";
        QTest::newRow("座 last of level 1") << "座" << "Z";
        QTest::newRow("亍 first of level 2") << "亍" << "Z";
        QTest::newRow("齄 last of level 2") << "齄" << "Z";
        QTest::newRow("商") << "商" << "S";
        QTest::newRow("品") << "品" << "P";
        QTest::newRow("纸") << "纸" << "Z";
        // double-byte codes before 啊
        QTest::newRow("ideographic comma") << "、" << "0";
        QTest::newRow("full-width A") << "Ａ" << "0";
        QTest::newRow("full-width 1") << "１" << "0";
        QTest::newRow("GBK 丂") << "丂" << "0";
        QTest::newRow("Greek alpha") << "α" << "0";
        // GBK characters with a trail byte below 0xA1 are placed by their code
        QTest::newRow("GBK 0xB040 before 啊") << "癅" << "0";
        QTest::newRow("GBK 0xB140 in B") << "盄" << "B";
        QTest::newRow("GBK 0xC040 in K") << "繞" << "K";
        // single-byte characters
        QTest::newRow("a") << "a" << "A";
        QTest::newRow("z") << "z" << "Z";
        QTest::newRow("Q") << "Q" << "Q";
        QTest::newRow("digit") << "1" << "1";
        QTest::newRow("blank") << " " << " ";
        QTest::newRow("hyphen") << "-" << "-";
        QTest::newRow("tab") << "\t" << "\t";
        QTest::newRow("euro is single-byte 0x80") << "€" << "€";
        // characters outside code page 936 come back unchanged ...
        QTest::newRow("sharp s") << "ß" << "ß";
        QTest::newRow("Hangul") << "한" << "한";
        // ... unless they upper-case to a Latin letter
        QTest::newRow("dotless i") << "ı" << "I";
    }
    void initial()
    {
        QFETCH(QString, character);
        QFETCH(QString, initial);
        QCOMPARE(character.size(), 1);
        QCOMPARE(PinyinInitial(character.at(0)), initial);
    }

    void mnemonic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mnemonic");
        QTest::newRow("商品") << "商品" << "SP";
        QTest::newRow("A4纸") << "A4纸" << "A4Z";
        QTest::newRow("啊b1") << "啊b1" << "AB1";
        QTest::newRow("lower case") << "pen笔" << "PENB";
        QTest::newRow("blank and punctuation") << "大 号-袋" << "D H-D";
        QTest::newRow("full-width digits") << "１号" << "0H";
        QTest::newRow("empty") << "" << "";
        // a character outside the basic plane is two units, each kept as it is
        QTest::newRow("surrogate pair") << QString::fromUtf8("茶😀") << QString::fromUtf8("C😀");
        // a joiner or emoji look stays only between characters that stay as they are
        QTest::newRow("emoji sequence") << QString::fromUtf8("厨师\U0001F468\u200D\U0001F373")
                                        << QString::fromUtf8("CS\U0001F468\u200D\U0001F373");
        QTest::newRow("gendered emoji") << QString::fromUtf8("跑步\U0001F3C3\u200D\u2640\uFE0F")
                                        << QString::fromUtf8("PB\U0001F3C30");
        QTest::newRow("emoji look after a sign turned into 0") << QString::fromUtf8("女\u2640\uFE0F")
                                                              << QStringLiteral("N0");
        QTest::newRow("Bengali with a joiner") << QStringLiteral("\u0995\u09CD\u200D\u09B7")
                                               << QStringLiteral("\u0995\u09CD\u200D\u09B7");
        QTest::newRow("joiner between Chinese characters") << QStringLiteral("老\u200D王") << QStringLiteral("LW");
    }
    void mnemonic()
    {
        QFETCH(QString, name);
        QFETCH(QString, mnemonic);
        QCOMPARE(goodsMnemonic(name), mnemonic);
    }
};
QRX_TEST_CLASS(PinyinTest)

#include "test_pinyin.moc"
