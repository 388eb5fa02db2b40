#pragma once
// FrmGoodsInput: the goods entry window "商品信息录入".
#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
enum class GoodsLookup;
namespace goodsui { class CaptionHover; }

// "商品信息录入": adds or modifies one goods record. The opener fills the fields
// (empty for an add, a list row for a modify) and chooses the mode; the window
// stays open across saves and reports each saved row by a signal.
class FrmGoodsInput : public QDialog {
    Q_OBJECT
public:
    // values: the nine cells of the list row to modify, or empty for an add.
    explicit FrmGoodsInput(const QStringList &values = {}, bool addMode = true, QWidget *parent = nullptr);

    // Empties all nine fields.
    void clearFields();
    // Fills the fields from the nine cell texts of a goods list row. The name is
    // written before the mnemonic, so the stored mnemonic is shown.
    void setFields(const QStringList &cells);
    // Add mode: the code box is enabled; edit mode: it holds the code and is disabled.
    void setAddMode(bool add);
    bool isAddMode() const;

    goodsui::CaptionHover *hover() const { return m_hover; }

signals:
    // A record was inserted; the nine list cells of the stored record.
    void goodsAdded(const QStringList &cells);
    // A record was modified; the nine list cells as saved.
    void goodsModified(const QStringList &cells);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCombo(QComboBox *combo, GoodsLookup kind);
    void openLookup(QComboBox *combo, GoodsLookup kind);
    void save();

    QGroupBox *m_frame;
    QLineEdit *m_code;
    QLineEdit *m_mnemonic;
    QLineEdit *m_name;
    QComboBox *m_type;
    QComboBox *m_address;
    QComboBox *m_unit;
    QLineEdit *m_inPrice;
    QLineEdit *m_outPrice;
    QLineEdit *m_remark;
    QPushButton *m_ok;
    QPushButton *m_close;
    QList<QWidget *> m_enterChain;
    goodsui::CaptionHover *m_hover;
};
