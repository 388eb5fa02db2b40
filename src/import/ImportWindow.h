#pragma once
// ImportWindow: the shared window of the three spreadsheet imports FrmImportCorp,
// FrmImportEmployee and FrmImportGoods.
#include "import/services/ImportService.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What tells the three import windows apart.
struct ImportSpec {
    ImportKind kind;
    const char *windowName;
    QString caption;
    int widthTwips, heightTwips;
    QString titles;          // Label1: the column titles in sheet order
    QString rules;           // Label3: the rules text, in red
    QString word;            // the record word of the row messages
    QString catchAll;        // the message of a failed writing
};
const ImportSpec &importSpec(ImportKind kind);

// The picture beside the rules: a small spreadsheet whose column letters are marked
// "列数" and whose row numbers are marked "行数".
class ImportPicture : public QWidget {
    Q_OBJECT
public:
    explicit ImportPicture(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The import window: step one shows the sheet layout (titles, column letters,
// rules, picture); step two, the button "浏览导入文件…", asks for an .xls file and
// imports its first sheet.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ImportWindow(ImportKind kind, QWidget *parent = nullptr);

    const ImportSpec &spec() const { return m_spec; }
    // The list window that opened this one; repainted after a successful import.
    void setListWindow(QWidget *list) { m_list = list; }
    // True once an import of this window has written rows.
    bool wroteRows() const { return m_wrote; }
    // The import behind the button: notice, file dialog, reading, checking, writing,
    // and the message of the outcome.
    void runImport();

private:
    void placeLetters();

    const ImportSpec &m_spec;
    QGroupBox *m_frame;
    QLabel *m_titles;
    QLabel *m_columnsLabel;
    QLabel *m_rules;
    ImportPicture *m_picture;
    QLabel *m_step2;
    QPushButton *m_browse;
    QList<QLineEdit *> m_letters;
    QPointer<QWidget> m_list;
    bool m_wrote = false;
};
