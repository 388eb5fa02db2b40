#pragma once
// FrmCreatDB: the account-set chooser "Qrx应收应付管理帐套管理".
#include <QDialog>
#include <QString>

class SheetGrid;
class QPushButton;

// The account-set chooser "Qrx应收应付管理帐套管理": lists the account sets of
// the system database, lets the user pick one or remove one from the list.
// A set is chosen by a click on its row (or Space on it) and opened by "确定";
// Enter on a row chooses and opens it at once. Tab leaves the list for the
// buttons. exec() returns Accepted once a set is chosen ("确定"); outcome() tells a
// close by the close box (start-up goes on with the set chosen so far) from
// "取消" (the program ends).
class FrmCreatDB : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Chosen, Closed, Cancelled };

    explicit FrmCreatDB(QWidget *parent = nullptr);

    // The file of the set whose row was clicked last; empty before any valid click.
    QString chosenPath() const { return m_chosenPath; }
    Outcome outcome() const { return m_outcome; }
    SheetGrid *grid() const { return m_grid; }

    // Fills the list from the system database, in FID order.
    void LoadAccountSetList();
    // A click on a cell (row 0 = the header row).
    void RowClicked(int col, int row);
    // "移除帐套": removes the active row's set from the system database and the
    // list; the set's file stays on disk.
    void RemoveAccountSet();
    // After a new set was registered: shows it after the last listed set and
    // makes the first row active. The choice does not change.
    void appendListedSet(const QString &name, const QString &path);

    void reject() override;

private:
    void onNewAccountSet();
    void onOk();
    // Enter and Space on the list's active row.
    void onGridKey(int key);
    void onCancel();
    int listedCount() const;

    SheetGrid *m_grid;
    QString m_chosenPath;
    Outcome m_outcome = Outcome::Closed;
    bool m_clickedOnce = false;
};
