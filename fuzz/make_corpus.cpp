// Writes the seed files of the project's own writer (xls::writeWorkbook) for the
// fuzz target into the folder given as the argument. The seeds made by python3-xlwt
// come from make_corpus.py.
#include "spreadsheet/Xls.h"

#include <QDir>
#include <cstdio>

namespace {

xls::Cell text(const QString &t) { return xls::Cell{t, false, 0}; }
// A number's text stays empty; the value is in the double alone.
xls::Cell number(double d) { return xls::Cell{QString(), true, d}; }

} // namespace

// Returns 0 when all files are written, 1 when a write fails and 2 on wrong usage.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    xls::Sheet partners;
    partners.name = QStringLiteral("Sheet 1");
    // Covers an empty row between filled ones, an empty text cell, quotes, a line break and a
    // number too large for 32 bits.
    partners.rows = {{text("单位编号"), text("单位名称"), text("期初金额"), text("联系电话")},
                     {text("001"), text("华东公司"), number(1234.5), number(13800138000)},
                     {text("A02"), text("O'Brien \"引号\""), number(-0.01), text("021-12345678")},
                     {},
                     {text("003"), text(""), number(12.345), text("第二行\n换行")}};
    xls::Sheet longText;
    longText.name = QStringLiteral("长文字");
    QString cjk;
    // The characters repeat after 300, so i = 300 is U+4E00 again. At two bytes each, 4200 of them
    // take 8400 bytes, more than the 8224 that one BIFF8 record holds.
    for (int i = 0; i < 4200; ++i)
        cjk += QChar(0x4E00 + i % 300);
    // 1e-7 and 1e21 are numbers that common formatting writes with an exponent, which the fuzz
    // target does not accept in a cell's text.
    longText.rows = {{text(cjk), text(QString(300, QLatin1Char('x'))), number(1e-7)},
                     {number(1e21), number(0.1), number(7)}};
    xls::Sheet empty;
    empty.name = QStringLiteral("Sheet 1");
    // The first write that fails skips the rest.
    bool ok = xls::writeWorkbook(out.filePath(QStringLiteral("writer-partners.xls")), partners)
              && xls::writeWorkbook(out.filePath(QStringLiteral("writer-long-text.xls")), longText)
              && xls::writeWorkbook(out.filePath(QStringLiteral("writer-empty.xls")), empty);
    return ok ? 0 : 1;
}
