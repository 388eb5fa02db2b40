/*
 * Passes company details through the check and then the store, each time on a new test database,
 * and proves that the two agree: a record the check refuses makes the store throw SqlError and
 * leaves the saved name as it was. A data table supplies the records. A separate test empties the
 * settings table, where reading yields nothing and storing fails.
 */
#include "TestMain.h"
#include "TestUtil.h"
#include "app/services/SystemInfoService.h"

#include <QTest>

using systeminfo::CompanyInfo;
using systeminfo::Refusal;
// QTest keeps column values by meta-type, so addColumn and QFETCH need this declaration for
// CompanyInfo.
Q_DECLARE_METATYPE(CompanyInfo)

// What the service refuses whatever the window lets through (a pasted text, a caller
// other than the window), and what it stores.
class SystemInfoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void checks_data()
    {
        QTest::addColumn<CompanyInfo>("info");
        QTest::addColumn<int>("refusal");
        QTest::newRow("name of blanks") << CompanyInfo{"  ", "", "", "", "", "", ""} << int(Refusal::NameEmpty);
        QTest::newRow("name of 51") << CompanyInfo{QString(51, u'a'), "", "", "", "", "", ""} << int(Refusal::TooLong);
        // 52 characters as typed but 50 once trimmed, so the limit counts the trimmed name.
        QTest::newRow("50 and blanks") << CompanyInfo{" " + QString(50, u'a') + " ", "", "", "", "", "", ""}
                                       << int(Refusal::None);
        QTest::newRow("address of 101") << CompanyInfo{"甲", QString(101, u'a'), "", "", "", "", ""}
                                        << int(Refusal::TooLong);
        QTest::newRow("web of 31") << CompanyInfo{"甲", "", "", QString(31, u'w'), "", "", ""} << int(Refusal::TooLong);
        QTest::newRow("nine digits") << CompanyInfo{"甲", "", "", "", "", "123456789", ""} << int(Refusal::TooLong);
        QTest::newRow("minus sign") << CompanyInfo{"甲", "", "", "", "-1", "", ""} << int(Refusal::NumberNotDigits);
        // Unicode counts this character as a digit, so a check built on QChar::isDigit would let
        // it through.
        QTest::newRow("full-width digit") << CompanyInfo{"甲", "", "", "", "", "", "１"} << int(Refusal::NumberNotDigits);
        QTest::newRow("empty numbers") << CompanyInfo{"甲", "", "", "", "", "", ""} << int(Refusal::None);
    }
    void checks()
    {
        QFETCH(CompanyInfo, info);
        QFETCH(int, refusal);
        TestEnv env;
        QCOMPARE(int(systeminfo::checkCompanyInfo(info).refusal), refusal);
        const QVariant before = env.value("SELECT FCorpName FROM Qrx_YsyfSystem");
        if (refusal == int(Refusal::None)) {
            systeminfo::storeCompanyInfo(env.db(), info);
            // The name is stored trimmed: the "50 and blanks" row must come back as 50 letters.
            QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfSystem").toString(), info.name.trimmed());
        } else {
            QVERIFY_THROWS_EXCEPTION(SqlError, systeminfo::storeCompanyInfo(env.db(), info));
            QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfSystem"), before);
        }
    }

    void missingSettingsRow()
    {
        TestEnv env;
        env.db().exec("DELETE FROM Qrx_YsyfSystem");
        QVERIFY(!systeminfo::readCompanyInfo(env.db()));
        QVERIFY_THROWS_EXCEPTION(SqlError, systeminfo::storeCompanyInfo(env.db(), {"甲", "", "", "", "", "", ""}));
        // The throw must not leave a transaction open on the connection.
        QVERIFY(!env.db().inTransaction());
    }
};
QRX_TEST_CLASS(SystemInfoServiceTest)

#include "test_systeminfo.moc"
