#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QPushButton;
class SheetGrid;
namespace goodsui { class CaptionHover; }

// The three lookup lists of goods: categories, places of origin and units.
enum class GoodsLookup { Type, Address, Unit };

// What tells the three lookup windows apart.
struct GoodsLookupSpec {
    const char *windowName; // object name of the window
    QString caption;
    QString table;          // one of the three fixed table names
    QString entryFrame, listFrame;
    QString codeLabel, nameLabel;
    QString codeHeader, nameHeader;
    double codeWidth;       // characters
    int widthTwips, heightTwips;
    QString emptyCode, emptyName;
    QString addFailed, modifyFailed;
    QString deleteQuestion;
    bool hoverColours;
    QString fillError;      // message of the goods entry window when its combo cannot be filled
};
const GoodsLookupSpec &goodsLookupSpec(GoodsLookup kind);

// The names of a lookup list in FID order (for the goods entry window's combos).
// Throws SqlError.
QStringList goodsLookupNames(GoodsLookup kind);

// Small window that adds, modifies and deletes the entries of one lookup list
// through an entry frame above a read-only grid of exactly its rows.
class FrmGoodsLookup : public QDialog {
    Q_OBJECT
public:
    explicit FrmGoodsLookup(GoodsLookup kind, QWidget *parent = nullptr);

    enum class State { Browse, Adding, Modifying };
    State state() const { return m_state; }
    SheetGrid *grid() const { return m_grid; }
    goodsui::CaptionHover *hover() const { return m_hover; }

private:
    void loadList();
    void rowChanged(int row);
    void onAdd();
    void onEdit();
    void onDelete();
    void setState(State s);
    int dataRows() const;

    const GoodsLookupSpec &m_spec;
    State m_state = State::Browse;
    QGroupBox *m_entryFrame;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_id;
    QPushButton *m_add;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_close;
    SheetGrid *m_grid;
    goodsui::CaptionHover *m_hover = nullptr;
};

// Opens the lookup window modally, without an owner; what it leaves behind is the
// changed table.
void openGoodsLookup(GoodsLookup kind);
