#pragma once
#include <QCollator>
#include <QString>
#include <QVector>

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
