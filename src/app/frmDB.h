#pragma once
// frmDB: the database-maintenance window "数据库维护".
#include <QDialog>
#include <memory>

class FrmFindBackFile;
class DateBox;
class QLabel;
class QProgressBar;
class QPushButton;

// "数据库维护" on the open account set: backup (the backup window), restore (the
// open set replaced by a chosen backup file, its file kept as the day's safety
// copy) and clean-up (settled documents and settlements dated before a day
// deleted, in one transaction). A successful restore closes the window.
class frmDB : public QDialog {
    Q_OBJECT
public:
    explicit frmDB(QWidget *parent = nullptr);
    ~frmDB() override;

    DateBox *beginDate() const { return m_beginDate; }
    bool isRestoring() const { return m_restoring; }

    // The three actions, as their buttons run them.
    void backUp();
    void restore();
    void cleanUp();

    void reject() override;

private:
    void setButtonsEnabled(bool on);

    QPushButton *m_save;
    QPushButton *m_cover;
    QPushButton *m_clear;
    QPushButton *m_exit;
    DateBox *m_beginDate;
    QLabel *m_state;
    QProgressBar *m_progress; // the restore's progress, shown with m_state
    // Kept after "确  定", so the next restore starts where this one chose.
    std::unique_ptr<FrmFindBackFile> m_finder;
    bool m_restoring = false;
};
