/*
 * Maps print source numbers to report titles, job names and preview windows, and keeps each
 * source's page setup in one database table. Loading and saving carry the six values as optional
 * text, so a NULL column survives a round trip without turning into an empty string. Nothing is
 * parsed or range-checked on the way; text becomes a number only when a margin is converted to
 * twips.
 */
#include "printing/services/PrintSettings.h"
#include "db/Database.h"
#include "db/Money.h"

std::optional<PrintSourceInfo> printSourceInfo(int number)
{
    // For sources whose page title and print job name are the same text.
    auto same = [](int n, const char *title, const char *preview) {
        const QString t = QString::fromUtf8(title);
        return PrintSourceInfo{n, t, t, QString::fromLatin1(preview)};
    };
    switch (number) {
    case 1: return same(1, "往业单位业务统计分析报表", "FrmStatNoPayPrintPreview");
    case 2: return same(2, "进出商品统计报表", "FrmStatGoodsPrintPreview");
    case 3: return same(3, "到期提醒报表", "FrmAlertYsyfPrintPreview");
    case 4: return same(4, "帐龄分析报表", "FrmAnalysisPrintPreview");
    case 5: return same(5, "往来单位报表", "FrmCorpPrintPreview");
    case 6: return same(6, "员工报表", "FrmEmployeePrintPreview");
    case 7:
        // Needs its own entry because the job name drops the "报表" that ends the title.
        return PrintSourceInfo{7, QStringLiteral("商品资料报表"), QStringLiteral("商品资料"),
                               QStringLiteral("FrmGoodsPrintPreview")};
    // Known but without texts: the result holds a value, so its presence alone does not mean there
    // is a title or a preview.
    case 8: return PrintSourceInfo{8, {}, {}, {}};
    // The delivery note's header and job name come from the print dialog.
    case 9: return PrintSourceInfo{9, {}, {}, {}};
    case 10: return PrintSourceInfo{10, {}, {}, {}};
    default: return std::nullopt;
    }
}

namespace {
std::optional<QString> column(const Rows &q, int i)
{
    const QVariant v = q.value(i);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

QVariant bindable(const std::optional<QString> &v)
{
    // The null variant still carries the string type, so the parameter is bound as a NULL text.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString));
}
} // namespace

PrintSettings LoadPrintSettings(Database &db, int printSource)
{
    PrintSettings s;
    s.FPrintType = printSource;
    Rows q = db.exec(QStringLiteral("SELECT FPrintMarginLeft, FPrintMarginRight, FPrintMarginTop, "
                                         "FPrintMarginBottom, FPrintOrientation, FPrintZoom FROM Qrx_YsyfPrint "
                                         "WHERE FPrintType = ?"),
                          {QString::number(printSource)});
    if (q.next()) {
        // The indexes follow the SELECT list: left and right come before top and bottom, unlike in
        // the save.
        s.FPrintMarginLeft = column(q, 0);
        s.FPrintMarginRight = column(q, 1);
        s.FPrintMarginTop = column(q, 2);
        s.FPrintMarginBottom = column(q, 3);
        s.FPrintOrientation = column(q, 4);
        s.FPrintZoom = column(q, 5);
    }
    return s;
}

void SavePrintSettings(Database &db, const PrintSettings &s)
{
    const QString type = QString::number(s.FPrintType);
    // This order must match both the SET list and the INSERT columns; the type goes last for the
    // WHERE clause and first for the insert.
    const QVariantList values{bindable(s.FPrintMarginTop),  bindable(s.FPrintMarginBottom),
                              bindable(s.FPrintMarginLeft), bindable(s.FPrintMarginRight),
                              bindable(s.FPrintOrientation), bindable(s.FPrintZoom)};
    Transaction t(db);
    QVariantList update = values;
    update << type;
    Rows q = db.exec(QStringLiteral("UPDATE Qrx_YsyfPrint SET FPrintMarginTop = ?, FPrintMarginBottom = ?, "
                                         "FPrintMarginLeft = ?, FPrintMarginRight = ?, FPrintOrientation = ?, "
                                         "FPrintZoom = ? WHERE FPrintType = ?"),
                          update);
    // No row matched the type, so it is added within the same transaction.
    if (q.numRowsAffected() == 0) {
        QVariantList insert{type};
        insert << values;
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPrint (FPrintType, FPrintMarginTop, FPrintMarginBottom, "
                               "FPrintMarginLeft, FPrintMarginRight, FPrintOrientation, FPrintZoom) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                insert);
    }
    t.commit();
}

double marginTwips(const std::optional<QString> &inches)
{
    if (!inches)
        return 0;
    // "0.50" gives 0.5 * 1440 = 720 twips.
    return Decimal::leading(*inches).plain().toDouble() * 1440.0;
}
