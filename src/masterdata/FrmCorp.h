#pragma once
// FrmCorp: the partner list "往来单位资料", and the partner picker "选择往来单位".
#include "masterdata/services/CorpService.h"
#include "widgets/ListWindow.h"
#include "widgets/PickBox.h"

#include <QPointer>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// A partner chosen in the picker.
struct CorpPick {
    QString code; // FCorpCode
    QString name; // FCorpName
};

// The partner list, in maintain mode "往来单位资料" (add, modify, delete, print,
// export, import) or as the partner picker "选择往来单位". A pick (double click on a
// data row, the select button, Enter in the grid, or as picker Enter in the filter
// box) closes the window with the chosen partner in picked(). A pick made before the
// grid has shown the rows of the filter text typed so far (typed ahead) picks only the
// partner whose code is that text, or nothing. The filter makes the partner whose code
// is the text the row chosen; whenever the whole list is read again, the filter box is
// emptied with it.
class FrmCorp : public ListWindow {
    Q_OBJECT
public:
    explicit FrmCorp(Mode mode, QWidget *owner = nullptr);

    // The partner chosen by the last pick, or nothing.
    std::optional<CorpPick> picked() const;
    // What was typed into a partner box to open the picker: once the window is shown
    // it goes on into the filter box (which then has the focus), and so does whatever
    // is typed into the partner box while the picker is open. Until the user chooses
    // a filter column, the filter then searches the codes, or the names when no code
    // holds the text; a text that matches nothing shows an empty list with the words
    // "没有找到符合过滤条件的往来单位！" in it (no message box), where no pick is made.
    void takeTyping(PickTyping *typing);

    // The 13 list cells of a partner (code, name, bank, account, tax number, opening
    // balance, credit limit, contact, phone, address, postal code, remark, handler
    // name); the two amounts empty when zero, else "0.00".
    static QStringList rowCells(const corp::CorpData &c);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QVector<QStringList> listRows() override;
    void listReloaded() override;
    void pickRow(int row) override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;

private:
    void runFilter();
    QString filterText() const;

    QComboBox *m_conditions = nullptr;
    QLineEdit *m_conditionText = nullptr;
    QLabel *m_noMatch = nullptr; // the no-match words inside the list opened by typing
    QPointer<PickTyping> m_typing;
    bool m_openedByTyping = false;    // the list took keys typed into a partner box
    bool m_columnFollowsText = false; // typed on from a partner box, no column chosen
    bool m_rowsSeen = false;          // the grid has painted the rows it holds
};

// The partner list in maintain mode, modal, owned by owner.
void openCorpList(QWidget *owner);
// The partner list as the picker, with what was typed into a partner box to open it
// (or nothing); the chosen partner, or nothing.
std::optional<CorpPick> pickCorp(QWidget *owner, PickTyping *typing = nullptr);

// A partner picker as a window with a partner box calls it (pickCorp by default): its
// owner, and what was typed into the box to open it (nullptr for the button "…").
using CorpPicker = std::function<std::optional<CorpPick>(QWidget *, PickTyping *)>;
// A picker that takes no typing, called as one that does.
CorpPicker ignoringTyping(std::function<std::optional<CorpPick>(QWidget *)> picker);
