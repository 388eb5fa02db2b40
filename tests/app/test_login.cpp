#include "AppTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/frmLogin.h"
#include "chrome/ToolTip.h"
#include "chrome/Transparent.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {

struct Operator {
    QString code;
    QString name;
    QVariant password; // null = Null
    QVariant rights;
};

void setOperators(const QList<Operator> &ops)
{
    dataDb().exec(QStringLiteral("DELETE FROM Qrx_YsyfLogin"));
    for (const Operator &o : ops)
        dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode, FName, FPassWord, FRight) VALUES (?, ?, ?, ?)"),
                      {o.code, o.name, o.password, o.rights});
}

const QString kWrongUser = QStringLiteral("用户名输入不正确,请重新输入!");
const QString kWrongPassword = QStringLiteral("登陆密码输入不正确,请重新输入!");

} // namespace

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QList<Operator>>("ops");
        QTest::addColumn<int>("choose");      // list position chosen, -1 = none
        QTest::addColumn<QString>("typed");   // text put into the name box afterwards (null = leave)
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty = logged in
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rights");

        const Operator admin{"001", "管理员", QString(""), QString("111111")};
        const Operator clerk{"002", "张三", QString("Secret"), QString("110000")};
        const Operator nullRights{"003", "李四", QString("pw"), QVariant()};
        const Operator nullPassword{"004", "王五", QVariant(), QString("000100")};
        const Operator padded{"005", "赵六", QString(" pad "), QString("111000")};
        const Operator quoted{"o'k%", "王'五%", QString("p'%w"), QString("000111")};
        const QList<Operator> all{admin, clerk, nullRights, nullPassword, padded, quoted};

        QTest::newRow("empty table") << QList<Operator>{} << -1 << QString() << "" << kWrongUser << "" << "" << "";
        QTest::newRow("admin, empty password") << QList<Operator>{admin} << 0 << QString() << "" << "" << "001"
                                               << "管理员" << "111111";
        QTest::newRow("empty stored password, a blank typed") << all << 0 << QString() << " " << kWrongPassword << ""
                                                              << "" << "";
        QTest::newRow("empty stored password, text typed") << all << 0 << QString() << "x" << kWrongPassword << ""
                                                           << "" << "";
        QTest::newRow("null stored password, nothing typed") << all << 3 << QString() << "" << "" << "004" << "王五"
                                                             << "000100";
        QTest::newRow("null stored password, text typed") << all << 3 << QString() << "a" << kWrongPassword << ""
                                                          << "" << "";
        QTest::newRow("password") << all << 1 << QString() << "Secret" << "" << "002" << "张三" << "110000";
        QTest::newRow("password with blanks around") << all << 1 << QString() << "  Secret  " << "" << "002"
                                                     << "张三" << "110000";
        QTest::newRow("password in another case") << all << 1 << QString() << "secret" << kWrongPassword << "" << ""
                                                  << "";
        QTest::newRow("password missing") << all << 1 << QString() << "" << kWrongPassword << "" << "" << "";
        QTest::newRow("stored password with blanks is not trimmed") << all << 4 << QString() << " pad "
                                                                    << kWrongPassword << "" << "" << "";
        QTest::newRow("null rights") << all << 2 << QString() << "pw" << "" << "003" << "李四" << "000000";
        QTest::newRow("apostrophe and percent") << all << 5 << QString() << "p'%w" << "" << "o'k%" << "王'五%"
                                                << "000111";
        // The name box decides who logs in; the recorded name is the operator's own.
        QTest::newRow("typed name of another operator") << all << 0 << QStringLiteral("张三") << "Secret" << ""
                                                        << "002" << "张三" << "110000";
        QTest::newRow("typed name with blanks") << all << 0 << QStringLiteral("  张三 ") << "Secret" << "" << "002"
                                                << "张三" << "110000";
        QTest::newRow("typed name not in the list") << all << 1 << QStringLiteral("张三丰") << "Secret" << kWrongUser
                                                    << "" << "" << "";
        const QList<Operator> twins{admin, {"006", "张三", QString("a"), QString("100000")},
                                    {"007", "张三", QString("b"), QString("010000")}};
        QTest::newRow("second of two operators with one name") << twins << 2 << QString() << "b" << "" << "007"
                                                               << "张三" << "010000";
        QTest::newRow("second of two, first one's password") << twins << 2 << QString() << "a" << kWrongPassword
                                                             << "" << "" << "";
        QTest::newRow("name box emptied") << all << 0 << QStringLiteral("") << "" << kWrongUser << "" << "" << "";
    }
    void rules()
    {
        QFETCH(QList<Operator>, ops);
        QFETCH(int, choose);
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, rights);

        TestEnv env;
        setOperators(ops);
        appState().operatorCode.clear();
        appState().operatorName.clear();
        appState().operatorRights.clear();

        frmLogin w;
        w.show();
        auto *user = child<QComboBox>(&w, "CmbUser");
        auto *ids = child<QComboBox>(&w, "CmbUserId");
        QCOMPARE(user->count(), int(ops.size()));
        QCOMPARE(ids->count(), int(ops.size()));
        if (choose >= 0) {
            user->setCurrentIndex(choose);
            emit user->activated(choose);
            QCOMPARE(ids->currentIndex(), choose);
        }
        if (!typed.isNull())
            user->setEditText(typed);
        child<QLineEdit>(&w, "TxtPwd")->setText(password);
        QTest::mouseClick(child<QLabel>(&w, "Label3"), Qt::LeftButton);

        if (message.isEmpty()) {
            QVERIFY2(env.prompts().messages().isEmpty(), qPrintable(env.prompts().lastMessage()));
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QVERIFY(!w.isVisible());
            QCOMPARE(appState().operatorCode, code);
            QCOMPARE(appState().operatorName, name);
            QCOMPARE(appState().operatorRights, rights);
        } else {
            QCOMPARE(env.prompts().messages(), QStringList{message});
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
            QVERIFY(w.isVisible());
            QVERIFY(appState().operatorCode.isEmpty());
            QVERIFY(appState().operatorName.isEmpty());
        }
    }

    void listsInCodeOrder()
    {
        TestEnv env;
        setOperators({{"010", "丙", QString(), QString()}, {"002", "甲", QString(), QString()},
                      {"005", "乙", QString(), QString()}});
        frmLogin w;
        auto *user = child<QComboBox>(&w, "CmbUser");
        auto *ids = child<QComboBox>(&w, "CmbUserId");
        QCOMPARE(user->currentIndex(), 0);
        QCOMPARE(ids->currentText(), QStringLiteral("002"));
        QStringList names, codes;
        for (int i = 0; i < user->count(); ++i) {
            names << user->itemText(i);
            codes << ids->itemText(i);
        }
        QCOMPARE(names, (QStringList{"甲", "乙", "丙"}));
        QCOMPARE(codes, (QStringList{"002", "005", "010"}));
        QVERIFY(!ids->isVisible());
    }

    void enterInPasswordBoxLogsIn()
    {
        TestEnv env;
        appState().operatorCode.clear();
        frmLogin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto *pwd = child<QLineEdit>(&w, "TxtPwd");
        QTest::keyClick(pwd, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(appState().operatorCode, QStringLiteral("001"));
    }

    void failedCheckPutsFocusOnTheBoxToCorrect()
    {
        TestEnv env;
        frmLogin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto *pwd = child<QLineEdit>(&w, "TxtPwd");
        auto *user = child<QComboBox>(&w, "CmbUser");
        pwd->setText(QStringLiteral("wrong"));
        w.CheckLogin();
        QTRY_VERIFY_WITH_TIMEOUT(pwd->hasFocus(), kPatienceMs);
        user->setEditText(QStringLiteral("无此人"));
        w.CheckLogin();
        QTRY_VERIFY_WITH_TIMEOUT(user->hasFocus(), kPatienceMs);
        QCOMPARE(env.prompts().messages(), (QStringList{kWrongPassword, kWrongUser}));
    }

    void cancelEndsWithoutLogIn()
    {
        TestEnv env;
        appState().operatorCode.clear();
        frmLogin w;
        w.show();
        QTest::mouseClick(child<QLabel>(&w, "imgCancel"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(appState().operatorCode.isEmpty());
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void loadFailureReachesTheCaller()
    {
        TestEnv env;
        dataDb().exec(QStringLiteral("DROP TABLE Qrx_YsyfLogin"));
        QVERIFY_THROWS_EXCEPTION(SqlError, frmLogin w);
    }

    void buttonCaptionsFollowTheMouse()
    {
        TestEnv env;
        frmLogin w;
        w.show();
        auto *ok = child<QLabel>(&w, "Label3");
        auto *cancel = child<QLabel>(&w, "Label5");
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QCOMPARE(cancel->text(), QStringLiteral(" 取消"));
        const auto color = [](QLabel *l) { return l->palette().color(QPalette::WindowText); };
        const auto moveOver = [](QWidget *target, QPoint at) {
            QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        };
        moveOver(child<QLabel>(&w, "imgLogin"), QPoint(5, 5));
        QCOMPARE(color(ok), QColor(255, 0, 0));
        QCOMPARE(color(cancel), QColor(Qt::black));
        moveOver(child<QLabel>(&w, "imgCancel"), QPoint(5, 5));
        QCOMPARE(color(cancel), QColor(255, 0, 0));
        moveOver(&w, QPoint(300, 200));
        QCOMPARE(color(ok), QColor(Qt::black));
        QCOMPARE(color(cancel), QColor(Qt::black));
    }

    void windowIsShapedByItsPicture()
    {
        TestEnv env;
        frmLogin w;
        QCOMPARE(w.size(), QSize(492, 223));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        const QImage picture = frmLogin::backgroundPicture().toImage();
        QCOMPARE(picture.size(), w.size());
        const QRegion mask = w.mask();
        QCOMPARE(mask, transparentRegion(picture, qRgb(255, 0, 0)));
        // Corners are red and cut away; the body stays.
        QCOMPARE(picture.pixel(0, 0), qRgb(255, 0, 0));
        QVERIFY(!mask.contains(QPoint(2, 2)));
        QVERIFY(!mask.contains(QPoint(490, 221)));
        QVERIFY(mask.contains(QPoint(246, 110)));
        QVERIFY(mask.contains(child<QComboBox>(&w, "CmbUser")->geometry().center()));
        QVERIFY(mask.contains(child<QLineEdit>(&w, "TxtPwd")->geometry().center()));
    }

    void balloonTips()
    {
        TestEnv env;
        frmLogin w;
        w.show();
        struct Case {
            BalloonTip *tip;
            const char *control;
            QString text;
        };
        const QList<Case> cases = {
            {w.userTip(), "CmbUser", QStringLiteral("初始登录名为管理员,密码为空！")},
            {w.passwordTip(), "TxtPwd", QStringLiteral("初始登录名为管理员,密码为空！建议首次使用后设置登录密码！")},
        };
        for (const Case &c : cases) {
            QVERIFY(c.tip);
            QWidget *control = child<QWidget>(&w, c.control);
            QCOMPARE(c.tip->control(), control);
            QCOMPARE(c.tip->VisibleTime(), -1);
            QCOMPARE(c.tip->DelayTime(), -1);
            QVERIFY(!c.tip->popup());
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(control, &enter);
            // The popup is made when the tip shows (after the system's delay) and stays
            // after it hides by itself.
            QTRY_VERIFY_WITH_TIMEOUT(c.tip->popup(), kPatienceMs);
            BalloonPopup *popup = c.tip->popup();
            QCOMPARE(popup->title(), QStringLiteral("欢迎使用Qrx应收应付系统！"));
            QCOMPARE(popup->text(), c.text);
            QCOMPARE(popup->icon(), 1);
            QVERIFY(popup->isBalloon());
            QVERIFY(popup->windowFlags() & Qt::ToolTip);
            // below the control
            QVERIFY(popup->geometry().top() >= control->mapToGlobal(QPoint(0, control->height())).y());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(control, &leave);
            QVERIFY(!c.tip->isShowing());
        }
    }
};
QRX_TEST_CLASS(LoginTest)

class ChromeTest : public QObject {
    Q_OBJECT
private slots:
    void transparentRegion_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QRegion>("expected");
        const QRgb red = qRgb(255, 0, 0);
        QImage plain(6, 4, QImage::Format_RGB32);
        plain.fill(qRgb(10, 20, 30));
        QTest::newRow("no key colour: loses column 0 and row 0") << plain << QRegion(1, 1, 5, 3);
        QImage allRed(6, 4, QImage::Format_RGB32);
        allRed.fill(red);
        QTest::newRow("all key colour: nothing left") << allRed << QRegion();
        QImage nearRed = allRed;
        nearRed.setPixel(3, 2, qRgb(254, 0, 0));
        QTest::newRow("one unit off stays") << nearRed << QRegion(3, 2, 1, 1);
        QImage runs = allRed;
        for (int y = 1; y < 4; ++y)
            runs.setPixel(2, y, qRgb(0, 0, 0));
        runs.setPixel(4, 1, qRgb(0, 0, 0));
        runs.setPixel(4, 3, qRgb(0, 0, 0));
        runs.setPixel(0, 2, qRgb(0, 0, 0)); // column 0 is never scanned
        runs.setPixel(5, 0, qRgb(0, 0, 0)); // nor row 0
        QTest::newRow("runs") << runs << (QRegion(2, 1, 1, 3) + QRegion(4, 1, 1, 1) + QRegion(4, 3, 1, 1));
    }
    void transparentRegion()
    {
        QFETCH(QImage, picture);
        QFETCH(QRegion, expected);
        QCOMPARE(::transparentRegion(picture, qRgb(255, 0, 0)), expected);
    }

    void makeTransparentRegionUsesTheWindowsDrawing()
    {
        class Painted : public QWidget {
        public:
            void paintEvent(QPaintEvent *) override
            {
                QPainter p(this);
                p.fillRect(rect(), QColor(255, 0, 0));
                p.fillRect(QRect(10, 10, 20, 5), Qt::blue);
            }
        };
        Painted w;
        w.resize(40, 30);
        MakeTransparentRegion(&w, qRgb(255, 0, 0));
        QCOMPARE(w.mask(), QRegion(10, 10, 20, 5));
    }

    void tipWithoutTitleHasNoIcon()
    {
        QWidget owner;
        owner.resize(100, 100);
        auto *edit = new QLineEdit(&owner);
        owner.show();
        BalloonTip tip;
        tip.CreateBalloon(edit, QStringLiteral("提示"), 0, true, QString(), 1, QStringLiteral("255"), QString());
        tip.showTip();
        QVERIFY(tip.isShowing());
        QCOMPARE(tip.popup()->icon(), 0);
        QVERIFY(!tip.popup()->isBalloon());
        tip.hideTip();
        QVERIFY(!tip.isShowing());
    }
};
QRX_TEST_CLASS(ChromeTest)

// The log-in window's keys and layout.
class LoginLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Escape does not end the program: only the cancel picture or its caption do.
    void escapeDoesNotCancel()
    {
        TestEnv env;
        frmLogin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QTest::keyClick(child<QLineEdit>(&w, "TxtPwd"), Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), 0);
    }
    // The captions stand clear above their boxes, and each button caption is centred on
    // its picture.
    void captionsClearAndCentred()
    {
        TestEnv env;
        frmLogin w;
        QVERIFY(child<QLabel>(&w, "Label1")->geometry().bottom() < child<QComboBox>(&w, "CmbUser")->geometry().top() - 1);
        QVERIFY(child<QLabel>(&w, "Label2")->geometry().bottom()
                < child<QLineEdit>(&w, "TxtPwd")->geometry().top() - 4);
        for (const auto &[label, picture] : {std::pair{"Label3", "imgLogin"}, std::pair{"Label5", "imgCancel"}}) {
            const QPoint d = child<QLabel>(&w, label)->geometry().center() - child<QLabel>(&w, picture)->geometry().center();
            QVERIFY2(qAbs(d.x()) <= 1 && qAbs(d.y()) <= 1, label);
        }
    }
};
QRX_TEST_CLASS(LoginLayoutTest)

#include "test_login.moc"
