#pragma once
#include <QString>
#include <optional>

class Database;

// The company data and the three starting numbers of the open account set's settings
// row (Qrx_YsyfSystem of the account set). The starting numbers are kept and shown
// only: numbering does not read them.
namespace systeminfo {

struct CompanyInfo {
    QString name;      // FCorpName, printed on the vouchers; required
    QString address;   // FCorpAddress
    QString phone;     // FCorpPhone
    QString web;       // FCorpWeb
    QString ysStart;   // FYsdh: starting number of receivable documents, digits only
    QString yfStart;   // FYfdh: starting number of payable documents, digits only
    QString jzStart;   // FJzdh: starting number of settlements, digits only
};

// Longest texts of the seven values, in the order above.
inline constexpr int kNameLimit = 50;
inline constexpr int kAddressLimit = 100;
inline constexpr int kPhoneLimit = 30;
inline constexpr int kWebLimit = 30;
inline constexpr int kNumberLimit = 8;

// The settings row as stored (untrimmed; Null reads as empty); nothing when the
// table holds no row. Throws SqlError.
std::optional<CompanyInfo> readCompanyInfo(Database &db);

enum class Refusal {
    None,
    NameEmpty,       // "公司名称不能为空！"
    TooLong,         // a value longer than its limit
    NumberNotDigits, // a starting number holding anything but the digits 0 to 9
};

struct Check {
    Refusal refusal = Refusal::None;
    QString message;
    bool ok() const { return refusal == Refusal::None; }
};

// Checks the values as they will be stored, leading and trailing blanks removed.
Check checkCompanyInfo(const CompanyInfo &info);

// Writes the seven values, trimmed, into the settings row in one transaction. A refused
// value or a failure throws SqlError; nothing is written then.
void storeCompanyInfo(Database &db, const CompanyInfo &info);

} // namespace systeminfo
