#pragma once
// Random actions on the books of an open account set, each one call of the books
// module: new documents (goods lines or an amount, receivable or payable, now and then
// a return or zero), rewrites and deletes of documents (refused for settled ones),
// opening balances set, changed and removed, settlements in full and in part, and
// renames of partners and employees. Used by the random books test and by the child
// process that the kill test kills.
#include "core/Books.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

class Database;

class BooksChaos {
public:
    BooksChaos(Database &db, quint32 seed);

    // Employees and partners to work on (in one transaction), on a new account set.
    void setUp();
    // One random action; returns what it did. Throws SqlError on a failure that the
    // books should not have had.
    QString step();

    // How often each kind of action took effect, and how often the books refused one.
    int created = 0, rewritten = 0, deleted = 0, refused = 0, openings = 0, settlements = 0, renames = 0;

private:
    QString randomCorp();
    QString nameOf(const QString &corp); // the partner's name as it stands
    books::Document randomDocument(DocKind kind, const QString &number, const QString &corp, bool withLines);
    Money randomAmount();
    Money randomPart(Money limit);
    QStringList column(const QString &sql, const QVariantList &binds = {});
    QString createDocument();
    QString rewriteDocument();
    QString deleteDocument();
    QString setOpening();
    QString settle();
    QString rename();

    Database &m_db;
    QRandomGenerator m_rng;
};
