#pragma once
#include <QString>
#include <functional>
#include <memory>

class QLockFile;

// The program's start, step by step, on one data folder:
//   acquireInstanceLock  - a second instance ends silently
//   openSystemDatabase   - SYSDB.mdb; on the first run it and the default
//                          account set QrxData/Qrxdata.mdb are created
//   chooseAccountSet     - the chooser FrmCreatDB
//   openAccountSet       - the chosen set, its online flag, its settings
//   logIn                - the log-in window frmLogin
//   runMainWindow        - the main window FrmMain until the shut-down
// run() does them all and reports a failure under "错误提示".
class Startup {
public:
    // dataRoot: the data folder; empty means the standard one. Resets appState().
    explicit Startup(const QString &dataRoot = QString());
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // True when no other instance runs on this data folder; the lock is held
    // until this object ends. Throws SqlError when the lock cannot be made at all.
    bool acquireInstanceLock();
    // Throws SqlError.
    void openSystemDatabase();
    bool wasFirstRun() const { return m_firstRun; }
    // False when the user ended the program with "取消".
    bool chooseAccountSet();
    // Throws SqlError (missing file, not an account set); a set whose online flag
    // cannot be written opens all the same.
    void openAccountSet();
    // False when the log-in ended any other way than by a successful log-in.
    // Throws SqlError when the window cannot load its operators.
    bool logIn();
    void runMainWindow();

    // Every step; returns the process exit code.
    int run();

    // The online test; tests replace it.
    void setOnlineTest(std::function<bool()> test) { m_onlineTest = std::move(test); }

private:
    // What a killed run of this data folder left: the temporary files and unlisted
    // new sets that its register names, and every temporary file of ours in the
    // data folder, its QrxData and its Backup.
    void removeStaleTemporaries();

    std::unique_ptr<QLockFile> m_lock;
    std::function<bool()> m_onlineTest;
    bool m_firstRun = false;
};

// The program's settings of a new QApplication: Chinese whatever the system's locale
// (useChineseLanguage), the application name (the data folder's), no end when the last
// window closes (start-up decides), the skinned windows.
void configureApplication();

// The whole program: QApplication and Startup on the standard data folder.
int runApplication(int argc, char **argv);
