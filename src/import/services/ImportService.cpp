#include "import/services/ImportService.h"

#include "core/AmountCap.h"
#include "core/HiddenCharacters.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "goods/services/GoodsService.h"
#include "masterdata/services/CorpService.h"
#include "masterdata/services/EmployeeService.h"
#include "spreadsheet/NumberFormat.h"

#include <QHash>
#include <cmath>

namespace sheetimport {
namespace {

// One column of a layout: its title, the table column it goes into, whether it is money.
struct LayoutColumn {
    const char *title;
    const char *field;
    bool amount = false;
};

struct Layout {
    QString table;
    QString codeQuery; // the stored code equal to the given one, letter case ignored as keys compare
    QVector<LayoutColumn> columns;
    QStringList (*exportHeadings)(); // the heading row that the list's export writes
    // By column: the rule of a text that the record's service guards (codes, names,
    // numbers) against control and invisible characters, as its entry window does.
    QVector<std::optional<TextKind>> kinds;
    // The goods mnemonic's column, which follows the goods rule (goodsMnemonicAllowed)
    // with the row's name; -1 for the other layouts.
    int mnemonicColumn = -1;
};

template <class Record>
Layout guardedBy(Layout layout, const QVector<GuardedText<Record>> &guards)
{
    for (const LayoutColumn &c : layout.columns)
        layout.kinds << guardedKind(guards, QString::fromLatin1(c.field));
    return layout;
}

const Layout &layoutOf(ImportKind kind)
{
    static const Layout corp = guardedBy(Layout{
        QStringLiteral("Qrx_YsyfCorp"),
        QStringLiteral("SELECT FCorpCode FROM Qrx_YsyfCorp WHERE FCorpCode = ? COLLATE NOCASE"),
        {{"单位编号", "FCorpCode"},
         {"单位名称", "FCorpName"},
         {"开户银行", "FCorpBank"},
         {"银行帐号", "FCorpZhangHao"},
         {"税号", "FCorpTax"},
         {"期初金额", "FCorpQCJE", true},
         {"信用额度", "FCorpXYED", true},
         {"联系人", "FCorpContactor"},
         {"联系电话", "FCorpPhone"},
         {"单位地址", "FCorpAddress"},
         {"邮政编码", "FCorpMailcode"},
         {"备注", "FCorpRemark"},
         {"经办人", "FCorpEmployeeName"}},
        corp::listHeadings}, corp::textGuards());
    static const Layout employee = guardedBy(Layout{
        QStringLiteral("Qrx_YsyfEmployee"),
        QStringLiteral("SELECT FCode FROM Qrx_YsyfEmployee WHERE FCode = ? COLLATE NOCASE"),
        {{"员工编号", "FCode"}, {"员工姓名", "FName"}, {"联系电话", "FPhone"}, {"家庭地址", "FAddress"}, {"备注", "FRemark"}},
        employee::listHeadings}, employee::textGuards());
    static const Layout goods = [] {
        Layout l = guardedBy(Layout{
        QStringLiteral("Qrx_YsyfGoods"),
        QStringLiteral("SELECT FGoodsCode FROM Qrx_YsyfGoods WHERE FGoodsCode = ? COLLATE NOCASE"),
        {{"商品编号", "FGoodsCode"},
         {"商品名称", "FGoodsName"},
         {"助记符", "FGoodsZJF"},
         {"商品类别", "FGoodsType"},
         {"商品产地", "FGoodsAdd"},
         {"计量单位", "FGoodsUnit"},
         {"参考进价", "FGoodsInprice", true},
         {"参考销价", "FGoodsOutprice", true},
         {"商品备注", "FGoodsRemark"}},
        goodsListHeadings}, goodsTextGuards());
        l.mnemonicColumn = 2;
        return l;
    }();
    switch (kind) {
    case ImportKind::Corp: return corp;
    case ImportKind::Employee: return employee;
    case ImportKind::Goods: break;
    }
    return goods;
}

// The cell of a row at a column counted from 0; a missing cell is blank.
const xls::Cell &cellAt(const QVector<xls::Cell> &row, int column)
{
    static const xls::Cell blank;
    return column < row.size() ? row[column] : blank;
}

// A row of the file: its number in its sheet (from 1), and the sheet's name where it is
// not the first sheet (a further sheet of the list's own export).
struct RowAt {
    int row = 0;
    QString sheet;
};

// A row as the messages name it: "第3行", or "工作表“Sheet 2”第3行".
QString rowWords(const RowAt &at)
{
    const QString inSheet = at.sheet.isEmpty() ? QString() : QStringLiteral("工作表“%1”").arg(at.sheet);
    return inSheet + QStringLiteral("第%1行").arg(at.row);
}

// Where a cell is, as the messages name it: "第3行F列（期初金额）" (column from 0).
QString place(const Layout &layout, const RowAt &at, int column)
{
    return rowWords(at) + QStringLiteral("%1列（%2）").arg(QChar(u'A' + column)).arg(QString::fromUtf8(layout.columns[column].title));
}

Result refused(Outcome outcome, const RowAt &at, int column, const QString &cause)
{
    Result r;
    r.outcome = outcome;
    r.row = at.row;
    r.sheet = at.sheet;
    r.column = column + 1;
    r.cause = cause;
    return r;
}

// Thrown while the rows are checked and taken in: a cell its column cannot take.
struct Refusal {
    Result result;
};

// A code as the unique keys compare it (SQLite's NOCASE folds the letters A to Z only).
QString keyOf(const QString &code)
{
    QString k = code;
    for (QChar &c : k)
        if (c.unicode() < 128)
            c = c.toLower();
    return k;
}

// A cell's text for a message, cut short when long.
QString shown(const QString &text) { return text.size() > 20 ? text.left(20) + QStringLiteral("…") : text; }

// The refusal of a text that holds a control character or an invisible one its column
// does not allow (core/HiddenCharacters.h); nothing when it passes or its column is not
// guarded.
std::optional<Result> checkHidden(const Layout &layout, const QString &text, const RowAt &row, int column)
{
    if (!layout.kinds[column])
        return std::nullopt;
    const QString message = hiddenCharacterCheck(place(layout, row, column), text, *layout.kinds[column]);
    if (message.isEmpty())
        return std::nullopt;
    return refused(Outcome::BadCell, row, column, message);
}

// The refusal of a code or name (column 0 or 1) that is blank or holds a control or
// an invisible character; nothing when it passes. `empty` is the outcome of a blank one.
std::optional<Result> checkRequired(const Layout &layout, const QString &text, const RowAt &row, int column, Outcome empty)
{
    if (text.trimmed().isEmpty())
        return refused(empty, row, column, place(layout, row, column) + QStringLiteral("只有空格等空白字符。"));
    return checkHidden(layout, text, row, column);
}

// Whether a number cell holds a whole number whose digits a spreadsheet did not keep: it
// keeps 15 significant digits, so a number of 16 digits and more (a bank account typed
// as a number) lost its last digits before the file was written.
bool beyondSpreadsheetDigits(const xls::Cell &cell)
{
    return cell.isNumber && !cell.isBoolean && !(std::fabs(cell.number) < 1e15);
}

// The text a cell of a text column is written as; a number whose digits a spreadsheet
// did not keep is refused.
QString columnText(const Layout &layout, const xls::Cell &cell, const RowAt &row, int column)
{
    if (beyondSpreadsheetDigits(cell))
        throw Refusal{refused(Outcome::BadCell, row, column,
                              place(layout, row, column)
                                  + QStringLiteral("是超过15位数字的数值（%1），电子表格只能保存数值的前15位数字，"
                                                   "导入后会与原来输入的不同。请在电子表格中把这一列设置为文本格式，"
                                                   "重新输入后再导入。")
                                        .arg(shown(xls::numberText(cell.number))))};
    return cellText(cell);
}

// Whether the sheet's first row is the heading row that the list's own export writes:
// its cells in the layout's columns are texts, exactly those headings. Any other first
// row is a record.
bool startsWithExportHeading(const Layout &layout, const xls::Sheet &sheet)
{
    if (sheet.rows.isEmpty())
        return false;
    const QStringList headings = layout.exportHeadings();
    for (int c = 0; c < headings.size(); ++c) {
        const xls::Cell &cell = cellAt(sheet.rows.first(), c);
        if (cell.isNumber || cell.isDate || cell.text != headings[c])
            return false;
    }
    return true;
}

// The rows to take in, from one sheet or from the sheets of the list's own export.
struct SheetRows {
    QVector<const QVector<xls::Cell> *> cells;
    QVector<RowAt> at;

    // The rows of sheet from its row `first` (counted from 0); named by sheet's name when
    // it is not the first sheet.
    void add(const xls::Sheet &sheet, int first, bool firstSheet)
    {
        for (int i = first; i < sheet.rows.size(); ++i) {
            cells << &sheet.rows[i];
            at << RowAt{i + 1, firstSheet ? QString() : sheet.name};
        }
    }
    qsizetype size() const { return cells.size(); }
};

// The checking pass: code and name of every row, the code against the table and against
// the rows above it. The first faulty row, or nothing.
std::optional<Result> checkCodesAndNames(Database &db, const Layout &layout, const SheetRows &rows)
{
    QHash<QString, qsizetype> seen; // code key -> first row
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVector<xls::Cell> &row = *rows.cells[i];
        const RowAt &r = rows.at[i];
        const QString cell = columnText(layout, cellAt(row, 0), r, 0);
        if (cell.isEmpty())
            return refused(Outcome::EmptyCode, r, 0, QString());
        if (std::optional<Result> bad = checkRequired(layout, cell, r, 0, Outcome::EmptyCode))
            return bad;
        // Stored, looked up and compared as the entry windows read it: without blanks around it.
        const QString code = cell.trimmed();
        const QVariant stored = db.scalar(layout.codeQuery, {code});
        if (stored.isValid()) {
            Result found;
            found.outcome = Outcome::ExistingCode;
            found.row = r.row;
            found.sheet = r.sheet;
            found.code = textOf(stored);
            return found;
        }
        const auto first = seen.constFind(keyOf(code));
        if (first != seen.cend()) {
            Result twice;
            twice.outcome = Outcome::CodeTwice;
            twice.row = r.row;
            twice.sheet = r.sheet;
            twice.firstRow = rows.at[*first].row;
            twice.code = code;
            twice.cause = QStringLiteral("%1和%2的%3相同：%4。")
                              .arg(rowWords(rows.at[*first]), rowWords(r), QString::fromUtf8(layout.columns[0].title),
                                   shown(code));
            return twice;
        }
        seen.insert(keyOf(code), i);
        const QString name = columnText(layout, cellAt(row, 1), r, 1);
        if (name.isEmpty())
            return refused(Outcome::EmptyName, r, 1, QString());
        if (std::optional<Result> bad = checkRequired(layout, name, r, 1, Outcome::EmptyName))
            return bad;
    }
    return std::nullopt;
}

// Code and name (columns A and B) are taken without the blanks around them, as the
// entry windows take them, so that a partner, employee or goods record imported from
// "ZZ1 " is found and saved again under "ZZ1".
constexpr int kTrimmedColumns = 2;

// The cells of one row taken in: texts by column, amounts at the money columns.
struct RowValues {
    QStringList texts;
    QVector<Money> amounts;
};

QString amountRefusal(const Layout &layout, const xls::Cell &cell, const RowAt &row, int column)
{
    const QString where = place(layout, row, column);
    if (cell.isBoolean)
        return where + QStringLiteral("是逻辑值%1，不是金额。").arg(cell.number != 0 ? QLatin1String("TRUE") : QLatin1String("FALSE"));
    if (cell.isDate)
        return where + QStringLiteral("是日期%1，不是金额。").arg(cell.text);
    if (cell.isNumber || Money::isNumeric(cell.text))
        return where + QStringLiteral("的金额%1超出了允许的范围（%2至%3）。")
                           .arg(shown(cell.isNumber ? cell.text : cell.text.trimmed()),
                                Money::fromCents(-kAmountCapCents).formatGrouped(),
                                Money::fromCents(kAmountCapCents).formatGrouped());
    return where + QStringLiteral("“%1”不是金额，金额只能填写数字（不带千位分隔符和货币符号）。").arg(shown(cell.text));
}

QVector<RowValues> takeIn(const Layout &layout, const SheetRows &rows)
{
    const int n = int(layout.columns.size());
    QVector<int> limits(n);
    for (int c = 0; c < n; ++c)
        limits[c] = schema::textLimit(layout.table, QString::fromLatin1(layout.columns[c].field));
    QVector<RowValues> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVector<xls::Cell> &row = *rows.cells[i];
        const RowAt &r = rows.at[i];
        RowValues v;
        v.amounts.resize(n);
        for (int c = 0; c < n; ++c) {
            const xls::Cell &cell = cellAt(row, c);
            if (layout.columns[c].amount) {
                const std::optional<Money> m = cellAmount(cell);
                if (!m || !withinAmountCap(*m))
                    throw Refusal{refused(Outcome::BadCell, r, c, amountRefusal(layout, cell, r, c))};
                v.amounts[c] = *m;
                v.texts << QString();
                continue;
            }
            const QString text = c < kTrimmedColumns ? columnText(layout, cell, r, c).trimmed()
                                                     : columnText(layout, cell, r, c);
            const bool allowedMnemonic = c == layout.mnemonicColumn && goodsMnemonicAllowed(v.texts[1], text);
            if (!allowedMnemonic)
                if (std::optional<Result> bad = checkHidden(layout, text, r, c))
                    throw Refusal{*bad};
            if (text.contains(QChar(0)))
                throw Refusal{refused(Outcome::BadCell, r, c,
                                      place(layout, r, c) + QStringLiteral("中有空字符NUL，请删除后再导入。"))};
            const int length = schema::characterCount(text);
            if (limits[c] > 0 && length > limits[c])
                throw Refusal{refused(Outcome::BadCell, r, c,
                                      place(layout, r, c) + QStringLiteral("有%1个字，超过了这一项最多%2个字的长度。")
                                                                .arg(length)
                                                                .arg(limits[c]))};
            v.texts << text;
        }
        out << v;
    }
    return out;
}

void writeRows(Database &db, ImportKind kind, const QVector<RowValues> &rows)
{
    switch (kind) {
    case ImportKind::Corp: {
        QVector<corp::CorpData> records;
        records.reserve(rows.size());
        for (const RowValues &v : rows) {
            const QStringList &t = v.texts;
            corp::CorpData d;
            d.code = t[0];
            d.name = t[1];
            d.bank = t[2];
            d.account = t[3];
            d.tax = t[4];
            d.opening = v.amounts[5];
            d.creditLimit = v.amounts[6];
            d.contactor = t[7];
            d.phone = t[8];
            d.address = t[9];
            d.mailcode = t[10];
            d.remark = t[11];
            d.employeeName = t[12];
            records << d;
        }
        corp::insertCorps(db, records);
        return;
    }
    case ImportKind::Employee: {
        QVector<employee::Employee> records;
        records.reserve(rows.size());
        for (const RowValues &v : rows)
            records << employee::Employee{v.texts[0], v.texts[1], v.texts[2], v.texts[3], v.texts[4]};
        employee::insertEmployees(db, records);
        return;
    }
    case ImportKind::Goods: {
        QVector<GoodsRecord> records;
        records.reserve(rows.size());
        for (const RowValues &v : rows) {
            const QStringList &t = v.texts;
            records << GoodsRecord{t[0], t[1], t[2], t[3], t[4], t[5], v.amounts[6], v.amounts[7], t[8]};
        }
        insertGoodsRecords(db, records);
        return;
    }
    }
}

} // namespace

int columnCount(ImportKind kind) { return int(layoutOf(kind).columns.size()); }

QStringList columnTitles(ImportKind kind)
{
    QStringList titles;
    for (const LayoutColumn &c : layoutOf(kind).columns)
        titles << QString::fromUtf8(c.title);
    return titles;
}

QString cellText(const xls::Cell &cell)
{
    if (cell.isNumber && !cell.isBoolean) {
        // A number in General is taken as the spreadsheet's formula bar shows it, the
        // digits the user typed (General in a narrow cell shows 123456789012 as
        // 1.23457E+11 and 1234567.891234 as 1234567.891); so is one in a format not
        // understood. Any other number as the sheet shows it in its format.
        if (!xls::isGeneralFormat(cell.format))
            if (const std::optional<QString> shown = xls::shownText(cell))
                return *shown;
        return xls::formulaBarText(cell.number);
    }
    // Logical values, dates and times as the sheet shows them; a date in a format not
    // understood as its ISO text.
    if (const std::optional<QString> shown = xls::shownText(cell))
        return *shown;
    // A blank cell is the empty text, not SQL NULL.
    return cell.text.isNull() ? QStringLiteral("") : cell.text;
}

std::optional<Money> cellAmount(const xls::Cell &cell)
{
    if (cell.isNumber)
        return xls::cellMoney(cell);
    if (cell.isDate)
        return std::nullopt;
    if (cell.text.trimmed().isEmpty())
        return Money();
    return Money::parse(cell.text);
}

QString rowWords(const Result &r)
{
    return rowWords(RowAt{r.row, r.sheet});
}

QString sheetLines(const Result &r)
{
    if (r.sheets.size() < 2 && r.leftOut.isEmpty())
        return QString();
    QStringList lines;
    for (const SheetRowCount &s : r.sheets)
        lines << QStringLiteral("已导入工作表“%1”：%2行").arg(s.sheet).arg(s.rows);
    for (const SheetRowCount &s : r.leftOut)
        lines << QStringLiteral("未导入工作表“%1”（%2行）：%3").arg(s.sheet).arg(s.rows)
                     .arg(s.hidden ? QStringLiteral("它是隐藏的工作表，而且第一行不是列表的标题行。")
                                   : QStringLiteral("它的第一行不是列表的标题行。"));
    return lines.join(u'\n');
}

Result importFile(Database &db, ImportKind kind, const QString &path)
{
    const auto unreadable = [&path](const QString &error) {
        Result r;
        r.outcome = Outcome::Unreadable;
        // The reader names the file at the end; the user has just chosen it.
        const QString ofPath = QStringLiteral("：") + path;
        r.cause = error.endsWith(ofPath) ? error.chopped(ofPath.size()) : error;
        return r;
    };
    // A sheet the user does not see that would come in: the user shows it (to take it
    // in) or deletes it (to leave it out) first; nothing comes in unseen.
    const auto hiddenSheet = [](const xls::Sheet &s, bool first) {
        Result r;
        r.outcome = Outcome::HiddenSheet;
        r.sheet = s.name;
        r.cause = QStringLiteral("工作表“%1”是隐藏的工作表，%2，导入时会读入它的%3行数据，但在电子表格中看不到它。"
                                 "请在电子表格中取消隐藏这个工作表（要导入它的数据）或删除它（不导入），保存后再导入。")
                      .arg(s.name,
                           first ? QStringLiteral("它是第一个工作表") : QStringLiteral("它以列表的标题行开头"))
                      .arg(s.rows.size() - (first ? 0 : 1));
        return r;
    };
    QString error;
    int sheetCount = 1;
    std::optional<xls::Sheet> first = xls::readSheet(path, 0, &sheetCount, &error);
    if (!first)
        return unreadable(error);
    if (first->hidden && !first->rows.isEmpty())
        return hiddenSheet(*first, true);
    // The list's own export goes on onto further sheets, each headed by the heading row
    // again: every further sheet that starts so comes in, whatever the length of the
    // sheets before it (a row deleted from a full sheet leaves it short). Any other
    // further sheet with data is left out, and the result says so.
    const Layout &layout = layoutOf(kind);
    QVector<xls::Sheet> sheets{std::move(*first)};
    QVector<SheetRowCount> leftOut;
    for (int i = 1; i < sheetCount; ++i) {
        std::optional<xls::Sheet> sheet = xls::readSheet(path, i, nullptr, &error);
        if (!sheet)
            return unreadable(error);
        if (sheet->rows.isEmpty())
            continue;
        if (!startsWithExportHeading(layout, *sheet)) {
            leftOut << SheetRowCount{sheet->name, int(sheet->rows.size()), sheet->hidden};
            continue;
        }
        if (sheet->hidden)
            return hiddenSheet(*sheet, false);
        sheets << std::move(*sheet);
    }
    Result r = importSheets(db, kind, sheets);
    if (r.outcome == Outcome::Imported)
        r.leftOut = leftOut;
    return r;
}

Result importSheet(Database &db, ImportKind kind, const xls::Sheet &sheet)
{
    return importSheets(db, kind, {sheet});
}

Result importSheets(Database &db, ImportKind kind, const QVector<xls::Sheet> &sheets)
{
    const Layout &layout = layoutOf(kind);
    Result result;
    try {
        Transaction tx(db);
        // The program's own export, imported again: its heading rows are no records.
        SheetRows rows;
        QVector<SheetRowCount> counts;
        for (qsizetype k = 0; k < sheets.size(); ++k) {
            const int first = startsWithExportHeading(layout, sheets[k]) ? 1 : 0;
            rows.add(sheets[k], first, k == 0);
            counts << SheetRowCount{sheets[k].name, int(sheets[k].rows.size()) - first};
        }
        if (std::optional<Result> refusal = checkCodesAndNames(db, layout, rows))
            return *refusal;
        const QVector<RowValues> values = takeIn(layout, rows);
        // The writing: every row or none.
        writeRows(db, kind, values);
        tx.commit();
        result.written = int(values.size());
        result.sheets = counts;
    } catch (const SqlError &e) {
        result = Result();
        result.outcome = Outcome::Failed;
        result.cause = e.message();
    } catch (const Refusal &e) {
        result = e.result;
    }
    return result;
}

} // namespace sheetimport
