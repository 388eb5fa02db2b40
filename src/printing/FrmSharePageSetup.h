#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class PreviewPane;
class SheetGrid;

// The page setup "页面设置" of the print source in the run's state: margins in
// inches, the orientation ("横向" landscape, "纵向" portrait) and the preview zoom.
// It opens with the stored settings of the print source and the run's zoom; OK
// checks the four margins (each must be a number, else "类型不匹配" and nothing is
// saved), saves the settings row, gives the grid its margins and orientation,
// zooms the open preview's pane and keeps the zoom for the run.
class FrmSharePageSetup : public QDialog {
    Q_OBJECT
public:
    // grid and pane: those of the preview that opens the dialog (either may be null).
    explicit FrmSharePageSetup(SheetGrid *grid, PreviewPane *pane, QWidget *parent = nullptr);

    QLineEdit *margin(int index) const { return m_margins[index]; } // 0 left, 1 right, 2 top, 3 bottom
    QRadioButton *orientation(int index) const { return m_orientation[index]; } // 0 横向, 1 纵向
    QComboBox *zoomList() const { return m_zoom; }

    // The page pictures beside the orientation options: a page lying on its side
    // for "横向", an upright page for "纵向".
    static QPixmap pagePicture(bool landscape);

public slots:
    void CmdOk_Click();
    void CmdCancel_Click();

private:
    void LoadPageSettings();

    SheetGrid *m_grid;
    PreviewPane *m_pane;
    QLineEdit *m_margins[4] = {};
    QRadioButton *m_orientation[2] = {};
    QComboBox *m_zoom = nullptr;
};
