// chromedemo: a skinned main window (sizing border, close and minimise
// buttons, a menu bar of three popups in its caption) and a skinned dialog,
// to try the window chrome by hand or under tools/chrome-xvfb.
//
//   chromedemo
//
// Prints "geometry x y width height" whenever the main window moves or is
// resized, and "closed" when it closes, so that a script can follow it.
#include "chrome/Caption.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

class DemoWindow : public QWidget {
public:
    DemoWindow()
    {
        setWindowTitle(QStringLiteral("Qrx 皮肤演示"));
        SetupFormCaption(this, SkinKind::Main);
        auto *bar = new QMenuBar(this);
        QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
        QAction *open = file->addAction(QStringLiteral("打开对话框(&O)"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        file->addSeparator();
        QMenu *recent = file->addMenu(QStringLiteral("最近(&R)"));
        recent->addAction(QStringLiteral("一月帐套"));
        recent->addAction(QStringLiteral("二月帐套"));
        file->addAction(QStringLiteral("禁用项(&D)"))->setEnabled(false);
        QAction *quit = file->addAction(QStringLiteral("退出(&X)"));
        QMenu *view = bar->addMenu(QStringLiteral("查看(&V)"));
        auto *group = new QActionGroup(view);
        for (const QString &t : {QStringLiteral("大图标(&L)"), QStringLiteral("小图标(&S)")}) {
            QAction *a = view->addAction(t);
            a->setCheckable(true);
            group->addAction(a);
        }
        group->actions().first()->setChecked(true);
        QMenu *help = bar->addMenu(QStringLiteral("帮助(&H)"));
        help->addAction(QStringLiteral("关于(&A)"));

        auto *layout = new QVBoxLayout(this);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("名称"), new QLineEdit);
        form->addRow(QStringLiteral("备注"), new QLineEdit);
        layout->addLayout(form);
        auto *button = new QPushButton(QStringLiteral("打开对话框"));
        layout->addWidget(button);
        layout->addStretch();
        connect(button, &QPushButton::clicked, this, &DemoWindow::openDialog);
        connect(open, &QAction::triggered, this, &DemoWindow::openDialog);
        connect(quit, &QAction::triggered, this, &QWidget::close);
        setMinimumSize(320, 240);
        resize(skinnedSize(QSize(420, 260)));
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
            const QRect g = geometry();
            std::printf("geometry %d %d %d %d\n", g.x(), g.y(), g.width(), g.height());
            std::fflush(stdout);
        } else if (e->type() == QEvent::Close) {
            std::printf("closed\n");
            std::fflush(stdout);
        }
        return QWidget::event(e);
    }

private:
    void openDialog()
    {
        QDialog d(this);
        d.setWindowTitle(QStringLiteral("对话框"));
        SetupFormCaption(&d);
        auto *label = new QLabel(QStringLiteral("固定边框，只有关闭按钮"), &d);
        label->move(kSkinFrame.left() + 20, kSkinFrame.top() + 20);
        d.resize(skinnedSize(QSize(260, 120)));
        d.exec();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setSkinEnabled(true);
    theme::installStyle();
    DemoWindow w;
    w.show();
    return app.exec();
}
