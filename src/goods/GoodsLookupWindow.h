#pragma once
// GoodsLookupWindow: the shared window of the three goods lookup lists FrmGoodsType,
// FrmGoodsAddress and FrmGoodsUnit.
#include "goods/services/GoodsLookupService.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class SheetGrid;
namespace goodsui { class CaptionHover; }

// What tells the three lookup windows apart.
struct GoodsLookupSpec {
    GoodsLookup kind;
    const char *windowName; // object name of the window
    QString caption;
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

// Small window that adds, modifies and deletes the entries of one lookup list
// through an entry frame above a read-only grid of exactly its rows.
class GoodsLookupWindow : public QDialog {
    Q_OBJECT
public:
    explicit GoodsLookupWindow(GoodsLookup kind, QWidget *parent = nullptr);

    enum class State { Browse, Adding, Modifying };
    State state() const { return m_state; }
    SheetGrid *grid() const { return m_grid; }
    goodsui::CaptionHover *hover() const { return m_hover; }

protected:
    // Enter in the code box moves on to the name box, and from there to the button
    // that saves ("保  存").
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadList();
    void rowChanged(int row);
    // The trimmed code and name of the entry frame; nothing after a refusal (an empty
    // box, a control or invisible character), shown with the focus in that box.
    std::optional<lookups::Entry> typedEntry();
    void onAdd();
    void onEdit();
    void onDelete();
    void setState(State s);
    int dataRows() const;

    GoodsLookup m_kind;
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

// Opens the lookup window of the list modally (FrmGoodsType, FrmGoodsAddress or
// FrmGoodsUnit), without an owner; what it leaves behind is the changed table.
void openGoodsLookup(GoodsLookup kind);
