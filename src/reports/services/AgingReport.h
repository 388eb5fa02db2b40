#pragma once
#include "core/Report.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <memory>

class Database;

// The aging analysis of the partners' open documents on a cut-off date, apart from
// the window: the query, the age buckets and the report rows with their styles.
// The window shows, prints and exports the rows as they come (agingReportRows).
namespace aging {

// Columns of the report, counted from 1 as the grid counts them.
enum Column {
    ColCorpCode = 1, // 单位编号
    ColCorpName,     // 往来单位
    ColType,         // 类型
    ColPayId,        // 单据编号
    ColPayDate,      // 日期
    ColAmount,       // 合计
    ColAge0To30,     // 0至30天
    ColAge31To60,    // 31至60天
    ColAge61To90,    // 61至90天
    ColAgeOver90,    // 90天以上
    ColumnCount = ColAgeOver90
};

// Colours of the report (0xRRGGBB).
inline constexpr quint32 kPartnerColour = 0x00437A;    // partner code and name
inline constexpr quint32 kAmountBackground = 0xFFFFC0; // column 合计
inline constexpr quint32 kAgeBackground = 0xE0E0E0;    // the four age columns
inline constexpr quint32 kBlockLineColour = 0xFF0000;  // line under a partner's last document
inline constexpr quint32 kOver90Colour = 0xFF0000;
inline constexpr quint32 k61To90Colour = 0x0000FF;
inline constexpr quint32 k31To60Colour = 0x008000;
// A partner's subtotal of column 合计 above this amount is bold (5000.00 itself is not).
inline constexpr Money kBoldAbove = Money::fromCents(500000);

// One open document as the report lists it.
struct OpenDocument {
    QString corpCode;    // FCorpId
    QString corpName;    // FCorpName (NULL reads as empty text)
    QString type;        // FType: "出货" or "进货"
    QString payId;       // FPayId
    QString payDateText; // FPayDate as stored
    QDate payDate;       // FPayDate; invalid when the stored text is not a date
    Money amount;        // the full amount: FYsSum of "出货", FYfSum of any other type
};

} // namespace aging
Q_DECLARE_TYPEINFO(aging::OpenDocument, Q_RELOCATABLE_TYPE);
namespace aging {

// Which of the four age columns a document of the given age in days falls into:
// 0 for 0 to 30 days, 1 for 31 to 60, 2 for 61 to 90, 3 above 90; -1 for a negative
// age (a document dated after the cut-off date), which goes into none.
int ageBucket(qint64 ageDays);

// The partner box of the window: an empty text means all partners; any other text
// (even blanks only) means the partners of that name, trimmed. The name is compared
// as the database compares names (letters case-insensitively), never by code, so
// partners that share a name are reported together.
inline bool isAllPartners(const QString &partnerText) { return partnerText.isEmpty(); }

// The documents that are not fully settled (FFinished "0"), of all partners or of the
// partners named by partnerText, ordered by partner name in Chinese order (pinyin,
// letter case ignored; names that differ only in case each keep their documents
// together), then by document number. Throws SqlError.
QVector<OpenDocument> queryOpenDocuments(Database &db, const QString &partnerText);

// The two heading rows and the ten columns of the report.
ReportLayout agingLayout();

// The label of a partner's subtotal row, "共16条单据".
QString subtotalLabel(int documents);

// The documents of one partner filter with everything of the report that does not
// depend on the cut-off date (partner blocks, merged partner cells): read once per
// partner filter, they give the report of any cut-off date in memory.
class AgingDocuments;
// The open documents of the partner box, as queryOpenDocuments reads and orders them.
// Throws SqlError.
std::shared_ptr<const AgingDocuments> queryAgingDocuments(Database &db, const QString &partnerText);
// The number of documents of the largest partner block.
int largestBlock(const AgingDocuments &documents);
bool isAllPartners(const AgingDocuments &documents);

// The report of the documents on the cut-off date: the age columns and the sums of
// the blocks are made here, the rest is shared with every other cut-off date. Each row
// is put together when it is read (the window shows, exports and prints these: 150,000
// documents need not be held as formatted rows). Its merged cells are found by position
// (ReportSource::Merging::Indexed).
//
// All partners: one block per partner name (compared exactly) closed by a subtotal row
// "帐龄合计：" with a red line above its sums, and a last row "总计：". One partner: every
// document in one block closed by "合计：", no line and no grand total. No documents: no
// rows. The sums are exact whatever the order of the documents; one that lies beyond
// the range of an amount refuses the report (MoneyOverflow).
std::shared_ptr<const ReportSource> agingRows(std::shared_ptr<const AgingDocuments> documents, const QDate &cutOff);

// Query and build in one: the report of the window's partner box on the cut-off date,
// its rows put together (agingReport) or made when read (agingReportRows). Throws SqlError.
ReportTable agingReport(Database &db, const QString &partnerText, const QDate &cutOff);
std::shared_ptr<const ReportSource> agingReportRows(Database &db, const QString &partnerText, const QDate &cutOff);

} // namespace aging
