#pragma once
#include "goods/GoodsWindows.h"
#include "widgets/ListWindow.h"

#include <optional>

class QComboBox;
class QLineEdit;

// The goods list "商品资料设置": the one place where goods are added, modified,
// deleted, printed, exported and imported. In pick mode ("选择商品资料") it is the
// goods picker: the chosen row is kept as the window's result and the window closes.
class FrmGoods : public ListWindow {
    Q_OBJECT
public:
    enum class Mode { Maintain, Pick };
    explicit FrmGoods(Mode mode, QWidget *owner = nullptr);

    Mode mode() const { return m_mode; }
    // The goods chosen in pick mode; nothing until a pick closes the window.
    const std::optional<GoodsPick> &pick() const { return m_pick; }
    // The column of Qrx_YsyfGoods that the filter text searches.
    const QString &filterColumn() const { return m_filterColumn; }

protected:
    ListQuery listQuery() const override;
    QStringList rowTexts(const QSqlQuery &query) const override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;
    void pickActiveRow() override;
    void onGridDoubleClicked(int col, int row) override;
    void onGridKeyPressed(int key) override;

private:
    void pickRow(int row);
    void conditionChosen(const QString &text);
    void runFilter();

    Mode m_mode;
    QComboBox *m_conditions;
    QLineEdit *m_filterText;
    QString m_filterColumn;
    std::optional<GoodsPick> m_pick;
};
