#pragma once
#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SheetGrid;

// The print dialog "打印设置": prints the grid of the print source in the run's state
// with a range ("全部", "当前页" = the page the preview shows, or "页  由" a span of
// pages) and seven print options, then closes. Every opening starts from the
// design: "全部", all seven boxes ticked, both page boxes "1" and disabled.
class FrmSharePrintDlg : public QDialog {
    Q_OBJECT
public:
    // The receivable document window's partner and number, for the delivery-note
    // header of print source 9.
    struct DeliveryNote {
        QString partnerName;
        QString documentNumber;
    };

    // grid: the grid of the print source; currentPage: the page the preview shows.
    FrmSharePrintDlg(SheetGrid *grid, int currentPage, QWidget *parent = nullptr,
                     std::optional<DeliveryNote> note = std::nullopt);

    QRadioButton *rangeOption(int index) const { return m_range[index]; } // 0 全部, 1 hidden, 2 当前页, 3 页由
    QLineEdit *pageBox(int index) const { return m_pages[index]; }        // 0 from, 1 to
    QCheckBox *optionBox(int index) const { return m_options[index]; }    // the seven options, in design order

    // Sets the options and the range on the grid and prints it.
    void PrintSpread();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Option1_Click(int index);

    SheetGrid *m_grid;
    int m_currentPage;
    std::optional<DeliveryNote> m_note;
    QRadioButton *m_range[4] = {};
    QLineEdit *m_pages[2] = {};
    QCheckBox *m_options[7] = {};
};

// A page box's text as a 16-bit page number: rounded to the nearest whole number,
// a half to the even one; a text that is not a number gives 1, a number outside
// -32768..32767 the nearest end of that range.
int pageNumberOf(const QString &text);
