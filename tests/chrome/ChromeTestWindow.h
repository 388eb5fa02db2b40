#pragma once
#include "chrome/Caption.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>

// A small window laid out like the program's windows: controls placed by
// absolute geometry inside the client area of a skinned frame. It counts the
// close requests it gets and refuses them unless told otherwise.
class ChromeTestWindow : public QDialog {
public:
    explicit ChromeTestWindow(SkinKind kind = SkinKind::Dialog, QSize client = QSize(380, 240))
    {
        setWindowTitle(QStringLiteral("测试窗口 Test"));
        const QPoint origin(kSkinFrame.left(), kSkinFrame.top());
        first = new QLineEdit(this);
        first->setObjectName(QStringLiteral("first"));
        first->setGeometry(QRect(origin + QPoint(20, 20), QSize(120, 22)));
        second = new QLineEdit(this);
        second->setObjectName(QStringLiteral("second"));
        second->setGeometry(QRect(origin + QPoint(20, 60), QSize(120, 22)));
        m_kind = kind;
        resize(skinnedSize(client));
    }
    SkinKind kind() const { return m_kind; }

    int closeRequests = 0;
    bool acceptClose = false;
    QLineEdit *first;
    QLineEdit *second;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closeRequests;
        if (acceptClose)
            e->accept();
        else
            e->ignore();
    }

private:
    SkinKind m_kind;
};
