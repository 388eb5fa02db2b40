#pragma once
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

// The popup of a balloon tip: an optional title line with its icon, and the text.
class BalloonPopup : public QWidget {
    Q_OBJECT
public:
    BalloonPopup(const QString &title, int icon, const QString &text, bool balloon, QWidget *owner);
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    int icon() const { return m_icon; }
    bool isBalloon() const { return m_balloon; }
    void setColors(const QColor &back, const QColor &fore);
    QColor backColor() const { return m_back; }
    QColor textColor() const { return m_fore; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QSize contentSize() const;
    QPainterPath outline() const;
    QString m_title;
    QString m_text;
    int m_icon;
    bool m_balloon;
    QColor m_back;
    QColor m_fore;
};

// One tooltip for one control, shown while the mouse rests over the control,
// as a balloon (style bit 64) with a title and icon when a title is given.
class BalloonTip : public QObject {
    Q_OBJECT
public:
    static constexpr int kBalloonStyle = 64;
    enum Icon { NoIcon = 0, InfoIcon = 1, WarningIcon = 2, ErrorIcon = 3 };

    explicit BalloonTip(QObject *parent = nullptr);

    // Milliseconds the tip stays and waits before showing; -1 keeps the system's timing.
    int VisibleTime() const { return m_visibleTime; }
    void setVisibleTime(int ms) { m_visibleTime = ms; }
    int DelayTime() const { return m_delayTime; }
    void setDelayTime(int ms) { m_delayTime = ms; }

    // Registers the tip on the control. Colours are decimal texts of a
    // 0x00BBGGRR value; empty keeps the system's colours.
    void CreateBalloon(QWidget *control, const QString &text, int style, bool centred, const QString &title,
                       int icon, const QString &backColor = QString(), const QString &foreColor = QString());

    QWidget *control() const { return m_control; }
    // The popup; nullptr until first shown.
    BalloonPopup *popup() const { return m_popup; }
    bool isShowing() const { return m_popup && m_popup->isVisible(); }
    void showTip();
    void hideTip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_control;
    QPointer<BalloonPopup> m_popup;
    QString m_text, m_title, m_back, m_fore;
    int m_style = 0;
    int m_icon = 0;
    bool m_centred = false;
    int m_visibleTime = -1;
    int m_delayTime = -1;
    QTimer m_wake;
    QTimer m_autoPop;
};
