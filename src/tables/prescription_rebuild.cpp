/*
 * Repairs prescriptions issued between 24 and 31 March 2011 that have a head row in chmt2011 but
 * no line in chdt2011. Update_MtDtDur walks those heads twice. In the first pass, rebuildLines
 * recreates lines from the patient's open orders in ocswch2011. The same query then runs again,
 * and every head still without lines is deleted. rebuildLines does its lookups on adoQry2 and its
 * inserts on adoIns, both separate from adoQry, which holds the heads being walked.
 */
#include "tables/prescription_rebuild.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// Heads of 24-31 March 2011 without a single line.
const QString kHeadsWithoutLines = QStringLiteral(
    "select m.omt_pub_date, m.omt_pub_seq, m.omt_ptno, m.omt_mngrno, m.omt_hosnum, m.omt_duplicate "
    "from chmt2011 m left outer join chdt2011 d "
    "on m.omt_pub_date = d.odt_pub_date and m.omt_pub_seq = d.odt_pub_seq "
    "where m.omt_pub_date between '20110324' and '20110331' and d.odt_pub_date is null");

// Drug class for a line: owc_hang '04' gives '2', and '03' with owc_mok '02' gives '3'. Anything
// else, such as '03' with '01', gives '1'.
QString drugKind(const QString& hang, const QString& mok) {
    if (hang == QLatin1String("04")) return QStringLiteral("2");
    if (hang == QLatin1String("03") && mok == QLatin1String("02")) return QStringLiteral("3");
    return QStringLiteral("1");
}

// Picks the class column by the first character of owc_jogubun: '9' reads owc_gubun39, '6' reads
// owc_gubun36, '5' reads owc_gubun35 and '3' reads owc_gubun33. An empty value or any other value,
// such as '1', reads owc_gubun3.
QString insuranceClass(const db::Query& o) {
    const QString jogubun = o.str("owc_jogubun");
    const QChar first = jogubun.isEmpty() ? QChar() : jogubun.at(0);
    if (first == '9') return o.str("owc_gubun39");
    if (first == '6') return o.str("owc_gubun36");
    if (first == '5') return o.str("owc_gubun35");
    if (first == '3') return o.str("owc_gubun33");
    return o.str("owc_gubun3");
}

// The character after the first "T" of the confirmation text; none when the head is
// already marked as a duplicate.
QString duplicateMark(const QString& headDuplicate, const QString& speconfirm) {
    if (!headDuplicate.isEmpty()) return {};
    // With speconfirm 'AT5' the mark is '5'. With 'AT', mid returns an empty string, and with no
    // 'T' at all the mark is empty as well.
    const int at = speconfirm.indexOf('T');
    return at < 0 ? QString() : speconfirm.mid(at + 1, 1);
}

void rebuildLines(form::TForm1& f, const db::Query& head) {
    const QString pubDate = head.str("omt_pub_date");
    const QString ptno = head.str("omt_ptno");

    // Lines go under the highest publication sequence of that patient's day, not necessarily this
    // head's own. For heads 3 and 5 on one day, the lines land under 5; head 5 then finds them and
    // is skipped, and head 3 is left for the delete pass.
    QString pubSeq, regno;
    {
        form::Statement s(f.adoQry2, QStringLiteral("select max(omt_pub_seq) as pub_seq, omt_regno from chmt2011 "
                                              "where omt_pub_date = :pub_date and omt_ptno = :ptno "
                                              "group by omt_regno"));
        s.bind("pub_date", pubDate).bind("ptno", ptno);
        db::Query& g = s.open();
        // If there is no head for the day, or the maximum is null, there is nothing to rebuild.
        if (g.eof() || g.field("pub_seq").isNull()) return;
        pubSeq = g.str("pub_seq");
        regno = g.str("omt_regno");
    }
    {
        form::Statement s(f.adoQry2, QStringLiteral("select odt_pub_seq from chdt2011 "
                                              "where odt_pub_date = :pub_date and odt_ptno = :ptno"));
        s.bind("pub_date", pubDate).bind("ptno", ptno);
        // Any line already stored for this patient and date, under any sequence, stops the
        // rebuild, so a second head of the same day never gets a duplicate set.
        if (!s.open().eof()) return;
    }

    // Only orders that are not cancelled and not excepted, with class '3' and item '03' or '04',
    // become lines, taken in order-sequence order.
    form::Statement orders(f.adoQry2, QStringLiteral("select * from ocswch2011 where owc_regno = :regno "
                                               "and owc_hang in ('03', '04') and owc_gubun2 = '3' "
                                               "and (owc_excp = '' or owc_excp is null) "
                                               "and owc_cancel_date is null order by owc_ch_seq"));
    orders.bind("regno", regno);
    db::Query& o = orders.open();
    // Line numbers restart at 1 for each rebuilt head and follow the row order of the order query.
    int seq = 0;
    for (; !o.eof(); o.next()) {
        ++seq;
        form::Statement ins(f.adoIns,
                      {"insert into chdt2011 (odt_pub_date, odt_pub_seq, odt_ch_seq, odt_mngrno, odt_hosnum, "
                       "odt_yakgu, odt_gubun3, odt_edi_code, odt_edi_name, odt_qty, odt_div, odt_dose, odt_chto, "
                       "odt_excp, odt_office, odt_change, odt_ptno, odt_ch_code, odt_via, odt_kind, odt_jogubun, "
                       "odt_regno, odt_double, odt_confirm, odt_gubun6, odt_duplicate)",
                       "values (:pub_date, :pub_seq, :ch_seq, :mngrno, :hosnum, :yakgu, :gubun3, :edi_code, "
                       ":edi_name, :qty, :div, :dose, :chto, :excp, :office, :change, :ptno, :ch_code, :via, "
                       ":kind, :jogubun, :regno, :double, '', :gubun6, :duplicate)"});
        ins.bind("pub_date", pubDate).bind("pub_seq", pubSeq).bind("ch_seq", QString::number(seq));
        ins.bind("mngrno", head.str("omt_mngrno")).bind("hosnum", head.str("omt_hosnum"));
        ins.bind("yakgu", drugKind(o.str("owc_hang"), o.str("owc_mok")));
        ins.bind("gubun3", insuranceClass(o));
        ins.bind("edi_code", o.str("owc_edi_code"));
        // The name is cut with Copy_Hangul from 1 to 50, the width of odt_edi_name.
        ins.bind("edi_name", form::Copy_Hangul(o.str("owc_name"), 1, 50));
        ins.bind("qty", o.str("owc_qty")).bind("div", o.str("owc_div")).bind("dose", o.str("owc_dose"));
        ins.bind("chto", o.str("owc_day")).bind("excp", o.str("owc_excp"));
        ins.bind("office", o.str("owc_office")).bind("change", o.str("owc_change"));
        ins.bind("ptno", o.str("owc_ptno")).bind("ch_code", o.str("owc_code"));
        ins.bind("via", o.str("owc_via_code")).bind("kind", o.str("owc_kind"));
        ins.bind("jogubun", o.str("owc_jogubun")).bind("regno", o.str("owc_regno"));
        ins.bind("double", o.str("owc_double")).bind("gubun6", o.str("owc_gubun6"));
        ins.bind("duplicate", duplicateMark(head.str("omt_duplicate"), o.str("owc_speconfirm")));
        ins.exec();
    }
}

}  // namespace

void Update_MtDtDur(form::TForm1& f) {
    {
        // First pass, kept in its own block so this statement closes before the same query is
        // opened again.
        form::Statement heads(f.adoQry, kHeadsWithoutLines);
        for (db::Query& h = heads.open(); !h.eof(); h.next()) rebuildLines(f, h);
    }
    // Second pass: heads that received lines now fail the join's null test, so only heads still
    // without lines are deleted.
    form::Statement heads(f.adoQry, kHeadsWithoutLines);
    for (db::Query& h = heads.open(); !h.eof(); h.next()) {
        form::Statement del(f.adoQry2, QStringLiteral("delete from chmt2011 where omt_pub_date = :pub_date "
                                                "and omt_pub_seq = :pub_seq"));
        del.bind("pub_date", h.field("omt_pub_date")).bind("pub_seq", h.field("omt_pub_seq"));
        del.exec();
    }
}

}  // namespace tables
