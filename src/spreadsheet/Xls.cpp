#include "spreadsheet/Xls.h"

namespace xls {

bool writeWorkbook(const QString &, const Sheet &, QString *error)
{
    if (error)
        *error = QStringLiteral("尚未实现");
    return false;
}

std::optional<Sheet> readFirstSheet(const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("尚未实现");
    return std::nullopt;
}

} // namespace xls
