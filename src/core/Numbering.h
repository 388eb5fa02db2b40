#pragma once
#include <QString>

class Database;

// Next business number for a prefix: "YS" receivable and "YF" payable documents
// (Qrx_YsyfPay.FPayId), "JZ" settlements (Qrx_YsyfJz.FJzId).
//
// The text maximum (letter case aside) of every number with that prefix that the
// books still store or still name, its tail read as a number, plus one, written with
// at least eight digits. Besides the stored documents and settlements, that is the
// document numbers that goods lines (Qrx_YsyfPayItem.FPayId) and settlement lines
// (Qrx_YsyfJzItem.FJzPayId) name, and the settlement numbers that settlement lines
// and the documents' lists of settlements (Qrx_YsyfPay.FJzId) name. A clean-up
// deletes settled documents and old settlements while other rows keep naming them;
// a new number must never be one of those, or the new row would be taken for the
// deleted one. Nothing is reserved. Throws SqlError.
QString nextNumber(Database &db, const QString &prefix);
