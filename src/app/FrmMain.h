#pragma once
// FrmMain: the main window "Qrx软件" with its side bar.
#include <QUrl>
#include <QWidget>
#include <functional>

class SideBar;

// The main window "Qrx软件" with its side bar. Closing it shuts the program
// down: every other window is closed, then the data connection and the system
// connection, and shutDown() is emitted.
class FrmMain : public QWidget {
    Q_OBJECT
public:
    explicit FrmMain(QWidget *parent = nullptr);
    ~FrmMain() override;

    SideBar *sideBar() const { return m_sideBar; }

    // Runs the side-bar item at (group, item), positions from 0; a position
    // that has no action does nothing.
    void itemClicked(int group, int item);

    // Groups 1 to 3 follow rights characters 4 to 6 ("1" = available).
    void ApplyOperatorRights(const QString &rights);

    // Deletes a file; on failure shows "删除文件发生错误，错误信息：" with the
    // reason under "错误" and answers false.
    static bool DeleteFile(const QString &filespec);

    // Web pages and the help file open through this; tests replace it.
    using ExternalOpener = std::function<bool(const QUrl &)>;
    static void setExternalOpener(ExternalOpener opener);

    static QString homePage();

    bool isShutDown() const { return m_shutDown; }

signals:
    void shutDown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void shutDownProgram();
    SideBar *m_sideBar;
    bool m_closing = false;
    bool m_shutDown = false;
};
