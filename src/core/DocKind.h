#pragma once
#include <QString>

// The two kinds of documents: receivables ("出货", numbers "YS") and payables
// ("进货", numbers "YF"). Everything that differs between them is looked up here.
enum class DocKind { Receivable, Payable };

// FType of the two kinds.
inline const QString kReceivableType = QStringLiteral("出货");
inline const QString kPayableType = QStringLiteral("进货");

struct DocKindInfo {
    QString type;        // FType: "出货" / "进货", also the word of the credit message
    QString prefix;      // number prefix: "YS" / "YF"
    QString amountCol;   // amount column of Qrx_YsyfPay and Qrx_YsyfPayItem: FYsSum / FYfSum
    QString corpTotal;   // running total of the partner: FCorpYssum / FCorpYfsum
    QString shortWord;   // "应收" / "应付" as used in button captions
    int entryRight;      // the operator's right to enter and change this kind: 1 "应收款录入" / 2 "应付款录入"
};

inline const DocKindInfo &kindInfo(DocKind kind)
{
    static const DocKindInfo receivable{kReceivableType, QStringLiteral("YS"), QStringLiteral("FYsSum"),
                                        QStringLiteral("FCorpYssum"), QStringLiteral("应收"), 1};
    static const DocKindInfo payable{kPayableType, QStringLiteral("YF"), QStringLiteral("FYfSum"),
                                     QStringLiteral("FCorpYfsum"), QStringLiteral("应付"), 2};
    return kind == DocKind::Receivable ? receivable : payable;
}

// The kind of a stored document by its FType; nothing for any other text.
inline bool kindOfType(const QString &type, DocKind *out)
{
    const QString t = type.trimmed();
    if (t == kReceivableType) {
        *out = DocKind::Receivable;
        return true;
    }
    if (t == kPayableType) {
        *out = DocKind::Payable;
        return true;
    }
    return false;
}
