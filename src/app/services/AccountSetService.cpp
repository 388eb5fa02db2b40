#include "app/services/AccountSetService.h"
#include "core/Books.h"
#include "core/HiddenCharacters.h"
#include "db/DbFile.h"
#include "db/FailPoint.h"
#include "core/AppPaths.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace accountsets {
namespace {

const QString kVersionMessage =
    QStringLiteral("继承数据只能对3.6及3.6版以后的版本进行继承，您打开的要继承数据的数据库为3.6以前的版本，不支持继承数据！");
constexpr long long kInheritableVersion = 3600; // 3.6 in thousandths

Check refuse(Refusal r, const QString &message, const QString &storedName = QString())
{
    return Check{r, message, storedName};
}

// Empties the books of a new set made by inheritance: every document with its
// lines, every settlement with its lines, and the partners' running totals, which
// are then what their (no) open documents owe.
// Deletes what a set made by inheritance does not take over, in one transaction.
void prune(Database &db, const NewSetRequest &r)
{
    Transaction t(db);
    if (!r.keepEmployees)
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfEmployee"));
    if (!r.keepGoods) {
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfGoods"));
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfGoodsAddress"));
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfGoodsType"));
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfGoodsUnit"));
    }
    if (!r.keepPartners) {
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfCorp"));
    } else {
        // Their opening-balance documents go with the books below: an opening
        // balance left without its document would make the partner's next edit
        // create a new opening document dated that day.
        db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpQCJE = 0"));
    }
    if (!r.keepOperators) {
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfLogin"));
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode, FName, FPassWord, FRight) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("001"), QStringLiteral("管理员"), QStringLiteral(""), QStringLiteral("111111")});
    }
    books::emptyBooks(db);
    t.commit();
}

AccountSet registerSet(Database &sys, const QString &name, const QString &path)
{
    Transaction t(sys);
    const QVariant id = sys.exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"),
                                 {name, path})
                            .lastInsertId();
    Rows q = sys.exec(QStringLiteral("SELECT FDbName, FDbPath FROM Qrx_YsyfSystem WHERE FID = ?"), {id});
    if (!q.next())
        throw SqlError(QStringLiteral("新帐套登记后在系统数据库中找不到。"));
    AccountSet created{textOf(q.value(0)), textOf(q.value(1))};
    q.finish();
    failpoint::hit("newset.registered");
    t.commit();
    return created;
}

} // namespace

long long versionThousandths(const QString &version)
{
    // The leading number, as a decimal: blanks first, a sign, digits, a point, digits.
    int i = 0;
    const int n = int(version.size());
    while (i < n && version.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (version.at(i) == u'+' || version.at(i) == u'-')) {
        negative = version.at(i) == u'-';
        ++i;
    }
    long long whole = 0;
    for (; i < n && version.at(i) >= u'0' && version.at(i) <= u'9'; ++i) {
        if (whole < 1000000000000LL)
            whole = whole * 10 + (version.at(i).unicode() - u'0');
    }
    long long thousandths = 0;
    if (i < n && version.at(i) == u'.') {
        ++i;
        for (int places = 0; places < 3; ++places) {
            thousandths *= 10;
            if (i < n && version.at(i) >= u'0' && version.at(i) <= u'9')
                thousandths += version.at(i++).unicode() - u'0';
        }
    }
    const long long value = whole * 1000 + thousandths;
    return negative ? -value : value;
}

bool inheritSourceVersionOk(const QString &path)
{
    try {
        auto db = Database::openExisting(path, Database::Kind::AccountSet);
        const QVariant v = db->scalar(QStringLiteral("SELECT FSoftVer FROM Qrx_YsyfSystem WHERE FID = 1"));
        if (!v.isValid() || v.isNull())
            return false;
        return versionThousandths(v.toString()) >= kInheritableVersion;
    } catch (const SqlError &) {
        return false;
    }
}

Check checkNewSet(Database &sysDb, const AppPaths &paths, const NewSetRequest &r)
{
    const QString name = r.name.trimmed();
    const QString path = r.path.trimmed();
    if (name.isEmpty())
        return refuse(Refusal::NameEmpty, QStringLiteral("请填写帐套名称！"));
    // A tab or line break would split the chooser's row and the stored path; an
    // invisible character makes two sets that look the same.
    if (const QString hidden = hiddenCharacterCheck(QStringLiteral("帐套名称"), name, TextKind::Name);
        !hidden.isEmpty())
        return refuse(Refusal::NameControlChars, hidden);
    if (path.isEmpty())
        return refuse(Refusal::PathEmpty, QStringLiteral("请选择帐套保存位置！"));
    if (const QString hidden = hiddenCharacterCheck(QStringLiteral("帐套保存位置"), path, TextKind::Code);
        !hidden.isEmpty())
        return refuse(Refusal::PathControlChars, hidden);
    if (dbfile::sameFile(path, paths.systemDatabase()))
        return refuse(Refusal::PathIsSystemDatabase,
                      QStringLiteral("您要保存的文件为系统独占文件，请选择其它位置和名称进行保存！"));
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return refuse(Refusal::PathExists, QStringLiteral("保存位置已经存在相同名称的帐套数据库，请重新浏览保存位置并重新命"
                                                          "名要保存的数据库名称！"));
    const QVariant stored = sysDb.scalar(
        QStringLiteral("SELECT FDbName FROM Qrx_YsyfSystem WHERE trim(FDbName) = ? COLLATE NOCASE ORDER BY FID"),
        {name});
    if (stored.isValid()) {
        const QString storedName = textOf(stored);
        return refuse(Refusal::NameTaken,
                      QStringLiteral("已经存在帐套名称为：") + storedName
                          + QStringLiteral("的信息，请改换为其它名称后再进行操作！"),
                      storedName);
    }
    if (r.inherit) {
        if (r.sourcePath.trimmed().isEmpty())
            return refuse(Refusal::SourceMissing,
                          QStringLiteral("未指定用于继承数据的已有帐套，请打开要继承数据的帐套！"));
        if (!inheritSourceVersionOk(r.sourcePath.trimmed()))
            return refuse(Refusal::SourceVersion, kVersionMessage);
        if (!r.keepEmployees && !r.keepGoods && !r.keepPartners && !r.keepOperators)
            return refuse(Refusal::NothingKept, QStringLiteral("请选择要继承的信息再进行操作！"));
    }
    return Check{};
}

AccountSet createSet(Database &sysDb, const AppPaths &paths, const NewSetRequest &r)
{
    const Check check = checkNewSet(sysDb, paths, r);
    if (!check.ok())
        throw SqlError(check.message);
    if (sysDb.isReadOnly())
        throw SqlError(QStringLiteral("系统数据库“%1”是只读的（写保护），新帐套无法登记，没有新建帐套。")
                           .arg(QDir::toNativeSeparators(sysDb.path())));

    const QString name = r.name.trimmed();
    const QString path = QFileInfo(r.path.trimmed()).absoluteFilePath();
    const QString source = r.inherit ? r.sourcePath.trimmed() : paths.defaultAccountSet();
    QString tmp;
    bool placed = false;
    AccountSet created;
    try {
        tmp = dbfile::createTempBeside(path);
        dbfile::snapshot(source, tmp);
        failpoint::hit("newset.copied");
        {
            // The copy must be an account set, whatever the source was.
            auto db = Database::openExisting(tmp, Database::Kind::AccountSet);
            if (r.inherit)
                prune(*db, r);
            db->close();
        }
        failpoint::hit("newset.pruned");
        // Until it is listed, the placed file is the creation's own: a start after a
        // stop before the listing removes it, so the name is free again.
        dbfile::notePending(tmp, path);
        dbfile::moveIntoPlace(tmp, path, dbfile::Replace::No);
        placed = true;
        failpoint::hit("newset.placed");
        created = registerSet(sysDb, name, QDir::toNativeSeparators(path));
    } catch (const SqlError &e) {
        dbfile::removeTemp(placed ? path : tmp);
        throw SqlError(QStringLiteral("新建帐套失败：") + e.message());
    } catch (...) {
        dbfile::removeTemp(placed ? path : tmp);
        throw;
    }
    failpoint::hit("newset.listed");
    try {
        dbfile::noteComplete(path);
    } catch (const SqlError &) {
        // The set is whole and listed; the register still names it pending. No start
        // removes a listed file, and taking the set off the list settles the register
        // first (removeSet), so the file is never removed as a set never made.
    }
    return created;
}

} // namespace accountsets
