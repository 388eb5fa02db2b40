#pragma once
// frmLogin: the log-in window "系统登录".
#include <QDialog>
#include <QPixmap>

class BalloonTip;
class QComboBox;
class QLabel;
class QLineEdit;

// The log-in window "系统登录": a borderless window shaped after its
// background picture (pure red is cut away) that checks an operator's password
// against the open account set. exec() returns Accepted after a successful
// log-in, which has recorded the operator in appState(); any other end means
// the program ends.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    // Loads the operator list; throws SqlError when it cannot be read.
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // The log-in check (OK, Enter in the password box).
    void CheckLogin();
    // Cancel: the window closes and the program ends.
    void cancelLogin();

    // The background picture: 492 x 223 pixels, pure red where the window is cut away.
    static QPixmap backgroundPicture();

    BalloonTip *userTip() const { return m_userTip; }
    BalloonTip *passwordTip() const { return m_pwdTip; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadOperators();
    // Position in the lists of the operator whose name the name box shows; -1 when none.
    int chosenOperator() const;

    QPixmap m_background;
    QComboBox *m_cmbUser;
    QComboBox *m_cmbUserId;
    QLineEdit *m_txtPwd;
    QLabel *m_imgLogin;
    QLabel *m_imgCancel;
    QLabel *m_lblOk;
    QLabel *m_lblCancel;
    BalloonTip *m_userTip = nullptr;
    BalloonTip *m_pwdTip = nullptr;
};
