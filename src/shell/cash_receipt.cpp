/*
 * Corrects cash-receipt marks in two steps. UpdateCashresgu copies kind '2' and the receipt number
 * from payment additions into the matching cash rows. paymentadd resets each addition's kind from
 * its receipt number. Each reads all its rows through one query before updating through another,
 * matching rows on the eight key columns.
 */
#include "shell/cash_receipt.h"

#include "form/form1.h"
#include "form/task_frame.h"

#include <QList>
#include <QVariantList>

namespace shell {

using form::Statement;

namespace {

// readPaymentAdd stores these in this order and bindKey binds them by the same index, so the two
// stay aligned.
const char* const kKey[] = {"rcv_date", "ptno", "seq", "medroom_no", "kwa", "ch_date", "pay_date", "pay_seq"};

const QString& keyMatch() {
    static const QString where = [] {
        QString w = " where ";
        bool first = true;
        for (const char* k : kKey) {
            if (!first) w += " and ";
            w += QString(k) + " = :" + k;
            first = false;
        }
        return w;
    }();
    return where;
}

struct Row {
    QVariantList key;
    QString resno, cashno;
};

// Reads the payment additions fully before any update, so the updates cannot disturb the read.
QList<Row> readPaymentAdd(db::Query& q, const QString& where) {
    QList<Row> rows;
    Statement s(q, "select * from paymentadd" + where);
    for (db::Query& r = s.open(); !r.eof(); r.next()) {
        Row row;
        for (const char* k : kKey) row.key << r.field(k);
        row.resno = r.str("cash_resno");
        // cashno is read only with an empty where, which is paymentadd's call.
        if (where.isEmpty()) row.cashno = r.str("cashno");
        rows << row;
    }
    return rows;
}

// Length as the site's double-byte texts count it: one for ASCII, two for anything else.
int byteLength(const QString& s) {
    int n = 0;
    // For example, "12345" counts 5, while a two-character Hangul text counts 4.
    for (QChar c : s) n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

void bindKey(Statement& s, const Row& row) {
    int i = 0;
    for (const char* k : kKey) s.bind(QString(":") + k, row.key[i++]);
}

}  // namespace

void UpdateCashresgu(form::TForm1& f) {
    for (const Row& row : readPaymentAdd(f.qry_tmp, " where cash_resgu = '2'")) {
        Statement s(f.DqSelf, "update cash set cash_resgu = '2', resno = :resno" + keyMatch());
        s.bind(":resno", row.resno);
        bindKey(s, row);
        s.exec();
    }
}

void paymentadd(form::TForm1& f) {
    for (const Row& row : readPaymentAdd(f.qry_tmp, QString())) {
        if (row.cashno.isEmpty()) continue;
        Statement s(f.Query1, "update paymentadd set cash_resgu = :resgu" + keyMatch());
        // A receipt number of exactly 10 bytes gives "3"; any other length gives "0".
        s.bind(":resgu", byteLength(row.resno) == 10 ? "3" : "0");
        bindKey(s, row);
        s.exec();
    }
}

}  // namespace shell
