#pragma once
#include <QByteArray>
#include <QString>

// Damages one page of an SQLite database file on disk, as a failing disk or a
// torn copy would: the b-tree page that holds marker (a text stored in a table)
// gets an invalid page type, so that SQLite reports the file as malformed when a
// read reaches that page. The file's change counter is bumped as well, so an
// open connection drops the pages it has cached. Returns the damaged page's
// number (from 1), or 0 when marker was not found. Use a marker from a column
// without an index, so that the page is one of the table's own.
int damagePageHolding(const QString &path, const QByteArray &marker);

// Flips one bit in a leaf page of the index indexName, as a worn USB stick would:
// the lowest bit of the last byte of key where it stands in that page ('9' becomes
// '8'), so that the index names another key for its row while every page stays
// well-formed (SQLite's quick_check finds nothing). The leaf pages are found through
// SQLite's dbstat table. Bumps the change counter as damagePageHolding does. Returns
// the page's number, or 0 when key is in no leaf page of the index.
int flipBitInIndex(const QString &path, const QString &indexName, const QByteArray &key);

// Flips bits in a record of the table or index name, as a worn USB stick would: the
// bytes pattern is looked for in the leaf pages of that b-tree (SQLite's dbstat table
// names them), and the byte at offset from where it starts is XORed with mask. A
// record's values lie one after the other, so a pattern of neighbouring values (a
// document's number, date and type) finds one record. Every page stays well-formed.
// Bumps the change counter as damagePageHolding does. Returns the page's number, or 0
// when the pattern is in no leaf page of that b-tree.
int flipBitsInRecord(const QString &path, const QString &name, const QByteArray &pattern, int offset, quint8 mask);
