#pragma once
#include <QCollator>
#include <QString>
#include <QVector>
#include <algorithm>
#include <numeric>
#include <vector>

// Names in the order a Chinese user expects: pinyin order of the zh_CN locale, letter
// case ignored. Names that the collator holds equal but that differ (in letter case,
// for example) are ordered by their characters, so each keeps a place of its own.

// The collator of that order.
QCollator chineseNameCollator();

// True when a comes before b.
bool chineseNameLess(const QCollator &collator, const QString &a, const QString &b);

// The rank of each of the given distinct names in that order (0 = first):
// result[i] is the rank of names[i].
QVector<int> chineseNameRanks(const QVector<QString> &names);

// Compares two texts as SQLite's NOCASE collation does: ASCII letters without regard
// to case, everything else by its code. Negative, zero or positive.
int compareNoCase(const QString &a, const QString &b);

// Sorts items by the name nameOf gives each, in that order; items of equal names keep
// their order among themselves (so a list read in the table's order stays stable).
template <class T, class NameOf>
void sortByChineseName(QVector<T> &items, NameOf nameOf)
{
    const QCollator collator = chineseNameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const T &t : items)
        keys.push_back(collator.sortKey(nameOf(t)));
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : nameOf(items[a]) < nameOf(items[b]);
    });
    QVector<T> sorted;
    sorted.reserve(items.size());
    for (int i : order)
        sorted.append(std::move(items[i]));
    items = std::move(sorted);
}
