#pragma once
// FrmCorp: the partner list "往来单位资料", and the partner picker "选择往来单位".
#include "masterdata/services/CorpService.h"
#include "widgets/ListWindow.h"

#include <optional>

class QComboBox;
class QLineEdit;

// A partner chosen in the picker.
struct CorpPick {
    QString code; // FCorpCode
    QString name; // FCorpName
};

// The partner list, in maintain mode "往来单位资料" (add, modify, delete, print,
// export, import) or as the partner picker "选择往来单位". A pick (double click on a
// data row, the select button, Enter or a character key in the grid) closes the
// window with the chosen partner in picked().
class FrmCorp : public ListWindow {
    Q_OBJECT
public:
    explicit FrmCorp(Mode mode, QWidget *owner = nullptr);

    // The partner chosen by the last pick, or nothing.
    std::optional<CorpPick> picked() const;

    // The 13 list cells of a partner (code, name, bank, account, tax number, opening
    // balance, credit limit, contact, phone, address, postal code, remark, handler
    // name); the two amounts empty when zero, else "0.00".
    static QStringList rowCells(const corp::CorpData &c);

protected:
    QVector<QStringList> listRows() override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;

private:
    void runFilter();

    QComboBox *m_conditions = nullptr;
    QLineEdit *m_conditionText = nullptr;
};

// The partner list in maintain mode, modal, owned by owner.
void openCorpList(QWidget *owner);
// The partner list as the picker; the chosen partner, or nothing.
std::optional<CorpPick> pickCorp(QWidget *owner);
