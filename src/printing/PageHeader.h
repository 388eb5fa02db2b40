#pragma once
#include <QString>
#include <QVector>
#include <array>

// The page-header language of the grid printing:
//   /n        a new line
//   /l /c /r  what follows goes to the left, centred or right part of the line
//   /fz"n"    font size n points        /fn"name"  font name
//   /fb1 /fb0 bold on, off
//   /p /pc    page number, page count   /date /time  the moment of printing
//   //        one "/" (see headerLiteral)
// A "/" that starts no code is an ordinary character. Text before any /l, /c or /r
// goes to the left part. Font size and name hold until changed, also on the next
// lines; bold holds to the end of its line.
struct HeaderRun {
    enum class Kind { Text, Page, PageCount, Date, Time };
    Kind kind = Kind::Text;
    QString text;          // Text runs
    QString fontName;
    double fontSize = 10;  // points
    bool bold = false;
    friend bool operator==(const HeaderRun &, const HeaderRun &) = default;
};

struct HeaderLine {
    enum Part { Left = 0, Centre = 1, Right = 2 };
    std::array<QVector<HeaderRun>, 3> parts;
    bool isEmpty() const { return parts[0].isEmpty() && parts[1].isEmpty() && parts[2].isEmpty(); }
};

struct PageHeader {
    QVector<HeaderLine> lines; // empty for an empty header text

    // The font before any /fz or /fn.
    static constexpr double kDefaultSize = 10;
    static QString defaultFontName() { return QStringLiteral("宋体"); }

    static PageHeader parse(const QString &text);
    bool isEmpty() const { return lines.isEmpty(); }
};

// The text of a run on a given page: "/p" the page number, "/pc" the page count,
// "/date" yyyy-MM-dd and "/time" HH:mm:ss of the moment given.
struct HeaderContext {
    int page = 1;
    int pageCount = 1;
    QString date;
    QString time;
};
QString runText(const HeaderRun &run, const HeaderContext &context);

// Text from data (a name, a number) made safe to put into a header: every "/" is
// doubled, so nothing in it can be read as a code.
QString headerLiteral(const QString &text);

// The header of the print previews: the title centred in bold 24-point 华文新魏, and
// in 10-point 宋体 "制单人：" with the operator's name on the left and "打印时间:"
// with date and time in the centre.
QString previewHeader(const QString &title, const QString &operatorName);

// The header of a delivery note (the receivable document's line grid): "出货单" in
// bold 24-point 华文新魏, then in 10-point 宋体 the partner, the document number and
// the time of printing, and a line with the operator label, "Page n Of m" and a
// line to sign for the handler.
QString deliveryNoteHeader(const QString &partnerName, const QString &documentNumber);
