// libFuzzer target for the .xls reader: every input is written to a file, read
// with xls::readFirstSheet (the checks of XlsSanitize.cpp, then libfreexl), and the
// result is checked for consistency. Built and run by scripts/fuzz.
#include "spreadsheet/Xls.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.xls"));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    QString error;
    const std::optional<xls::Sheet> sheet = xls::readFirstSheet(path, &error);
    if (!sheet) {
        require(!error.isEmpty());
        return 0;
    }
    qsizetype width = -1;
    for (const auto &row : sheet->rows) {
        require(width < 0 || row.size() == width);
        width = row.size();
        for (const xls::Cell &cell : row) {
            require(!(cell.isNumber && cell.isDate));
            // Only numbers, dates and times carry a number format; every number shows as
            // text in General.
            require(cell.format.isEmpty() || (cell.isNumber && !cell.isBoolean) || cell.isDate);
            const std::optional<QString> shown = xls::shownText(cell);
            require(!cell.isNumber || !cell.format.isEmpty() || (shown && !shown->isEmpty()));
            if (!cell.isNumber)
                continue;
            // The text of a number reads back as the same number.
            require(!cell.text.isEmpty() && cell.text.toDouble() == cell.number);
            require(!cell.text.contains(u'e') && !cell.text.contains(u'E'));
            const std::optional<Decimal> d = xls::cellDecimal(cell);
            const std::optional<Money> m = xls::cellMoney(cell);
            if (d && m)
                require(d->toMoney() == *m);
        }
    }
    // The last row holds data.
    if (!sheet->rows.isEmpty()) {
        bool filled = false;
        for (const xls::Cell &cell : sheet->rows.last())
            filled = filled || cell.isNumber || !cell.text.isEmpty();
        require(filled);
    }
    return 0;
}
