#include "refcodes/selfcd_items.h"

#include "form/common_routines.h"
#include "form/err_log.h"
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

// The fee lines of one month of a 2009 order table, with the column prefix of that table; the
// lines of the codes in `apart` are left to an update of their own.
QString nameUpdate(const QString& table, const QString& p, const QString& feeTable, const QString& month,
                   const QString& apart) {
    return QStringLiteral(
               "UPDATE %1\n"
               "   SET %2_name = (SELECT bys_name FROM %3\n"
               "                   WHERE bys_code = %2_edi_code\n"
               "                     AND bys_date = (SELECT MAX(bys_date) FROM %3 WHERE bys_code = %2_edi_code))\n"
               " WHERE %2_ch_date LIKE '%4%'\n"
               "   AND %2_chkind IN ('0','2','8','9')\n"
               "   AND %2_gubun2 = '1'\n"
               "   AND (%2_gubun3 = '0' OR %2_gubun33 = '0' OR %2_gubun35 = '0' OR %2_gubun36 = '0')\n"
               "   AND EXISTS (SELECT 1 FROM %3 WHERE bys_code = %2_edi_code)%5")
        .arg(table, p, feeTable, month, apart);
}

struct LongName {
    QString code, name;
};

// The fee codes whose newest name is wider than `width` (1 per ASCII character, 2 per other).
QList<LongName> longNames(form::TForm1& f, const QString& feeTable, int width) {
    QList<LongName> out;
    if (width <= 0) return out;
    form::Statement s(f.Query1, QStringLiteral("SELECT bys_code, bys_name FROM %1 a\n"
                                               " WHERE bys_date = (SELECT MAX(bys_date) FROM %1 WHERE bys_code = a.bys_code)")
                                    .arg(feeTable));
    for (db::Query& q = s.open(); !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("bys_name"));
        if (form::TextWidth(name) > width) out << LongName{q.str(QStringLiteral("bys_code")), name};
    }
    return out;
}

}  // namespace

void Update_Hangchg(form::TForm1& f) {
    for (const ItemChange& c : kItemChanges) form::exec(f.qry_Field, itemUpdate(c));
}

void Update_SugaName(form::TForm1& f) {
    const QString fee = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    for (const auto& [table, prefix] : {std::pair{"ocswch2009", "owc"}, std::pair{"cich2009", "ici"}}) {
        const QString t = QLatin1String(table), p = QLatin1String(prefix);
        // A name wider than the line's name column goes in cut at the column's width, on a
        // character boundary, and the task log names it: the site's longer names never stop the run.
        const QString column = p + QStringLiteral("_name");
        const int width = form::ColumnWidth(f, t, column);
        const QList<LongName> cut = longNames(f, fee, width);
        QStringList apart;
        for (int i = 0; i < cut.size(); ++i) apart << QStringLiteral(":long%1").arg(i);
        const QString notLong =
            apart.isEmpty() ? QString() : QStringLiteral("\n   AND %1_edi_code NOT IN (%2)").arg(p, apart.join(QStringLiteral(", ")));
        for (const char* month : {"200911", "200912"}) {
            form::Statement s(f.Query1, nameUpdate(t, p, fee, QLatin1String(month), notLong));
            for (int i = 0; i < cut.size(); ++i) s.bind(QStringLiteral("long%1").arg(i), cut[i].code);
            s.exec();
            for (const LongName& n : cut) {
                form::Statement one(f.Query1, QStringLiteral("UPDATE %1 SET %2_name = :name\n"
                                                             " WHERE %2_ch_date LIKE '%3%'\n"
                                                             "   AND %2_chkind IN ('0','2','8','9')\n"
                                                             "   AND %2_gubun2 = '1'\n"
                                                             "   AND (%2_gubun3 = '0' OR %2_gubun33 = '0' OR %2_gubun35 = '0' "
                                                             "OR %2_gubun36 = '0')\n"
                                                             "   AND %2_edi_code = :code")
                                                  .arg(t, p, QLatin1String(month)));
                one.bind(QStringLiteral("name"), form::Copy_Hangul(n.name, 1, width));
                one.bind(QStringLiteral("code"), n.code);
                one.exec();
                if (one.query().rowsAffected() > 0)
                    form::appendErrLog(QStringLiteral("- %1.%2 %3 %4: 수가 명칭이 %5바이트보다 길어 잘라 넣었습니다 ('%6').")
                                           .arg(t, column, n.code, QLatin1String(month))
                                           .arg(width)
                                           .arg(n.name));
            }
        }
    }
}

}  // namespace refcodes
