/*
 * Checks, saves, loads and deletes documents with their goods lines, working on exact cents
 * throughout. DocumentLine::read and AmountEntry::read turn window texts into two kinds of value:
 * a shown one for totals and an exact one that is empty when the text cannot be stored unchanged.
 * saveDocument takes the total from draftAmount, runs its checks in a fixed order, and only then
 * builds the books::Document that books writes. Refusals come back as a status with a message.
 * saveDocument and deleteDocument also turn an SqlError into a status, whereas the loading and
 * checking functions let it pass to their caller.
 */
#include "business/services/DocumentService.h"
#include "core/AmountCap.h"
#include "core/Books.h"
#include "core/HiddenCharacters.h"
#include "db/Database.h"


namespace {

// Integer powers keep the amounts exact, which std::pow would not guarantee. n up to 38 fits into
// __int128; zero or less gives 1.
__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

QString lineIncomplete(int r) { return QStringLiteral("请将第%1行信息录入完整再进行保存！").arg(r); }
QString lineEmpty(int r) { return QStringLiteral("第%1行信息不能为空！").arg(r); }
QString lineBadNumber(int r) { return QStringLiteral("第%1行数量或单价输入有误，请检查后重新输入！").arg(r); }
QString lineBadAmount(int r) { return QStringLiteral("第%1行金额输入有误，请检查后重新输入！").arg(r); }

// The amount of the result keeps its default value; only a successful save sets it.
SaveResult refuse(SaveStatus status, const QString &message)
{
    SaveResult r;
    r.status = status;
    r.message = message;
    return r;
}

// The line check, rows in grid order. Empty optional when every line passes.
std::optional<SaveResult> checkLines(const QVector<DocumentLine> &lines)
{
    // Stops at the first row that fails, so the user is told about one row at a time, counted from
    // 1. An empty list passes here; saveDocument refuses it separately.
    for (int i = 0; i < lines.size(); ++i) {
        const DocumentLine &l = lines[i];
        const int r = i + 1;
        const bool noAmount = l.texts.amount.isEmpty();
        const bool noCode = l.texts.goodsCode.isEmpty();
        // Goods without an amount or an amount without goods; then neither.
        if (noAmount != noCode)
            return refuse(SaveStatus::LineRefused, lineIncomplete(r));
        // Both flags are equal at this point, so an empty amount means the goods code is empty as
        // well.
        if (noAmount)
            return refuse(SaveStatus::LineRefused, lineEmpty(r));
        // The price and the amount are stored in cents: a text with more decimals or
        // no number at all would be stored as something else than the grid shows.
        if (!l.quantityIsNumber || !l.price || !l.productFits)
            return refuse(SaveStatus::LineRefused, lineBadNumber(r));
        // Passing this and the test above guarantees that price and amount hold values, which
        // bookDocument relies on when it dereferences them. The amount is taken as entered;
        // productFits only says that quantity times price stays within the cap.
        if (!l.amount)
            return refuse(SaveStatus::LineRefused, lineBadAmount(r));
    }
    return std::nullopt;
}

// All three values are filled in by one arg call, so a percent sign inside one of them cannot be
// taken for a placeholder.
QString creditMessage(DocKind kind, Money limit)
{
    const QString w = kindInfo(kind).type;
    return QStringLiteral("%1总金额超过该公司的信用额度[%2]，不能再%3！").arg(w, limit.plain(), w);
}

} // namespace

// Compares the partner's total as it would be after the save with the limit. The old amount is
// taken out first, since otherwise an edited document would count twice. With a limit of 10000, a
// total of 9000 and an old amount of 500, a new amount of 1500 gives exactly 10000 and passes;
// 1500.01 is refused.
CreditResult checkCreditLimit(Database &db, DocKind kind, const QString &corpCode, Money amount, Money oldAmount)
{
    CreditResult result;
    // A column name cannot be bound as a parameter, so it comes from kindInfo and is put into the
    // SQL text; the partner code is bound.
    Rows q = db.exec(QStringLiteral("SELECT FCorpXYED, %1 FROM Qrx_YsyfCorp WHERE FCorpCode=?").arg(kindInfo(kind).corpTotal),
                          {corpCode.trimmed()});
    if (!q.next()) {
        result.status = CreditStatus::PartnerMissing;
        return result;
    }
    const Money limit = moneyOf(q.value(0));
    const Money total = moneyOf(q.value(1));
    // A limit of zero or less means that no limit applies. The partner must exist all the same, as
    // that is tested first.
    if (limit <= Money()) {
        result.status = CreditStatus::Passed;
        return result;
    }
    if (total - oldAmount + amount > limit) {
        result.status = CreditStatus::Refused;
        result.message = creditMessage(kind, limit);
        return result;
    }
    result.status = CreditStatus::Passed;
    return result;
}

// An unknown code also gives false. Blanks at either end are ignored on both sides, but upper and
// lower case count as different.
bool partnerNameMatches(Database &db, const QString &corpCode, const QString &corpName)
{
    Rows q = db.exec(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {corpCode.trimmed()});
    return q.next() && textOf(q.value(0)).trimmed() == corpName.trimmed();
}

QString partnerMismatchMessage(const QString &corpName)
{
    return QStringLiteral("单位名称%1与往来单位档案不符，没有保存！请重新选择往来单位。").arg(corpName.trimmed());
}

// Quantity times price in cents, or empty when a factor or the result is too large.
// DocumentLine::read uses only whether there is a result.
std::optional<Money> lineAmount(const QString &quantity, const QString &price)
{
    const Decimal q = Decimal::leading(quantity);
    const Money p = Money::leading(price);
    const __int128 qm = q.mantissa < 0 ? -q.mantissa : q.mantissa;
    // Widened before the sign is changed, because the smallest 64-bit value has no positive
    // counterpart in 64 bits.
    const __int128 pc = p.cents() < 0 ? -__int128(p.cents()) : __int128(p.cents());
    // The factors are limited before they are multiplied: an overflow of __int128 is undefined and
    // could not be detected from the product.
    if (qm > pow10(20) || pc > kAmountCapCents)
        return std::nullopt;
    // The exact product as a decimal (the price counts in cents: two more decimal
    // places), rounded half away from zero to cents.
    const __int128 cents = Decimal{q.mantissa * __int128(p.cents()), q.scale + 2}.toCents();
    if (cents > kAmountCapCents || cents < -kAmountCapCents)
        return std::nullopt;
    return Money::fromCents(int64_t(cents));
}

// Accepts a text only if it is a number that cents can hold without rounding, within the cap in
// both directions. It never rounds, so what is stored equals what was typed.
std::optional<Money> exactMoney(const QString &text)
{
    const std::optional<Decimal> d = Decimal::parse(text);
    if (!d)
        return std::nullopt;
    __int128 m = d->mantissa;
    int scale = d->scale;
    // Trailing zeros beyond the second decimal change nothing and are dropped: 12500 with scale 3
    // becomes 1250 with scale 2, that is 12.50. 12505 with scale 3 keeps its third decimal and is
    // refused below.
    while (scale > 2 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    if (scale > 2)
        return std::nullopt;
    // Fewer than two decimals are filled up: 12.5 is 125 with scale 1 and becomes 1250 cents.
    const __int128 cents = m * pow10(2 - scale);
    if (cents > kAmountCapCents || cents < -kAmountCapCents)
        return std::nullopt;
    return Money::fromCents(int64_t(cents));
}

// Never refuses anything itself: each problem is recorded in its field, and checkLines later
// decides on the message. Thus a line that is still being typed can be read and counted in the
// total.
DocumentLine DocumentLine::read(const LineTexts &texts)
{
    DocumentLine l;
    l.texts = texts;
    // The quantity only has to be a number, with any count of decimals, because it is stored as
    // text. Price and amount must fit into cents.
    l.quantityIsNumber = Money::isNumeric(texts.quantity);
    l.price = exactMoney(texts.price);
    l.amount = exactMoney(texts.amount);
    l.productFits = lineAmount(texts.quantity, texts.price).has_value();
    l.shownAmount = Money::leading(texts.amount);
    return l;
}

AmountEntry AmountEntry::read(const QString &text)
{
    return AmountEntry{Money::leading(text), exactMoney(text)};
}

// The total for the credit check and for storing. With lines it is the sum of their shown amounts,
// zero for none, and the separate amount field is ignored; without lines that field alone counts.
Money draftAmount(const DocumentDraft &draft)
{
    if (!draft.withLines)
        return draft.amount.shown;
    Money sum;
    for (const DocumentLine &l : draft.lines)
        sum += l.shownAmount;
    return sum;
}

namespace {

// The document as the books store it; only called once every line has passed its checks.
books::Document bookDocument(const DocumentDraft &d, const QString &number, Money amount)
{
    // Price and amount are dereferenced without a test below, so calling this with unchecked lines
    // would be undefined behaviour. The values of a line are passed by position and must follow
    // the field order of the line type in books.
    books::Document doc;
    doc.kind = d.kind;
    doc.number = number;
    doc.payDate = d.payDate;
    doc.returnDate = d.returnDate;
    doc.corpCode = d.corpCode;
    doc.corpName = d.corpName;
    doc.employeeCode = d.employeeCode;
    doc.employeeName = d.employeeName;
    doc.remark = d.remark;
    doc.withLines = d.withLines;
    doc.amount = amount;
    if (d.withLines)
        for (const DocumentLine &l : d.lines)
            doc.lines.append({l.texts.goodsCode, l.texts.goodsName, l.texts.goodsType, l.texts.goodsAdd,
                              l.texts.goodsUnit, l.texts.quantity.trimmed(), *l.price, *l.amount, l.texts.remark});
    return doc;
}

QString goneMessage(const QString &number) { return QStringLiteral("单据%1已不存在，无法保存修改！").arg(number); }
const QString kSettledNoEdit = QStringLiteral("结帐处理过的单据不允许修改！");

} // namespace

// The order of the checks decides which message the user sees when several things are wrong: state
// of the stored document, credit limit, partner name, handler, lines or amount, and the number
// last. Nothing is written before all of them have passed.
SaveResult saveDocument(Database &db, const DocumentDraft &d)
{
    const QString number = d.number.trimmed();
    const Money amount = draftAmount(d);
    try {
        // An edit works on the stored row: its old amount and its partner.
        std::optional<StoredDocument> stored;
        if (!d.isNew) {
            stored = loadDocument(db, number);
            if (!stored)
                return refuse(SaveStatus::NotEditable, goneMessage(number));
            // Any one trace of a settlement blocks the edit: the finished flag, a settlement id,
            // or a settled sum other than zero. A partly settled document is therefore refused
            // too.
            if (stored->finished.trimmed() != QStringLiteral("0") || !stored->jzIds.isEmpty()
                || !stored->finishSum.isZero())
                return refuse(SaveStatus::NotEditable, kSettledNoEdit);
        }
        // An edit stays with the partner it was stored under; a different code in the draft is
        // ignored here and again when the document is built.
        const QString corpCode = stored ? stored->corpCode : d.corpCode;

        const CreditResult credit =
            checkCreditLimit(db, d.kind, corpCode, amount, stored ? stored->amount() : Money());
        // The message is left empty, so the caller has to recognise this case by its status.
        if (credit.status == CreditStatus::PartnerMissing)
            return refuse(SaveStatus::PartnerMissing, QString());
        if (credit.status == CreditStatus::Refused)
            return refuse(SaveStatus::CreditRefused, credit.message);
        // A new document takes the partner's name from the window: it must be the code's.
        if (d.isNew && !partnerNameMatches(db, corpCode, d.corpName))
            return refuse(SaveStatus::PartnerMismatch, partnerMismatchMessage(d.corpName));

        if (d.employeeName.trimmed().isEmpty())
            return refuse(SaveStatus::NoHandler, QStringLiteral("请选择经办人后再进行保存！"));

        if (d.withLines) {
            if (auto refused = checkLines(d.lines))
                return *refused;
            // Comes after the line check, which lets an empty list through.
            if (d.lines.isEmpty())
                return refuse(SaveStatus::NoLines, QStringLiteral("请录入单据信息后再进行保存！"));
        } else if (!d.amount.exact) {
            return refuse(SaveStatus::BadAmount, QStringLiteral("系统不允许输入非金额内容，请重新输入正确的金额！"));
        }

        // Only a new document takes its number from the draft. An edit has already found its row
        // by that number and goes on with the stored spelling.
        if (d.isNew && number.isEmpty())
            return refuse(SaveStatus::EmptyNumber, QStringLiteral("单据号码不能为空！"));
        // "YS00000042" and the same with a zero-width space would be two documents that look alike.
        if (d.isNew) {
            const QString hidden = hiddenCharacterCheck(QStringLiteral("单据号码"), number, TextKind::Code);
            if (!hidden.isEmpty())
                return refuse(SaveStatus::HiddenInNumber, hidden);
        }

        books::Document doc = bookDocument(d, d.isNew ? number : stored->number, amount);
        if (!d.isNew)
            doc.corpCode = stored->corpCode;
        // books reports its own findings on the state of the data. A taken number is discovered
        // only here, and a document may be missing or settled by now although the checks above
        // passed, so these results need their own answers.
        switch (d.isNew ? books::createDocument(db, doc) : books::rewriteDocument(db, doc)) {
        case books::Result::Done: {
            SaveResult ok;
            ok.status = SaveStatus::Saved;
            ok.amount = amount;
            return ok;
        }
        case books::Result::NumberTaken:
            return refuse(SaveStatus::DuplicateNumber,
                          QStringLiteral("单据号码为%1数据信息已经保存过，请更改单据号码后再进行保存！").arg(number));
        case books::Result::PartnerMissing:
            return refuse(SaveStatus::PartnerMissing, QString());
        case books::Result::Missing:
            return refuse(SaveStatus::NotEditable, goneMessage(number));
        case books::Result::Settled:
        case books::Result::PartlySettled:
            return refuse(SaveStatus::NotEditable, kSettledNoEdit);
        }
        // Reached only for a result the switch does not list. Leaving out a default lets the
        // compiler warn when books gains another one.
        return refuse(SaveStatus::Failed, QString());
    } catch (const SqlError &e) {
        return refuse(SaveStatus::Failed, e.message());
    }
}

// Empty when the number is unknown. The values are read by position, so a change to the column
// list must be matched by the indexes below.
std::optional<StoredDocument> loadDocument(Database &db, const QString &number)
{
    Rows q = db.exec(QStringLiteral("SELECT FPayId, FType, FPayDate, FReturnDate, FCorpId, FCorpName, "
                                         "FEmployeeId, FEmployeeName, FRemark, FYsSum, FYfSum, FFinishSum, "
                                         "FFinished, FJzId, FShowItem, FQc FROM Qrx_YsyfPay WHERE FPayId=?"),
                          {number.trimmed()});
    if (!q.next())
        return std::nullopt;
    StoredDocument s;
    s.number = textOf(q.value(0));
    s.type = textOf(q.value(1));
    // Keeps the first ten characters, the length of a yyyy-MM-dd date, and so drops a time part
    // behind it.
    s.payDate = textOf(q.value(2)).left(10);
    s.returnDate = textOf(q.value(3)).left(10);
    s.corpCode = textOf(q.value(4));
    s.corpName = textOf(q.value(5));
    s.employeeCode = textOf(q.value(6));
    s.employeeName = textOf(q.value(7));
    s.remark = textOf(q.value(8));
    s.ysSum = moneyOf(q.value(9));
    s.yfSum = moneyOf(q.value(10));
    s.finishSum = moneyOf(q.value(11));
    s.finished = textOf(q.value(12));
    // Trimmed here because saveDocument takes any remaining text as a sign of a settlement.
    s.jzIds = textOf(q.value(13)).trimmed();
    s.showItem = textOf(q.value(14)).trimmed() == QStringLiteral("1");
    s.opening = q.value(15).toInt() != 0;
    return s;
}

// Gives the lines as texts for the grid, in the order of FID. The amount column depends on the
// kind. An unknown number and a document without lines both give an empty list.
QVector<LineTexts> loadDocumentLines(Database &db, const QString &number, DocKind kind)
{
    Rows q = db.exec(QStringLiteral("SELECT FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit, "
                                         "FGoodsCount, FGoodsPrice, %1, FRemark FROM Qrx_YsyfPayItem "
                                         "WHERE FPayId=? ORDER BY FID")
                              .arg(kindInfo(kind).amountCol),
                          {number.trimmed()});
    QVector<LineTexts> lines;
    while (q.next()) {
        LineTexts l;
        l.goodsCode = textOf(q.value(0));
        l.goodsName = textOf(q.value(1));
        l.goodsType = textOf(q.value(2));
        l.goodsAdd = textOf(q.value(3));
        l.goodsUnit = textOf(q.value(4));
        l.quantity = textOf(q.value(5));
        l.price = moneyOf(q.value(6)).plain();
        l.amount = moneyOf(q.value(7)).format();
        l.remark = textOf(q.value(8));
        lines.append(l);
    }
    return lines;
}

// The rules about settled documents are applied by books; here its result is only translated into
// a status and a message. After a successful delete the message stays empty.
DeleteResult deleteDocument(Database &db, const QString &number)
{
    DeleteResult result;
    try {
        switch (books::deleteDocument(db, number)) {
        case books::Result::Done:
            result.status = DeleteStatus::Deleted;
            break;
        case books::Result::Settled:
            result.status = DeleteStatus::Settled;
            result.message = QStringLiteral("该单据已结帐，不允许删除！");
            break;
        case books::Result::PartlySettled:
            result.status = DeleteStatus::PartlySettled;
            result.message = QStringLiteral("该单据部分结帐处理过，不允许删除！");
            break;
        // Every result not named above is reported as a document that no longer exists.
        default:
            result.status = DeleteStatus::Missing;
            result.message = QStringLiteral("单据%1已不存在！").arg(number.trimmed());
            break;
        }
    } catch (const SqlError &e) {
        result.status = DeleteStatus::Failed;
        result.message = e.message();
    }
    return result;
}
