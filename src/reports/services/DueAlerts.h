#pragma once
#include "core/DocKind.h"
#include "core/Report.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Database;

// The due-date alerts apart from the window: which documents are due, the sentence
// of each and the rows of the alert grid. "Today" is a parameter.
namespace alerts {

// The partner box's text that means all partners.
inline const QString kAllPartners = QStringLiteral("全部");
// Entries of the kind list, in this order; the first means every kind.
QStringList kindFilterEntries();
// The remark that marks a partner's opening-balance document, and what a double click
// on one says instead of opening it.
inline const QString kOpeningBalanceRemark = QStringLiteral("期初录入");
inline const QString kOpeningBalanceHint =
    QStringLiteral("该项为期初录入，请在单位到期提醒条件里的单位名称处点击后进入往来单位界面里选择该单位后对其查询！");
// The alert grid shows at least this many rows.
inline constexpr int kMinimumRows = 50;

// Columns of the alert grid, counted from 1.
enum Column {
    ColKind = 1, // 到期提醒
    ColSentence, // 提醒内容（双击可查看双击行的原始单据）
    ColRemark,   // 备注 (hidden)
    ColPayId,    // 单据号码 (hidden)
    ColumnCount = ColPayId
};

struct AlertFilter {
    // One kind of document; nothing for every kind ("<全部>").
    std::optional<DocKind> kind;
    // The partner box: exactly "全部" means all partners; any other text the partners
    // of that name, trimmed (letters compared case-insensitively, as the database
    // compares names), never the code, so partners that share a name are listed together.
    QString partnerText = kAllPartners;
};

// One due document.
struct DueAlert {
    DocKind kind = DocKind::Receivable; // "出货" receivable; any other type payable
    QString kindText;                   // "到期应收款提醒" / "到期应付款提醒"
    QString sentence;
    QString remark;                     // FRemark
    QString payId;                      // FPayId: what a double click opens
    // A partner's opening-balance document, which a double click does not open.
    bool isOpeningBalance() const { return remark == kOpeningBalanceRemark; }
};

// "到期提醒：今天是2024年03月05日".
QString dateLine(const QDate &today);

// An amount as the alert sentences show it: two decimals, thousands separators and at
// least three integer digits (5 -> 005.00, 1234.5 -> 1,234.50, -5 -> -005.00).
QString formatAlertAmount(Money amount);

// A stored date 'YYYY-MM-DD' as the sentences show it, in the reports' short form
// (shortDate, the aging analysis's date column shows the same), "2024-1-5"; a text
// that is not such a date comes back as it is.
QString alertDate(const QString &storedDate);

// The alert sentence of a document, for example
// 东方贸易在2024-1-5 发生金额为：1,234.50 的应收款，单据号码为： YS00000012，最后收款期限为：2024-2-4
QString alertSentence(DocKind kind, const QString &corpName, const QString &payDate, Money amount,
                      const QString &payId, const QString &returnDate);

// The four columns of the alert grid, the last two hidden.
ReportLayout alertLayout();

// The due documents of one query. As a ReportSource it is the alert grid: one row
// per document (columns ColKind to ColPayId), then empty rows up to kMinimumRows.
// The documents are listed at once (their number is known from the start); their rows
// are read in blocks as they are needed (the first screen when the list is opened,
// the rest as the grid, at(), readAhead() or an export asks), and a row's texts are
// put together when it is asked for, so a long list costs little until it is shown,
// printed or exported.
class DueAlertList : public ReportSource {
public:
    DueAlertList();
    ~DueAlertList() override;
    DueAlertList(DueAlertList &&) noexcept;
    DueAlertList &operator=(DueAlertList &&) noexcept;

    // The number of due documents (the data rows of the grid).
    int count() const { return int(m_rowids.size()); }
    bool isEmpty() const { return m_rowids.empty(); }
    // The document of data row index (0-based, below count()), read first if it is
    // not yet. Throws SqlError.
    DueAlert at(int index) const;

    // Reads the next block of rows not read yet; true while rows are left to read.
    // Throws SqlError (also when the documents changed after the list was made).
    bool readAhead() const;
    bool isComplete() const { return !m_reading && m_failure.isEmpty(); }
    // A read failed: no row is read any more (every read fails with the same words).
    bool hasFailed() const { return !m_failure.isEmpty(); }

    // The width of the widest sentence, in the unit of `advance` (a text's width, the
    // grid font's horizontal advance): partner names, dates and document numbers by
    // their characters (each distinct character measured once; a document number that
    // holds a character beyond ASCII measured whole), an amount by its digits; none of
    // the sentences is made; 0 for no documents. Reads every row first: throws SqlError.
    double widestSentence(const std::function<double(const QString &)> &advance) const;

    const ReportLayout &layout() const override { return m_layout; }
    int rowCount() const override { return qMax(count(), kMinimumRows); }
    Merging merging() const override { return Merging::None; }
    // A row that cannot be read comes blank; takeReadError() tells why.
    const ReportRow &row(int index) const override;
    QString takeReadError() const override { return std::exchange(m_readError, QString()); }
    void readRows(int first, int last, const RowVisitor &visit) const override;

private:
    friend DueAlertList openDueAlerts(Database &db, const AlertFilter &filter, const QDate &today);
    // A document in a few integers: its repeated texts as indexes into the tables of
    // distinct texts, its number as UTF-8 bytes in one buffer, its amount as cents.
    struct Entry {
        qint64 cents = 0;
        int name = 0, payDate = 0, returnDate = 0, remark = 0; // indexes into the shared texts
        int payIdAt = 0, payIdLength = 0;                      // the number's bytes in m_payIds
        bool receivable = true;
    };
    struct Reading; // the query, the shared texts and the blocks read, while blocks are left
    // Reads the blocks that hold data rows first..last. Throws SqlError.
    void readUpTo(int first, int last) const;
    void readBlock(size_t block) const;
    QString payIdOf(const Entry &e) const;

    std::vector<qint64> m_rowids; // the due documents, in the table's order
    // The rows, one per rowid, and their texts: filled a block at a time as rows are
    // asked for, so changed by const reads.
    mutable std::unique_ptr<Reading> m_reading;
    mutable std::vector<Entry> m_entries;
    mutable std::string m_payIds;
    mutable QVector<QString> m_names, m_dates, m_remarks; // dates as the sentences show them
    mutable QString m_failure;   // why reading stopped; every later read fails with it
    mutable QString m_readError; // a failure of row() not yet told
    ReportLayout m_layout;
    mutable ReportRow m_row;
    mutable int m_rowIndex = -1; // the row in m_row
};

// The documents that are not fully settled (FFinished "0") and whose payment term is
// today or earlier, narrowed by the filter, in the table's own order. The amount is
// the document's full amount (FYsSum of "出货", FYfSum of any other type), not what
// is left after partial settlements. The list is made with the rows of its first
// screen read; the others are read as they are asked for. Throws SqlError.
DueAlertList openDueAlerts(Database &db, const AlertFilter &filter, const QDate &today);
// The same with every row read. Throws SqlError.
DueAlertList queryDueAlerts(Database &db, const AlertFilter &filter, const QDate &today);

} // namespace alerts
