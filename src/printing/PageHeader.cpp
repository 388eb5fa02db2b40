/*
 * Translates the header language into lines of runs and writes the standard headers in it. Parser
 * walks the text once: code() consumes what it recognises, and everything else becomes text
 * through addText. Each run carries its own copy of the font in force, so it can be drawn without
 * its neighbours. Page numbers, dates and times remain kinds until runText fills them in, so one
 * parsed header serves all pages.
 */
#include "printing/PageHeader.h"

namespace {

// The reading state: i is the next unread character, and the font fields apply to the next run
// added. s is a reference, so the text must outlive the parser.
struct Parser {
    const QString &s;
    int i = 0;
    PageHeader header;
    HeaderLine line;
    int part = HeaderLine::Left;
    QString fontName = PageHeader::defaultFontName();
    double fontSize = PageHeader::kDefaultSize;
    bool bold = false;
    bool lineStarted = false;

    bool at(const char *code) const
    {
        const QLatin1String c(code);
        // mid stops at the end of the text, so a code cut off there compares unequal instead of
        // reading past it.
        return s.mid(i, c.size()) == c;
    }

    HeaderRun run(HeaderRun::Kind kind, const QString &text = QString()) const
    {
        HeaderRun r;
        r.kind = kind;
        r.text = text;
        r.fontName = fontName;
        r.fontSize = fontSize;
        r.bold = bold;
        return r;
    }

    // Joins the character to the last run of the part if that is text in the same font, else
    // starts a new run. "ab/fb1c" gives two runs, "ab" and a bold "c"; a field such as the page
    // number also separates the text around it.
    void addText(QChar c)
    {
        auto &runs = line.parts[part];
        lineStarted = true;
        if (!runs.isEmpty()) {
            HeaderRun &last = runs.last();
            if (last.kind == HeaderRun::Kind::Text && last.fontName == fontName && last.fontSize == fontSize
                && last.bold == bold) {
                last.text += c;
                return;
            }
        }
        runs.append(run(HeaderRun::Kind::Text, QString(c)));
    }

    void addField(HeaderRun::Kind kind)
    {
        lineStarted = true;
        line.parts[part].append(run(kind));
    }

    // Stores the line even when it is empty, so "/n/n" keeps its blank line. Part and bold go back
    // to their start; font name and size are left as they are.
    void endLine()
    {
        header.lines.append(line);
        line = HeaderLine();
        part = HeaderLine::Left;
        bold = false;
        lineStarted = false;
    }

    // A quoted value after a code of n characters: "/fz\"24\"". Moves past it and
    // returns it; nothing (and no move) when no complete quoted value follows.
    std::optional<QString> quoted(int codeLength)
    {
        // For /fz"24" at the start of the text, open is 3 and close is 6; i becomes 7 and the
        // value is 24.
        const int open = i + codeLength;
        if (open >= s.size() || s.at(open) != u'"')
            return std::nullopt;
        const int close = s.indexOf(u'"', open + 1);
        if (close < 0)
            return std::nullopt;
        i = close + 1;
        return s.mid(open + 1, close - open - 1);
    }

    // Returns true once it has consumed a code. On false i has not moved, and parse then adds the
    // "/" as ordinary text.
    bool code()
    {
        // Both slashes are consumed together, so "//p" gives the text "/p" and not a slash with a
        // page number.
        if (at("//")) {
            addText(u'/');
            i += 2;
            return true;
        }
        if (at("/fz")) {
            if (auto v = quoted(3)) {
                bool ok = false;
                const double size = v->trimmed().toDouble(&ok);
                // A quoted size that is unreadable, not above 0 or over 400 is consumed but leaves
                // the font size as it was. Without a complete quoted value the code itself is
                // printed as text.
                if (ok && size > 0 && size <= 400)
                    fontSize = size;
                return true;
            }
            return false;
        }
        if (at("/fn")) {
            if (auto v = quoted(3)) {
                if (!v->trimmed().isEmpty())
                    fontName = v->trimmed();
                return true;
            }
            return false;
        }
        struct Simple {
            const char *code;
            int action;
        };
        // The first match wins, so "/pc" must stand before "/p"; the other way round it would read
        // as a page number and a letter "c".
        static const Simple simple[] = {{"/fb1", 1}, {"/fb0", 2}, {"/date", 3}, {"/time", 4}, {"/pc", 5},
                                        {"/p", 6},   {"/n", 7},   {"/l", 8},    {"/c", 9},    {"/r", 10}};
        for (const Simple &c : simple) {
            if (!at(c.code))
                continue;
            i += int(qstrlen(c.code));
            switch (c.action) {
            case 1: bold = true; break;
            case 2: bold = false; break;
            case 3: addField(HeaderRun::Kind::Date); break;
            case 4: addField(HeaderRun::Kind::Time); break;
            case 5: addField(HeaderRun::Kind::PageCount); break;
            case 6: addField(HeaderRun::Kind::Page); break;
            case 7: endLine(); break;
            case 8: part = HeaderLine::Left; break;
            case 9: part = HeaderLine::Centre; break;
            case 10: part = HeaderLine::Right; break;
            }
            return true;
        }
        return false;
    }

    PageHeader parse()
    {
        if (s.isEmpty())
            return header;
        while (i < s.size()) {
            if (s.at(i) == u'/' && code())
                continue;
            addText(s.at(i));
            ++i;
        }
        // The last line has no "/n" to end it and is added here: "a/nb" gives two lines, and so
        // does "a/n", the second one empty.
        header.lines.append(line);
        return header;
    }
};

} // namespace

PageHeader PageHeader::parse(const QString &text)
{
    Parser p{text};
    return p.parse();
}

QString runText(const HeaderRun &run, const HeaderContext &context)
{
    switch (run.kind) {
    case HeaderRun::Kind::Text: return run.text;
    case HeaderRun::Kind::Page: return QString::number(context.page);
    case HeaderRun::Kind::PageCount: return QString::number(context.pageCount);
    case HeaderRun::Kind::Date: return context.date;
    case HeaderRun::Kind::Time: return context.time;
    }
    return QString();
}

// A name "a/n1" becomes "a//n1", which the parser reads back as "a/n1"; undoubled, it would break
// the line after "a".
QString headerLiteral(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("/"), QStringLiteral("//"));
    return out;
}

QString previewHeader(const QString &title, const QString &operatorName)
{
    // The title's bold needs no "/fb0", as the following "/n" ends it. Font and size do carry
    // over, so the second line sets its own.
    return QStringLiteral("/c/fz\"24\"/fn\"华文新魏\"/fb1") + headerLiteral(title)
           + QStringLiteral("/n/fz\"10\"/fn\"宋体\"/l制单人：") + headerLiteral(operatorName)
           + QStringLiteral("/c打印时间:/date   /time");
}

QString deliveryNoteHeader(const QString &partnerName, const QString &documentNumber)
{
    // The 10-point 宋体 set on the second line also holds for the third. On page 2 of 5 the centre
    // of that line reads "Page   2   Of   5".
    return QStringLiteral("/c/fz\"24\"/fn\"华文新魏\"/fb1出货单") + QStringLiteral("/n/fz\"10\"/fn\"宋体\"/l客户:")
           + headerLiteral(partnerName) + QStringLiteral("/c单据编号:") + headerLiteral(documentNumber)
           + QStringLiteral("/r打印时间:/date   /time")
           + QStringLiteral("/n/l操作员:/cPage   /p   Of   /pc/r经手人:___________________");
}
