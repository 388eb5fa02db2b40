// Lists of names in the order a Chinese user expects.
#include "TestMain.h"
#include "TestUtil.h"
#include "masterdata/services/CorpService.h"
#include "masterdata/services/EmployeeService.h"

#include <QTest>

class NameOrderTest : public QObject {
    Q_OBJECT
private slots:
    // Pinyin order for Chinese names, letter case ignored for Latin ones, and namesakes in
    // the order they were added, in the partner list and in the handler lists alike.
    void partnersAndHandlersByName()
    {
        TestEnv env;
        const QList<QPair<QString, QString>> rows = {{"C1", "乙公司"}, {"C2", "beta"}, {"C3", "甲公司"},
                                                     {"C4", "Alpha"}, {"C5", "丙公司"}, {"C6", "甲公司"},
                                                     {"C7", "alpha"}};
        for (const auto &[code, name] : rows) {
            env.db().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, ?)", {code, name});
            env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, ?)", {code, name});
        }
        // 丙 bing, 甲 jia, 乙 yi; Chinese names before Latin ones (the zh_CN order).
        const QStringList expected = {"C5", "C3", "C6", "C1", "C4", "C7", "C2"};
        QStringList corps, handlers;
        for (const corp::CorpData &c : corp::listCorps(env.db()))
            corps << c.code;
        for (const employee::Handler &h : employee::listHandlers(env.db()))
            handlers << h.code;
        QCOMPARE(corps, expected);
        QCOMPARE(handlers, expected);
        // The same order again (stable), and a filter keeps it.
        QStringList again;
        for (const corp::CorpData &c : corp::listCorps(env.db(), corp::FilterColumn::Name, "公司"))
            again << c.code;
        QCOMPARE(again, (QStringList{"C5", "C3", "C6", "C1"}));
    }
};
QRX_TEST_CLASS(NameOrderTest)

#include "test_name_order.moc"
