#include "refcodes/data_corrections.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/decimal.h"

namespace refcodes {

QString Bohun60Amount(qint64 boninkum) {
    const platform::Decimal share = platform::Decimal::fromInteger(boninkum) * *platform::Decimal::fromText("0.6");
    return form::Trunc_To10(QString::number(form::Round_Int(share)));
}

// The date bound is compared as text: every visit from 2008-05-01 on.
void Update_Akyulgu(form::TForm1& f) {
    static const char* const kKinds[][2] = {{"0", "31"}, {"9", "32"}, {"9", "36"}};
    for (const auto& k : kKinds) {
        form::Statement s(f.qry_Field, {QStringLiteral("UPDATE boho_sujin SET rbh_akyulgu = '%1'").arg(QLatin1String(k[0])),
                                          " WHERE rbh_reg_date > '20080500'",
                                          QStringLiteral("   AND rbh_jogubun = '%1'").arg(QLatin1String(k[1]))});
        s.exec();
    }
}

namespace {

// The qualification code of a patient's row of one sequence; empty when there is none.
QString hcodeOf(form::TForm1& f, const QVariant& ptno, const QVariant& kind, const QVariant& seq) {
    form::Statement s(f.qry_tmp, {"SELECT rqu_hcode FROM qualify", " WHERE rqu_ptno = :ptno",
                                    "   AND rqu_jogubun = :jogubun", "   AND rqu_quaseq = :quaseq"});
    s.bind("ptno", ptno).bind("jogubun", kind).bind("quaseq", seq);
    db::Query& q = s.open();
    return q.eof() ? QString() : q.str("rqu_hcode");
}

// The newest sequence among the patient's rows of that code; a code read as empty (also from a
// NULL or a missing row) matches only rows whose code is the empty text, not NULL. Empty when
// there is none.
QString newestSeqOf(form::TForm1& f, const QVariant& ptno, const QVariant& kind, const QString& hcode) {
    form::Statement s(f.qry_tmp, {"SELECT MAX(rqu_quaseq) AS cnt FROM qualify", " WHERE rqu_ptno = :ptno",
                                    "   AND rqu_jogubun = :jogubun", "   AND rqu_hcode = :hcode"});
    s.bind("ptno", ptno).bind("jogubun", kind).bind("hcode", hcode.isEmpty() ? QStringLiteral("") : hcode);
    db::Query& q = s.open();
    return q.eof() || q.field("cnt").isNull() ? QString() : q.str("cnt");
}

}  // namespace

// Every visit of a kind-31 patient with several sequences moves to the newest qualification row
// of its own row's code; a second run finds nothing to move.
void Update_QualifySeq(form::TForm1& f) {
    form::Statement patients(f.qry_Field, {"SELECT COUNT(DISTINCT(onw_qua_seq)) AS cnt,onw_ptno, onw_jogubun FROM naewon",
                                             " WHERE onw_jogubun='31' ", " GROUP BY onw_ptno, onw_jogubun ",
                                             " HAVING cnt > 1"});
    for (db::Query& p = patients.open(); !p.eof(); p.next()) {
        const QVariant ptno = p.field("onw_ptno"), kind = p.field("onw_jogubun");
        form::Statement visits(f.Query1, {"SELECT * FROM naewon", " WHERE onw_ptno = :ptno",
                                            "   AND onw_jogubun = :jogubun"});
        visits.bind("ptno", ptno).bind("jogubun", kind);
        for (db::Query& v = visits.open(); !v.eof(); v.next()) {
            const QVariant seq = v.field("onw_qua_seq");
            const QString newest = newestSeqOf(f, ptno, kind, hcodeOf(f, ptno, kind, seq));
            if (newest.isEmpty() || newest == seq.toString()) continue;
            form::Statement u(f.qry_tmp, {"UPDATE naewon SET onw_qua_seq = :newseq", " WHERE onw_ptno = :ptno",
                                            "   AND onw_jogubun = :jogubun", "   AND onw_qua_seq = :oldseq"});
            u.bind("newseq", newest).bind("ptno", ptno).bind("jogubun", kind).bind("oldseq", seq);
            u.exec();
        }
    }
}

// Runs once: a table that has bsj_gu is left alone, gauges included.
void Update_SujijungKey(form::TForm1& f) {
    if (f.Chk_Field("sujijung", "bsj_gu")) return;
    f.Add_Field3("sujijung", "bsj_gu", "varchar", "1", "");
    f.gg.addProgress();
    f.ProcessMessages();
    f.g_TableCheck.addProgress();
    f.gg_Tool.addProgress();

    form::exec(f.qry_Field, "UPDATE sujijung SET bsj_gu = 'L'\n WHERE (bsj_gu = '' OR bsj_gu IS NULL) ");
    form::guarded(f.qry_Field, "ALTER TABLE sujijung MODIFY bsj_gu NOT NULL");
    form::guarded(f.qry_Field, "ALTER TABLE sujijung DROP PRIMARY KEY");
    form::guarded(f.qry_Field, "ALTER TABLE sujijung ADD PRIMARY KEY (bsj_code,bsj_gu)");
}

void Update_Bohun60(form::TForm1& f) {
    form::Statement claims(f.DqField2002, {"SELECT * FROM sh212009 ,sh202009 ", " WHERE cs1_tmp4= '4' ",
                                             "   AND cs1_clmnum=cs0_clmnum", "   AND cs1_ptno=cs0_ptno",
                                             "   AND cs1_jinday=cs0_jinday", "   AND cs1_cgu=cs0_cgu",
                                             "   AND cs1_hosnum=cs0_hosnum", "   AND cs1_jogubun=cs0_jogubun",
                                             "   AND cs1_cseq=cs0_cseq", "   ORDER BY CS1_CLMNUM"});
    for (db::Query& c = claims.open(); !c.eof(); c.next()) {
        const QString amount = Bohun60Amount(c.field("cs0_boninkum").toLongLong());
        form::Statement u(f.qry_tmp, {"UPDATE sh202009 SET cs0_tmp3 = :amount", " WHERE cs0_clmnum = :clmnum",
                                        "   AND cs0_ptno = :ptno", "   AND cs0_jinday = :jinday",
                                        "   AND cs0_cgu = :cgu", "   AND cs0_hosnum = :hosnum",
                                        "   AND cs0_jogubun = :jogubun", "   AND cs0_cseq = :cseq"});
        u.bind("amount", amount.toLongLong());
        for (const char* col : {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq"})
            u.bind(QLatin1String(col), c.field(QStringLiteral("cs0_") + QLatin1String(col)));
        u.exec();
    }
}

void Chk_QualifyDup(form::TForm1& f) {
    f.Memo1.clear();
    bool doubled = false;
    {
        form::Statement s(f.adoQry, {"SELECT COUNT(rqu_hcode) AS cnt,rqu_ptno,rqu_hcode FROM qualify WHERE rqu_reg_date "
                                       "BETWEEN '20100601' and '20100731'",
                                       "AND rqu_jogubun LIKE '3%'", "GROUP BY rqu_ptno, rqu_jogubun, rqu_hcode",
                                       "HAVING cnt > 1"});
        doubled = !s.open().eof();
    }
    if (doubled)
        f.ui.messageBox(platform::MsgType::Warning,
                        QStringLiteral("의료급여 청구자료 구축에 문제가 있습니다.\r본사로 연락 주십시오."),
                        platform::Buttons::Ok);
}

}  // namespace refcodes
