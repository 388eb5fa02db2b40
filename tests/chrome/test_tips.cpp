// Balloon tips and windows shaped by their picture.
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/ToolTip.h"
#include "chrome/Transparent.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

class BalloonTipTest : public QObject {
    Q_OBJECT
private slots:
    void titleAndIcon_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shownIcon");
        QTest::newRow("title with information icon") << QStringLiteral("欢迎") << 1 << 1;
        QTest::newRow("title with warning icon") << QStringLiteral("欢迎") << 2 << 2;
        QTest::newRow("empty title: neither title nor icon") << QString() << 1 << 0;
    }
    void titleAndIcon()
    {
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(int, shownIcon);
        QWidget owner;
        auto *edit = new QLineEdit(&owner);
        owner.show();
        BalloonTip tip;
        tip.CreateBalloon(edit, QStringLiteral("提示"), BalloonTip::kBalloonStyle, false, title, icon);
        tip.showTip();
        QVERIFY(tip.isShowing());
        QCOMPARE(tip.popup()->title(), title);
        QCOMPARE(tip.popup()->icon(), shownIcon);
    }

    void balloonShapeIsAMask()
    {
        QWidget owner;
        auto *edit = new QLineEdit(&owner);
        owner.show();
        BalloonTip balloon, plain;
        balloon.CreateBalloon(edit, QStringLiteral("提示"), BalloonTip::kBalloonStyle, false, QStringLiteral("标题"), 1);
        plain.CreateBalloon(edit, QStringLiteral("提示"), 0, false, QString(), 0);
        balloon.showTip();
        plain.showTip();
        BalloonPopup *b = balloon.popup();
        QVERIFY(b->isBalloon());
        QVERIFY(!b->testAttribute(Qt::WA_TranslucentBackground));
        // Rounded corners and the space beside the stem are cut away; the stem stays.
        const QRegion mask = b->mask();
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(0, b->height() - 1)));
        QVERIFY(!mask.contains(QPoint(b->width() - 2, 2)));
        QVERIFY(mask.contains(QPoint(19, 6)));
        QVERIFY(mask.contains(b->rect().center()));
        // Without the balloon style: a plain rectangle.
        QVERIFY(!plain.popup()->isBalloon());
        QVERIFY(plain.popup()->mask().isEmpty());
    }

    void timesAndColours()
    {
        QWidget owner;
        auto *edit = new QLineEdit(&owner);
        owner.show();
        BalloonTip tip;
        QCOMPARE(tip.VisibleTime(), -1);
        QCOMPARE(tip.DelayTime(), -1);
        tip.setDelayTime(0);
        tip.setVisibleTime(150);
        // Colours as decimal texts of 0x00BBGGRR; an empty one keeps the system's.
        tip.CreateBalloon(edit, QStringLiteral("提示"), BalloonTip::kBalloonStyle, true, QStringLiteral("标题"), 1,
                          QString::number(0x00FF0000), QString());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(edit, &enter);
        // The popup is made when the tip shows and stays after it hides: whenever the
        // test gets to look, it finds what was shown.
        QTRY_VERIFY_WITH_TIMEOUT(tip.popup(), kPatienceMs);
        QCOMPARE(tip.popup()->backColor(), QColor(0, 0, 255));
        QCOMPARE(tip.popup()->textColor(), QApplication::palette().color(QPalette::ToolTipText));
        // Centred below the control.
        const QRect g = tip.popup()->geometry();
        QVERIFY(qAbs(g.center().x() - edit->mapToGlobal(edit->rect().center()).x()) <= 1);
        QVERIFY(g.top() >= edit->mapToGlobal(QPoint(0, edit->height())).y());
        QTRY_VERIFY_WITH_TIMEOUT(!tip.isShowing(), kPatienceMs);
    }
};
QRX_TEST_CLASS(BalloonTipTest)

class ShapedRegionTest : public QObject {
    Q_OBJECT
private slots:
    void regionOfAPicture_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QRegion>("expected");
        const QRgb key = qRgb(255, 0, 0);
        QImage none(8, 5, QImage::Format_RGB32);
        none.fill(qRgb(0, 0, 255));
        QTest::newRow("no key colour: all but column 0 and row 0") << none << QRegion(1, 1, 7, 4);
        QImage all(8, 5, QImage::Format_RGB32);
        all.fill(key);
        QTest::newRow("all key colour: empty") << all << QRegion();
        QImage column = all;
        for (int y = 0; y < 5; ++y)
            column.setPixel(4, y, qRgb(10, 10, 10));
        QTest::newRow("a whole column: one run from row 1") << column << QRegion(4, 1, 1, 4);
        QImage near = all;
        near.setPixel(2, 3, qRgb(255, 0, 1));
        near.setPixel(0, 3, qRgb(0, 0, 0)); // column 0 never belongs
        QTest::newRow("one unit off the key stays") << near << QRegion(2, 3, 1, 1);
    }
    void regionOfAPicture()
    {
        QFETCH(QImage, picture);
        QFETCH(QRegion, expected);
        QCOMPARE(transparentRegion(picture, qRgb(255, 0, 0)), expected);
    }

    void windowShapedByItsDrawing()
    {
        class Painted : public QWidget {
        public:
            void paintEvent(QPaintEvent *) override
            {
                QPainter p(this);
                p.fillRect(rect(), QColor(255, 0, 0));
                p.fillRect(QRect(0, 0, 30, 20), QColor(0, 128, 0));
            }
        };
        Painted w;
        w.setWindowFlags(Qt::FramelessWindowHint);
        w.resize(60, 40);
        MakeTransparentRegion(&w, qRgb(255, 0, 0));
        QCOMPARE(w.mask(), QRegion(1, 1, 29, 19));
    }
};
QRX_TEST_CLASS(ShapedRegionTest)

#include "test_tips.moc"
