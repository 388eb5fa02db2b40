#include "core/NameOrder.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

QCollator chineseNameCollator()
{
    QCollator c(QLocale(QLocale::Chinese, QLocale::China));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

bool chineseNameLess(const QCollator &collator, const QString &a, const QString &b)
{
    const int c = collator.compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

QVector<int> chineseNameRanks(const QVector<QString> &names)
{
    QVector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    const QCollator collator = chineseNameCollator();
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return chineseNameLess(collator, names[a], names[b]); });
    QVector<int> rank(names.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        rank[order[i]] = int(i);
    return rank;
}

int compareNoCase(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode(), cb = pb[i].unicode();
        if (ca == cb)
            continue;
        if (ca >= u'A' && ca <= u'Z')
            ca += u'a' - u'A';
        if (cb >= u'A' && cb <= u'Z')
            cb += u'a' - u'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
