#pragma once
#include "masterdata/services/CorpService.h"
#include "masterdata/MasterDataWindows.h"
#include "widgets/ListWindow.h"

#include <optional>

class QComboBox;
class QLineEdit;

// The partner list, in maintain mode "往来单位资料" (add, modify, delete, print,
// export, import) or as the partner picker "选择往来单位". A pick (double click on a
// data row, the select button, Enter or a character key in the grid) closes the
// window with the chosen partner in picked().
class FrmCorp : public ListWindow {
    Q_OBJECT
public:
    enum class Mode { Maintain, Pick };
    explicit FrmCorp(Mode mode, QWidget *owner = nullptr);

    Mode mode() const { return m_mode; }
    // The partner chosen by the last pick, or nothing.
    const std::optional<CorpPick> &picked() const { return m_picked; }

protected:
    ListQuery listQuery() const override;
    QStringList rowTexts(const QSqlQuery &query) const override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;
    void pickActiveRow() override;
    void onGridDoubleClicked(int col, int row) override;

private:
    void pickRow(int row);
    void runFilter();
    void onKey(int key, const QString &text);

    Mode m_mode;
    std::optional<CorpPick> m_picked;
    QComboBox *m_conditions = nullptr;
    QLineEdit *m_conditionText = nullptr;
};
