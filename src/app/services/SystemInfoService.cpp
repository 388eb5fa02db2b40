#include "app/services/SystemInfoService.h"
#include "db/Database.h"
#include "db/Schema.h"


namespace systeminfo {
namespace {

CompanyInfo trimmed(const CompanyInfo &i)
{
    return {i.name.trimmed(),    i.address.trimmed(), i.phone.trimmed(),  i.web.trimmed(),
            i.ysStart.trimmed(), i.yfStart.trimmed(), i.jzStart.trimmed()};
}

bool digitsOnly(const QString &s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

std::optional<CompanyInfo> readCompanyInfo(Database &db)
{
    Rows q = db.exec(QStringLiteral("SELECT FCorpName, FCorpAddress, FCorpPhone, FCorpWeb, FYsdh, FYfdh, FJzdh "
                                         "FROM Qrx_YsyfSystem ORDER BY FID LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    return CompanyInfo{textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3)),
                       textOf(q.value(4)), textOf(q.value(5)), textOf(q.value(6))};
}

Check checkCompanyInfo(const CompanyInfo &info)
{
    const CompanyInfo t = trimmed(info);
    if (t.name.isEmpty())
        return {Refusal::NameEmpty, QStringLiteral("公司名称不能为空！")};
    const struct {
        const QString &value;
        int limit;
        const char *label;
    } limits[] = {{t.name, kNameLimit, "公司名称"},          {t.address, kAddressLimit, "公司地址"},
                  {t.phone, kPhoneLimit, "联系电话"},        {t.web, kWebLimit, "公司网址"},
                  {t.ysStart, kNumberLimit, "应收款(出货)单号"}, {t.yfStart, kNumberLimit, "应付款(进货)单号"},
                  {t.jzStart, kNumberLimit, "结算单号"}};
    for (const auto &l : limits)
        if (schema::characterCount(l.value) > l.limit) // as the database counts them
            return {Refusal::TooLong, QStringLiteral("%1最多只能有%2个字符！").arg(QString::fromUtf8(l.label)).arg(l.limit)};
    for (const QString *n : {&t.ysStart, &t.yfStart, &t.jzStart})
        if (!digitsOnly(*n))
            return {Refusal::NumberNotDigits, QStringLiteral("单据起始单号只能由数字0到9组成！")};
    return {};
}

void storeCompanyInfo(Database &db, const CompanyInfo &info)
{
    const Check check = checkCompanyInfo(info);
    if (!check.ok())
        throw SqlError(check.message);
    const CompanyInfo t = trimmed(info);
    Transaction tx(db);
    // The table holds the one settings row; every row it holds is written, as read.
    const int rows = db.exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FCorpName=?, FCorpAddress=?, FCorpPhone=?, "
                                            "FCorpWeb=?, FYsdh=?, FYfdh=?, FJzdh=?"),
                             {t.name, t.address, t.phone, t.web, t.ysStart, t.yfStart, t.jzStart})
                         .numRowsAffected();
    if (rows < 1)
        throw SqlError(QStringLiteral("帐套的系统设置记录不存在，无法保存。"));
    tx.commit();
}

} // namespace systeminfo
