/*
 * Checks how amounts are written out in Chinese capital numerals. A table of amount texts drives
 * the main test, which turns a text into Decimal, double and Money inputs where these can hold it
 * and expects the same capitals from them; the voucher line is compared through Money alone. Noisy
 * and non-finite doubles are fed in directly, and a second table covers single digits as text and
 * as double. Qt Test runs a slot once per row of the _data slot of the same name, so column names
 * and types must agree with the QFETCH lines.
 */
#include "TestMain.h"
#include "business/services/Capitals.h"

#include <QTest>

// The amount is given as text; "a+b" means the sum of the two amounts, added as
// Money and as doubles. Every amount is checked through each input type that can
// hold it exactly: Decimal (any places), Money (two places), double (15 digits).
class CapitalsTest : public QObject {
    Q_OBJECT
private slots:
    void amountToCapitals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<QString>("voucher"); // the voucher line; empty when Money cannot hold the amount

        // Zero gives one blank rather than an empty text, and the voucher line still closes with
        // 整. The five-fen and five-jiao rows below show that 整 is left off once jiao or fen are
        // written.
        QTest::newRow("zero is one blank") << "0" << " " << "(大写) 整";
        QTest::newRow("five fen") << "0.05" << "伍分" << "(大写)伍分";
        QTest::newRow("five jiao") << "0.5" << "伍角" << "(大写)伍角";
        QTest::newRow("ten keeps 壹") << "10" << "壹拾元" << "(大写)壹拾元整";
        QTest::newRow("inner zero") << "101" << "壹佰零壹元" << "(大写)壹佰零壹元整";
        QTest::newRow("1,010") << "1010" << "壹仟零壹拾元" << "(大写)壹仟零壹拾元整";
        // A zero jiao is passed over silently, although a zero inside the whole part, as in 101,
        // is written 零.
        QTest::newRow("no 零 after 元") << "1.05" << "壹元伍分" << "(大写)壹元伍分";
        // Digits after the second decimal are cut, not rounded: rounding 1.236 would end in 肆分.
        QTest::newRow("third decimal cut") << "1.236" << "壹元贰角叁分" << "";
        QTest::newRow("1.001") << "1.001" << "壹元零分" << "";
        QTest::newRow("1,234.56") << "1234.56" << "壹仟贰佰叁拾肆元伍角陆分" << "(大写)壹仟贰佰叁拾肆元伍角陆分";
        QTest::newRow("1,234") << "1234" << "壹仟贰佰叁拾肆元" << "(大写)壹仟贰佰叁拾肆元整";
        QTest::newRow("1,234.5 without 整") << "1234.5" << "壹仟贰佰叁拾肆元伍角" << "(大写)壹仟贰佰叁拾肆元伍角";
        QTest::newRow("10,000") << "10000" << "壹万元" << "(大写)壹万元整";
        QTest::newRow("10,001") << "10001" << "壹万零壹元" << "(大写)壹万零壹元整";
        QTest::newRow("10,100") << "10100" << "壹万零壹佰元" << "(大写)壹万零壹佰元整";
        QTest::newRow("100,000") << "100000" << "壹拾万元" << "(大写)壹拾万元整";
        QTest::newRow("101,000") << "101000" << "壹拾万壹仟元" << "(大写)壹拾万壹仟元整";
        // The thousands digit is 1, so 壹仟 follows 万 directly. In 1,000,100 below that digit is 0
        // and 零 has to mark the gap.
        QTest::newRow("1,001,000 no 零 after 万") << "1001000" << "壹佰万壹仟元" << "(大写)壹佰万壹仟元整";
        QTest::newRow("1,000,100") << "1000100" << "壹佰万零壹佰元" << "(大写)壹佰万零壹佰元整";
        QTest::newRow("1,020,000") << "1020000" << "壹佰零贰万元" << "(大写)壹佰零贰万元整";
        QTest::newRow("60,010,000") << "60010000" << "陆仟零壹万元" << "(大写)陆仟零壹万元整";
        QTest::newRow("1,000,000.01") << "1000000.01" << "壹佰万元壹分" << "(大写)壹佰万元壹分";
        QTest::newRow("99,999,999.99") << "99999999.99" << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"
                                       << "(大写)玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        QTest::newRow("negative with jiao") << "-1234.5" << "负壹仟贰佰叁拾肆元伍角" << "(大写)负壹仟贰佰叁拾肆元伍角";
        QTest::newRow("negative whole") << "-12" << "负壹拾贰元" << "(大写)负壹拾贰元整";
        QTest::newRow("settlement that pays") << "-1500" << "负壹仟伍佰元" << "(大写)负壹仟伍佰元整";
        // Not the same as zero: an amount that is cut down to nothing reads 零分, while an exact 0
        // gives the blank.
        QTest::newRow("below one fen") << "0.001" << "零分" << "";
        QTest::newRow("0.1 + 0.2") << "0.1+0.2" << "叁角" << "(大写)叁角";
        // Beyond eight integer digits: a count of 亿, then the lowest eight digits; no digit is dropped.
        QTest::newRow("100,000,000") << "100000000" << "壹亿元" << "(大写)壹亿元整";
        QTest::newRow("123,456,789") << "123456789" << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元"
                                     << "(大写)壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元整";
        // The digits split as 1, 0000 and 1000. The empty middle group loses its 万 and leaves a
        // single 零.
        QTest::newRow("empty 万 group") << "100001000" << "壹亿零壹仟元" << "(大写)壹亿零壹仟元整";
        QTest::newRow("zero thousands in 万 group") << "102000000" << "壹亿零贰佰万元" << "(大写)壹亿零贰佰万元整";
        QTest::newRow("empty lower group") << "100010000" << "壹亿零壹万元" << "(大写)壹亿零壹万元整";
        QTest::newRow("1,100,000,000") << "1100000000" << "壹拾壹亿元" << "(大写)壹拾壹亿元整";
        QTest::newRow("1,000,000,001.5") << "1000000001.5" << "壹拾亿零壹元伍角" << "(大写)壹拾亿零壹元伍角";
        QTest::newRow("10^12") << "1000000000000" << "壹万亿元" << "(大写)壹万亿元整";
        // The count before 亿 is 12345 and has a 万 of its own; 亿 is written once, after the whole
        // count.
        QTest::newRow("亿 not repeated") << "1234500000000" << "壹万贰仟叁佰肆拾伍亿元" << "(大写)壹万贰仟叁佰肆拾伍亿元整";
        QTest::newRow("zero inside the 亿 count") << "1000100000000" << "壹万零壹亿元" << "(大写)壹万零壹亿元整";
        QTest::newRow("10^16") << "10000000000000000" << "壹亿亿元" << "(大写)壹亿亿元整";
        // This is the largest signed 64-bit number, counted in fen. The count of 亿 is 922337203
        // and the lowest eight digits are 68547758.
        QTest::newRow("largest Money") << "92233720368547758.07"
                                       << "玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿陆仟捌佰伍拾肆万柒仟柒佰伍拾捌元柒分"
                                       << "(大写)玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿陆仟捌佰伍拾肆万柒仟柒佰伍拾捌元柒分";
        // Its magnitude is one fen more than the largest Money, so dropping the sign within 64
        // bits would overflow.
        QTest::newRow("smallest Money") << "-92233720368547758.08"
                                        << "负玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿陆仟捌佰伍拾肆万柒仟柒佰伍拾捌元捌分"
                                        << "(大写)负玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿陆仟捌佰伍拾肆万柒仟柒佰伍拾捌元捌分";
    }
    void amountToCapitals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, capitals);
        QFETCH(QString, voucher);

        const QStringList terms = amount.split(u'+');
        double asDouble = 0;
        for (const QString &t : terms)
            asDouble += t.toDouble();
        // Counts the digits of the whole text, leading zeros and both terms included: "0.05" gives
        // 3 and "0.1+0.2" gives 4. Counting too many can only skip the double check, not let an
        // inexact double through.
        int significant = 0;
        for (QChar c : amount)
            significant += c.isDigit() ? 1 : 0;

        if (terms.size() == 1)
            QCOMPARE(AmountToCapitals(*Decimal::parse(amount)), capitals);
        if (significant <= 15)
            QCOMPARE(AmountToCapitals(asDouble), capitals);
        // A row such as 1.236 leaves the voucher column empty because Money has no third decimal;
        // parsing it here would leave nothing to dereference.
        if (!voucher.isEmpty()) {
            Money m;
            for (const QString &t : terms)
                m += *Money::parse(t);
            QCOMPARE(AmountToCapitals(m), capitals);
            QCOMPARE(voucherCapitalsLine(m), voucher);
        }
    }

    void doubleNoise()
    {
        QCOMPARE(AmountToCapitals(0.1 + 0.2), QStringLiteral("叁角"));
        QCOMPARE(AmountToCapitals(1.1 + 2.2), QStringLiteral("叁元叁角"));
        QCOMPARE(AmountToCapitals(-(0.1 + 0.2)), QStringLiteral("负叁角"));
        // NaN and infinity have no numeral, so the result is empty, which differs from the blank
        // that stands for zero.
        QCOMPARE(AmountToCapitals(std::numeric_limits<double>::quiet_NaN()), QString());
        QCOMPARE(AmountToCapitals(std::numeric_limits<double>::infinity()), QString());
    }

    void digitToCapital_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QString>("capital");
        QTest::newRow("0") << "0" << "零";
        QTest::newRow("1") << "1" << "壹";
        QTest::newRow("2") << "2" << "贰";
        QTest::newRow("3") << "3" << "叁";
        QTest::newRow("4") << "4" << "肆";
        QTest::newRow("5") << "5" << "伍";
        QTest::newRow("6") << "6" << "陆";
        QTest::newRow("7") << "7" << "柒";
        QTest::newRow("8") << "8" << "捌";
        QTest::newRow("9") << "9" << "玖";
        QTest::newRow("10") << "10" << "";
        QTest::newRow("-1") << "-1" << "";
        QTest::newRow("2.5") << "2.5" << "";
        QTest::newRow("letter") << "a" << "";
        QTest::newRow("empty") << "" << "";
    }
    void digitToCapital()
    {
        QFETCH(QString, digit);
        QFETCH(QString, capital);
        QCOMPARE(DigitToCapital(digit), capital);
        // "a" and the empty text do not convert and are checked as text alone. "10", "-1" and
        // "2.5" do convert, so the double overload must refuse them too.
        bool ok = false;
        const double d = digit.toDouble(&ok);
        if (ok)
            QCOMPARE(DigitToCapital(d), capital);
    }
};
QRX_TEST_CLASS(CapitalsTest)

#include "test_capitals.moc"
