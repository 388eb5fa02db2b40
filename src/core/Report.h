#pragma once
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// A report as its builder computes it: typed cells (money, dates, numbers, text)
// with style flags, apart from any widget. The grid shows a report through its
// model (SheetGrid::SetReport), the export writes it, the grid printing prints it;
// none of them copies every formatted cell.

// A colour as 0xRRGGBB; `set` false means the grid's own colour.
struct ReportColour {
    quint32 rgb = 0;
    bool set = false;
    static constexpr ReportColour of(quint32 rgb) { return ReportColour{rgb, true}; }
    friend bool operator==(const ReportColour &, const ReportColour &) = default;
};

enum class ReportAlign { Auto, Left, Centre, Right };

struct ReportCell {
    enum class Kind { Empty, Text, Money, Date, Integer };
    Kind kind = Kind::Empty;
    QString text;       // Text
    Money money;        // Money: shown "1,234.50", exported as a number
    QDate date;         // Date: shown yyyy-MM-dd
    qint64 integer = 0; // Integer: shown plain

    bool bold = false;
    ReportColour foreground;
    ReportColour background;
    ReportAlign align = ReportAlign::Auto; // Auto: money and numbers right, the rest left
    // A merged area starts here and covers rowSpan rows and colSpan columns. Merging
    // is a matter of display: the covered cells keep their own values (an export
    // writes them), the grid and the printout show the first cell over the area.
    int rowSpan = 1;
    int colSpan = 1;

    static ReportCell ofText(const QString &t) { ReportCell c; c.kind = Kind::Text; c.text = t; return c; }
    static ReportCell ofMoney(Money m) { ReportCell c; c.kind = Kind::Money; c.money = m; return c; }
    static ReportCell ofDate(const QDate &d) { ReportCell c; c.kind = Kind::Date; c.date = d; return c; }
    static ReportCell ofInteger(qint64 n) { ReportCell c; c.kind = Kind::Integer; c.integer = n; return c; }

    // What the grid shows: money with thousands separators and two decimals, dates
    // as yyyy-MM-dd, integers plain, text as it is; empty for an Empty cell.
    QString displayText() const;
    // What an export or a copy writes: money plain "1234.50" (no separators).
    QString plainText() const;
    bool isNumeric() const { return kind == Kind::Money || kind == Kind::Integer; }
    // Shows a number: an amount, an integer, or a number written as text (right-aligned).
    bool showsNumber() const { return isNumeric() || (kind == Kind::Text && align == ReportAlign::Right); }
};

// Room for numbers in a column. A column that shows numbers is as wide as the widest of
// them: the report notes the widest number text of each column in its layout
// (ReportColumn), and the grid measures that one text in its font. Of two number texts
// the longer is the wider, and of two as long the one with more digits (a comma, a
// point or a minus is no wider than a digit). The length of an amount's text follows
// from the amount alone, so a report that knows the lowest and the highest amount of a
// column knows its widest text without making the others.
//
// The length of Money::formatGrouped's text ("-1,234.50": 9), worked out without making it.
int groupedMoneyLength(Money m);
// The number of integer digits of an amount's text (at least one: 0.50 has one).
int integerDigits(Money m);

// The lowest and the highest of the amounts a column shows (two comparisons an amount).
struct MoneyRange {
    Money lowest, highest;
    bool any = false;
    void add(Money m)
    {
        if (!any || m < lowest)
            lowest = m;
        if (!any || m > highest)
            highest = m;
        any = true;
    }
};

// The widest of the number texts added: amounts as the grid shows them (formatGrouped,
// made only for the widest), other numbers as they are written.
class WidestNumber {
public:
    void add(Money m);
    // The widest text of any amount of the range: that of its lowest or its highest.
    void add(const MoneyRange &range);
    void add(const QString &text);
    // Empty when nothing was added.
    QString text() const;

private:
    bool wider(int length, int digits) const
    {
        return length > m_length || (length == m_length && digits > m_digits);
    }
    int m_length = 0, m_digits = 0;
    std::optional<Money> m_money; // the widest is this amount's text
    QString m_text;               // or this text
};

// A date in the short form of the reports that show dates as the system does (the
// aging analysis's date column, the due-date alert sentences): year, month and day
// without leading zeros, "2024-1-5". Empty for an invalid date.
QString shortDate(const QDate &date);

struct ReportRow {
    QVector<ReportCell> cells;
    // A line drawn under the row (for example the red line under a partner block);
    // unset for none. It runs from column lineFrom to column lineTo (0-based, both
    // included); lineTo < 0 means to the last column, so the defaults give the whole width.
    ReportColour lineBelow;
    int lineFrom = 0;
    int lineTo = -1;
};

// One cell of a heading row; a heading spans colSpan columns and rowSpan heading rows.
struct ReportHeading {
    QString text;
    int colSpan = 1;
    int rowSpan = 1;
};

struct ReportColumn {
    double widthChars = 9; // in digits of the grid's font
    bool hidden = false;
    // The widest number the column shows in normal weight and in bold ("-1,234.50"),
    // empty for none: the grid makes the column at least as wide as either needs.
    QString widestNumber;
    QString widestBoldNumber;
};

struct ReportLayout {
    QVector<ReportColumn> columns;
    // Heading rows from the top; each lists its headings left to right, skipping the
    // columns that a heading of a row above covers. One row of plain titles is usual.
    QVector<QVector<ReportHeading>> headingRows;
    int columnCount() const { return int(columns.size()); }
};

// The widest numbers (ReportCell::showsNumber) of each column of a report's rows,
// normal and bold apart, as rows are added, starting from those a layout notes already.
class ColumnNumbers {
public:
    explicit ColumnNumbers(const ReportLayout &layout);
    void add(const ReportRow &row);
    // Notes them in the layout's columns (widestNumber, widestBoldNumber); true when
    // one of them changed.
    bool noteIn(ReportLayout &layout) const;

private:
    QVector<WidestNumber> m_normal, m_bold;
};

// A merged area of data cells; rows and columns count from 0.
struct ReportMerge {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    int lastRow() const { return row + rowSpan - 1; }
    int lastCol() const { return col + colSpan - 1; }
    friend bool operator==(const ReportMerge &, const ReportMerge &) = default;
};

// Rows of a report, read by index. A source may fetch its rows lazily (a large
// statistics result reads the count first and the rows a screen at a time).
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual const ReportLayout &layout() const = 0;
    virtual int rowCount() const = 0;
    // 0 <= index < rowCount(). The reference stays valid until the next call.
    virtual const ReportRow &row(int index) const = 0;
    // A source that reads its rows while they are shown never throws from row(): a
    // row it could not read comes blank, and the failure waits here to be told. Gives
    // it once (then empty); empty when every read succeeded.
    virtual QString takeReadError() const { return QString(); }
    // A source that reads its rows a block at a time can learn, while the program is
    // idle, where every block starts, so that a jump to any row later reads one block.
    // Does one short slice of that work (a few milliseconds); true while more is left.
    // A failure ends it and waits in takeReadError(). The default has nothing to do.
    virtual bool prepareAhead() const { return false; }

    // How the merged cells of the report are found:
    //   None     no cell is merged; nothing ever reads the rows to look for merges;
    //   Scanned  by reading the rows from the top (the cells' rowSpan and colSpan);
    //   Indexed  by position, from mergesOverlapping(), without reading rows above.
    enum class Merging { None, Scanned, Indexed };
    virtual Merging merging() const { return Merging::Scanned; }
    // Indexed sources: the merged areas that overlap rows first..last, in row order.
    virtual QVector<ReportMerge> mergesOverlapping(int first, int last) const
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
        return {};
    }

    // Reads rows first..last (cut to the report) in order and hands each to visit
    // with its index, as an export or a print of every row does; a source that reads
    // the database reads them in one pass. Throws SqlError when a row cannot be read
    // (nothing is handed out for it). The default reads row() one by one.
    using RowVisitor = std::function<void(int index, const ReportRow &row)>;
    virtual void readRows(int first, int last, const RowVisitor &visit) const;
};

// A report held whole in memory.
class ReportTable : public ReportSource {
public:
    ReportLayout layoutData;
    QVector<ReportRow> rows;

    const ReportLayout &layout() const override { return layoutData; }
    int rowCount() const override { return int(rows.size()); }
    const ReportRow &row(int index) const override { return rows[index]; }

    // Notes the widest value of the columns that hold amounts, integers or right-aligned
    // numbers as text (ReportColumn::widestNumber), so that the grid shows sums of any
    // size whole.
    void widenNumberColumns();
};
