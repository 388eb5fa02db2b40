#include "import/services/ImportService.h"

#include "db/Database.h"
#include "goods/services/GoodsService.h"
#include "masterdata/services/CorpService.h"
#include "masterdata/services/EmployeeService.h"

#include <QSqlError>

namespace sheetimport {
namespace {

// The cell of a row at a column counted from 0; a missing cell is blank.
const xls::Cell &cellAt(const QVector<xls::Cell> &row, int column)
{
    static const xls::Cell blank;
    return column < row.size() ? row[column] : blank;
}

// The code test of the checking pass: the stored code equal to the given one
// (letter case ignored, as the key columns compare), when there is one.
QString codeQuery(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Corp: return QStringLiteral("SELECT FCorpCode FROM Qrx_YsyfCorp WHERE FCorpCode = ? COLLATE NOCASE");
    case ImportKind::Employee: return QStringLiteral("SELECT FCode FROM Qrx_YsyfEmployee WHERE FCode = ? COLLATE NOCASE");
    case ImportKind::Goods: break;
    }
    return QStringLiteral("SELECT FGoodsCode FROM Qrx_YsyfGoods WHERE FGoodsCode = ? COLLATE NOCASE");
}

// Thrown while the rows are turned into records: a cell its column cannot take.
struct BadCell {
    QString description;
};

Money amountAt(const QVector<xls::Cell> &row, int column, int sheetRow)
{
    const std::optional<Money> m = cellAmount(cellAt(row, column));
    if (!m)
        throw BadCell{QStringLiteral("第%1行%2列不是金额：%3")
                          .arg(sheetRow)
                          .arg(QChar(u'A' + column))
                          .arg(cellAt(row, column).text)};
    return *m;
}

void writeRows(Database &db, ImportKind kind, const QVector<QVector<xls::Cell>> &rows)
{
    auto text = [](const QVector<xls::Cell> &row, int column) { return cellText(cellAt(row, column)); };
    switch (kind) {
    case ImportKind::Corp: {
        QVector<corp::CorpData> records;
        records.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QVector<xls::Cell> &r = rows[i];
            corp::CorpData d;
            d.code = text(r, 0);
            d.name = text(r, 1);
            d.bank = text(r, 2);
            d.account = text(r, 3);
            d.tax = text(r, 4);
            d.opening = amountAt(r, 5, i + 1);
            d.creditLimit = amountAt(r, 6, i + 1);
            d.contactor = text(r, 7);
            d.phone = text(r, 8);
            d.address = text(r, 9);
            d.mailcode = text(r, 10);
            d.remark = text(r, 11);
            d.employeeName = text(r, 12);
            records << d;
        }
        corp::insertCorps(db, records);
        return;
    }
    case ImportKind::Employee: {
        QVector<employee::Employee> records;
        records.reserve(rows.size());
        for (const QVector<xls::Cell> &r : rows)
            records << employee::Employee{text(r, 0), text(r, 1), text(r, 2), text(r, 3), text(r, 4)};
        employee::insertEmployees(db, records);
        return;
    }
    case ImportKind::Goods: {
        QVector<GoodsRecord> records;
        records.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QVector<xls::Cell> &r = rows[i];
            records << GoodsRecord{text(r, 0),           text(r, 1),           text(r, 2),
                                   text(r, 3),           text(r, 4),           text(r, 5),
                                   amountAt(r, 6, i + 1), amountAt(r, 7, i + 1), text(r, 8)};
        }
        insertGoodsRecords(db, records);
        return;
    }
    }
}

} // namespace

int columnCount(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Corp: return 13;
    case ImportKind::Employee: return 5;
    case ImportKind::Goods: break;
    }
    return 9;
}

QString cellText(const xls::Cell &cell)
{
    if (cell.isNumber)
        return xls::numberText(cell.number);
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

Result importFile(Database &db, ImportKind kind, const QString &path)
{
    QString error;
    const std::optional<xls::Sheet> sheet = xls::readFirstSheet(path, &error);
    if (!sheet) {
        Result r;
        r.outcome = Outcome::Unreadable;
        r.detail = error;
        return r;
    }
    return importSheet(db, kind, *sheet);
}

Result importSheet(Database &db, ImportKind kind, const xls::Sheet &sheet)
{
    Result result;
    try {
        Transaction tx(db);
        // The checking pass: code and name of every row, the code against the table.
        for (int i = 0; i < sheet.rows.size(); ++i) {
            const QVector<xls::Cell> &row = sheet.rows[i];
            result.row = i + 1;
            const QString code = cellText(cellAt(row, 0));
            if (code.isEmpty()) {
                result.outcome = Outcome::EmptyCode;
                return result;
            }
            const QVariant stored = db.scalar(codeQuery(kind), {code});
            if (stored.isValid()) {
                result.outcome = Outcome::ExistingCode;
                result.code = textOf(stored);
                return result;
            }
            if (cellText(cellAt(row, 1)).isEmpty()) {
                result.outcome = Outcome::EmptyName;
                return result;
            }
        }
        result.row = 0;
        // The writing pass: every row or none.
        writeRows(db, kind, sheet.rows);
        tx.commit();
        result.written = int(sheet.rows.size());
    } catch (const SqlError &e) {
        result = Result{Outcome::Failed, 0, QString(), 0, e.message()};
    } catch (const BadCell &e) {
        result = Result{Outcome::Failed, 0, QString(), 0, e.description};
    }
    return result;
}

} // namespace sheetimport
