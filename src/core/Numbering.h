#pragma once
#include <QString>

class Database;

// Next business number for a prefix: "YS" receivable and "YF" payable documents
// (Qrx_YsyfPay.FPayId), "JZ" settlements (Qrx_YsyfJz.FJzId). The text maximum of
// the stored numbers with that prefix, its tail read as a number, plus one,
// written with at least eight digits. Nothing is reserved. Throws SqlError.
QString nextNumber(Database &db, const QString &prefix);
