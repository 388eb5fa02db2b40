#include "TestMain.h"
#include "TestUtil.h"
#include "app/services/LoginService.h"
#include "masterdata/services/OperatorService.h"

#include <QTest>

namespace {

void insertOperator(const QString &code, const QString &name, const QVariant &password, const QVariant &rights,
                    const QVariant &remark = QVariant())
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode,FName,FPassWord,FRight,FRemark) VALUES (?,?,?,?,?)"),
                  {code, name, password, rights, remark});
}

QString names(const QList<int> &positions)
{
    QStringList out;
    for (int k : positions)
        out << operators::rightNames().at(k - 1);
    return out.join(QStringLiteral("  "));
}

} // namespace

class OperatorServiceTest : public QObject {
    Q_OBJECT
private slots:
    // The list, the entry window and the log-in read a stored rights string alike:
    // as stored (Null = "000000"), each place granted when it is exactly "1".
    void rightsReadAsTheLogInGrantsThem_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("text");
        QTest::newRow("000000") << QVariant(QStringLiteral("000000")) << "000000" << QString();
        QTest::newRow("null") << QVariant() << "000000" << QString();
        QTest::newRow("111111") << QVariant(QStringLiteral("111111")) << "111111" << names({1, 2, 3, 4, 5, 6});
        // Longer than the column takes; read alike all the same.
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 111111 ")) << " 111111 " << names({2, 3, 4, 5, 6});
        QTest::newRow("blanks around, stored") << QVariant(QStringLiteral(" 1111 ")) << " 1111 " << names({2, 3, 4, 5});
        QTest::newRow("101010") << QVariant(QStringLiteral("101010")) << "101010" << names({1, 3, 5});
        QTest::newRow("short") << QVariant(QStringLiteral("111")) << "111" << names({1, 2, 3});
        QTest::newRow("other characters") << QVariant(QStringLiteral("1Y0 11")) << "1Y0 11" << names({1, 5, 6});
    }
    void rightsReadAsTheLogInGrantsThem()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, rights);
        QFETCH(QString, text);
        QCOMPARE(operators::rightsText(login::storedRights(stored)), text);
        if (rights.size() > 6)
            return; // the column keeps six characters
        TestEnv env;
        insertOperator(QStringLiteral("002"), QStringLiteral("张三"), QString(), stored);
        const auto op = operators::loadOperator(env.db(), QStringLiteral("002"));
        QVERIFY(op);
        QCOMPARE(op->rights, rights);
        QCOMPARE(operators::rightsText(op->rights), text);
        login::Granted granted;
        QCOMPARE(login::checkPassword(env.db(), QStringLiteral("002"), QString(), &granted), login::Refusal::None);
        QCOMPARE(granted.rights, op->rights);
    }

    void listInCodeOrder()
    {
        TestEnv env;
        insertOperator(QStringLiteral("010"), QStringLiteral("丙"), QVariant(), QVariant());
        insertOperator(QStringLiteral("002"), QStringLiteral("甲"), QStringLiteral("pw"), QStringLiteral("100000"),
                       QStringLiteral("备注"));
        const QVector<operators::Operator> all = operators::listOperators(env.db());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].code, QStringLiteral("001"));
        QCOMPARE(all[1].code, QStringLiteral("002"));
        QCOMPARE(all[1].password, QStringLiteral("pw"));
        QCOMPARE(all[1].remark, QStringLiteral("备注"));
        QCOMPARE(all[2].code, QStringLiteral("010"));
        QCOMPARE(all[2].password, QString()); // Null reads as empty
        QCOMPARE(all[2].rights, QStringLiteral("000000"));
    }

    void addUpdateDelete()
    {
        TestEnv env;
        Database &db = env.db();
        // Quotes and percent signs, at the column limits.
        const operators::Operator o{QStringLiteral("o'%34567890123456789"), QStringLiteral("王'五%7890XY"),
                                    QStringLiteral("p'%w5678901234567890"), QStringLiteral("101001"),
                                    QString(98, u'注') + QStringLiteral("'%")};
        QCOMPARE(o.code.size(), operators::kCodeLimit);
        QCOMPARE(o.name.size(), operators::kNameLimit);
        QCOMPARE(o.password.size(), operators::kPasswordLimit);
        QCOMPARE(o.remark.size(), operators::kRemarkLimit);
        const operators::Operator stored = operators::addOperator(db, o);
        QCOMPARE(stored.code, o.code);
        QCOMPARE(stored.name, o.name);
        QCOMPARE(stored.password, o.password);
        QCOMPARE(stored.rights, o.rights);
        QCOMPARE(stored.remark, o.remark);

        // A code in use, in any letter case, is a unique-key violation.
        operators::Operator twin = o;
        twin.code = o.code.toUpper();
        try {
            operators::addOperator(db, twin);
            QFAIL("a second operator with the code was stored");
        } catch (const SqlError &e) {
            QVERIFY(e.isUniqueViolation());
        }
        // A name over the column's limit is refused, and not as a duplicate.
        twin.code = QStringLiteral("003");
        twin.name = QString(operators::kNameLimit + 1, u'长');
        try {
            operators::addOperator(db, twin);
            QFAIL("an over-long name was stored");
        } catch (const SqlError &e) {
            QVERIFY(!e.isUniqueViolation());
        }
        QCOMPARE(env.count("Qrx_YsyfLogin"), 2);

        // Without rights the stored rights stay; with them they are written.
        operators::Operator edit{o.code, QStringLiteral("新名"), QStringLiteral("new"), QStringLiteral("000000"),
                                 QString()};
        QCOMPARE(operators::updateOperator(db, edit, false).rights, QStringLiteral("101001"));
        const operators::Operator edited = operators::updateOperator(db, edit, true);
        QCOMPARE(edited.rights, QStringLiteral("000000"));
        QCOMPARE(edited.name, QStringLiteral("新名"));
        QCOMPARE(edited.password, QStringLiteral("new"));
        QCOMPARE(edited.remark, QString());

        // A vanished operator is a failure, not a success.
        edit.code = QStringLiteral("404");
        QVERIFY_THROWS_EXCEPTION(SqlError, operators::updateOperator(db, edit, true));
        QCOMPARE(env.count("Qrx_YsyfLogin", "FCode='404'"), 0);

        operators::deleteOperator(db, o.code);
        QCOMPARE(env.count("Qrx_YsyfLogin"), 1);
        // The administrator is never deleted.
        QVERIFY_THROWS_EXCEPTION(SqlError, operators::deleteOperator(db, operators::kAdministratorCode));
        QCOMPARE(env.count("Qrx_YsyfLogin", "FCode='001'"), 1);
    }

    void storedNameIgnoresLetterCase()
    {
        TestEnv env;
        insertOperator(QStringLiteral("003"), QStringLiteral("Zhang San"), QVariant(), QVariant());
        insertOperator(QStringLiteral("002"), QStringLiteral("ZHANG SAN"), QVariant(), QVariant());
        insertOperator(QStringLiteral("004"), QStringLiteral("张三"), QVariant(), QVariant());
        QCOMPARE(operators::storedName(env.db(), QStringLiteral("zhang san")), QStringLiteral("ZHANG SAN"));
        QCOMPARE(operators::storedName(env.db(), QStringLiteral("张三")), QStringLiteral("张三"));
        // No pattern matching: "%" and "_" are plain characters.
        QCOMPARE(operators::storedName(env.db(), QStringLiteral("张%")), std::nullopt);
        QCOMPARE(operators::storedName(env.db(), QStringLiteral("张_")), std::nullopt);
        QCOMPARE(operators::storedName(env.db(), QStringLiteral("Zhang")), std::nullopt);
    }
};
QRX_TEST_CLASS(OperatorServiceTest)

#include "test_operator_service.moc"
