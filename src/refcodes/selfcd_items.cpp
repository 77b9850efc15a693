#include "refcodes/selfcd_items.h"

#include "form/form1.h"
#include "form/task_frame.h"

#include <QStringList>

namespace refcodes {

namespace {

// One update: the claim-code prefixes and the four item columns; nullptr leaves a column.
struct ItemChange {
    const char* prefixes;   // blank-separated
    const char* hang;
    const char* mok;
    const char* hangsan;
    const char* moksan;
};

const ItemChange kItemChanges[] = {
    {"AA1", "01", "01", "01", "01"},
    {"AA2", "01", "02", "01", "02"},
    {"AA9", "01", "02", "01", "02"},
    {"AL5 AL6 AL7 AL8", "01", "03", "01", "03"},
    {"KK", "04", "04", "04", "04"},
    {"KK010", "04", "01", "04", "01"},
    {"KK020", "04", "02", "04", "02"},
    {"KK05", "04", "03", "04", "03"},
    {"J", "03", "01", "03", "01"},
    {"T0", nullptr, nullptr, "54", "01"},
    {"T1", nullptr, nullptr, "54", "01"},
    {"Z", nullptr, nullptr, "54", "01"},
    {"Y", nullptr, nullptr, "54", "01"},
};

QString itemUpdate(const ItemChange& c) {
    QStringList sets;
    const std::pair<const char*, const char*> cols[] = {
        {"bsc_hang", c.hang}, {"bsc_mok", c.mok}, {"bsc_hangsan", c.hangsan}, {"bsc_moksan", c.moksan}};
    for (const auto& [col, value] : cols)
        if (value) sets << QStringLiteral("%1 = '%2'").arg(QLatin1String(col), QLatin1String(value));
    QStringList likes;
    for (const QString& p : QString::fromLatin1(c.prefixes).split(' '))
        likes << QStringLiteral("bsc_edi LIKE '") + p + QStringLiteral("%'");
    return QStringLiteral("UPDATE selfcd SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral("\n WHERE (") +
           likes.join(QStringLiteral(" OR ")) + QStringLiteral(")\n   AND bsc_gubun3 = '0'");
}

// The fee lines of one month of a 2009 order table, with the column prefix of that table.
QString nameUpdate(const QString& table, const QString& p, const QString& feeTable, const QString& month) {
    return QStringLiteral(
               "UPDATE %1\n"
               "   SET %2_name = (SELECT bys_name FROM %3\n"
               "                   WHERE bys_code = %2_edi_code\n"
               "                     AND bys_date = (SELECT MAX(bys_date) FROM %3 WHERE bys_code = %2_edi_code))\n"
               " WHERE %2_ch_date LIKE '%4%'\n"
               "   AND %2_chkind IN ('0','2','8','9')\n"
               "   AND %2_gubun2 = '1'\n"
               "   AND (%2_gubun3 = '0' OR %2_gubun33 = '0' OR %2_gubun35 = '0' OR %2_gubun36 = '0')\n"
               "   AND EXISTS (SELECT 1 FROM %3 WHERE bys_code = %2_edi_code)")
        .arg(table, p, feeTable, month);
}

}  // namespace

void Update_Hangchg(form::TForm1& f) {
    for (const ItemChange& c : kItemChanges) form::exec(f.qry_Field, itemUpdate(c));
}

void Update_SugaName(form::TForm1& f) {
    const QString fee = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    for (const auto& [table, prefix] : {std::pair{"ocswch2009", "owc"}, std::pair{"cich2009", "ici"}})
        for (const char* month : {"200911", "200912"})
            form::exec(f.Query1, nameUpdate(QLatin1String(table), QLatin1String(prefix), fee, QLatin1String(month)));
}

}  // namespace refcodes
