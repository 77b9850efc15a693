/*
 * Applies the 2010 fee corrections to the fee tables, the own-code tables and the 2010 order
 * copies. Most changes are plain UPDATE statements, built through exec or through changeClass,
 * which fills a ClassChange pattern with a table's column prefix. Whole rows go in through the
 * Put_ functions of fee_lists, which replace the row of the same code and date. Reads are finished
 * in their own scope before writes begin. JungsinHangBox runs the two psychiatric steps in turn,
 * and Update_JungsinHang also runs Add_SugaDanwi.
 */
#include "prices/fee_tariffs2010.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/fee_lists.h"
#include "prices/fee_rows.h"
#include "refcodes/selfcd_period.h"

#include <QStringList>

namespace prices {

namespace {

using form::Statement;

// Joins the lines into one statement and runs it; no result is read.
void exec(db::Query& q, std::initializer_list<QString> lines) { Statement(q, lines).exec(); }

// The nine fee rows of the units introduced from January 2010, the same price in both tables.
const FeeRow kSugaDanwi[] = {
    {"B1862", "20100201", "09", "01", "2", "1", "세분화된 혈전탄성묘사법-일반", "14710", "225", "0", "99991231"},
    {"B1863", "20100201", "09", "01", "2", "1", "세분화된 혈전탄성묘사법-특수-내인계또는외인계", "17300", "265", "0",
     "99991231"},
    {"B1864", "20100201", "09", "01", "2", "1", "세분화된 혈전탄성묘사법-특수-헤파린효과", "20280", "311", "0", "99991231"},
    {"B1865", "20100201", "09", "01", "2", "1", "세분화된 혈전탄성묘사법-특수-피브리노겐", "19880", "304", "0", "99991231"},
    {"B1866", "20100201", "09", "01", "2", "1", "세분화된 혈전탄성묘사법-특수-섬유소용해", "19880", "304", "0", "99991231"},
    {"R4028", "20100201", "08", "01", "2", "1", "자궁내풍선카테터충전술[자궁용적측정포함]", "30380", "465", "0", "99991231"},
    {"R4028010", "20100201", "08", "01", "2", "1", "자궁내풍선카테터충전술[자궁용적측정포함]-야간", "45570", "698", "0",
     "99991231"},
    {"R4028050", "20100201", "08", "01", "2", "1", "자궁내풍선카테터충전술[자궁용적측정포함]-공휴일", "45570", "698", "0",
     "99991231"},
    {"AA900", "20100131", "01", "03", "1", "1", "의료급여,사회복지시설내 원외처방", "2380", "0", "0", "99991231"},
};
// Refers to the last array entry by position, so new rows must not shift it.
const FeeRow& kAA900 = kSugaDanwi[8];

// The psychiatric item classes of 2010 as conditions on a code column and its class columns.
struct ClassChange {
    const char* condition;   // %1 the code column, %2 the item class, %3 the sub-item
    const char* set;
};
// kArOther and kAr5 split the class-20 AR codes by whether they start with AR5. Together they move
// every such code to class 21, with sub-item 01 or 02, and their order of application does not
// matter.
const ClassChange kArOther = {"%1 LIKE 'AR%' AND %1 NOT LIKE 'AR5%' AND %2 = '20'", "%2 = '21', %3 = '01'"};
const ClassChange kAr5 = {"%1 LIKE 'AR5%' AND %2 = '20'", "%2 = '21', %3 = '02'"};
// With prefix bys_ and column code, the condition reads bys_code LIKE 'AB%' AND bys_hang = '02'
// AND bys_mok = '06' AND SUBSTRING(bys_code, 7, 2) = '00', which tests the seventh and eighth
// characters.
const ClassChange kAb = {"%1 LIKE 'AB%' AND %2 = '02' AND %3 = '06' AND SUBSTRING(%1, 7, 2) = '00'", "%3 = '01'"};

// The text with %1, %2 and %3 standing for the code, item class and sub-item columns.
QString columns(const char* text, const QString& prefix, const char* code) {
    // Each placeholder is replaced everywhere it occurs. With prefix bsc_ and code edi, %1 becomes
    // bsc_edi, %2 bsc_hang and %3 bsc_mok.
    return QString::fromLatin1(text)
        .replace(QStringLiteral("%1"), prefix + QLatin1String(code))
        .replace(QStringLiteral("%2"), prefix + QStringLiteral("hang"))
        .replace(QStringLiteral("%3"), prefix + QStringLiteral("mok"));
}

void changeClass(db::Query& q, const char* table, const char* prefix, const char* code, const ClassChange& c,
                 const QString& extra = {}) {
    const QString p = QLatin1String(prefix);
    // The extra text goes before the condition unchanged, so it must end with AND. It narrows the
    // rows, as the gubun2 test does for the order copies.
    exec(q, {QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(table)) + columns(c.set, p, code),
             QStringLiteral(" WHERE ") + extra + columns(c.condition, p, code)});
}

void feeTable(form::TForm1& f, const char* table, const ClassChange& c) {
    changeClass(f.DqField2002, table, "bys_", "code", c);
}

}  // namespace

void Add_SugaDanwi(form::TForm1& f) {
    for (const FeeRow& row : kSugaDanwi) {
        // Both tables get the same row. Put replaces a row of the same code and date, so a rerun
        // still leaves one row.
        Put_YsugaRow(f, row.values());
        Put_Ysuga2Row(f, row.values());
    }
}

void Update_AA900Danga(form::TForm1& f) {
    for (const char* table : {"ysuga", "ysuga2"}) {
        bool found = false;
        {
            Statement s(f.qry_Field, QStringLiteral("SELECT bys_code FROM %1 WHERE bys_code = 'AA900' AND bys_date = '20100131'")
                                         .arg(QLatin1String(table)));
            // The statement closes with its scope before any write below.
            found = !s.open().eof();
        }
        // A missing AA900 row is put whole from kAA900. An existing one keeps its other columns
        // and only takes the price 2380.
        if (!found) {
            if (QLatin1String(table) == QLatin1String("ysuga")) Put_YsugaRow(f, kAA900.values());
            else Put_Ysuga2Row(f, kAA900.values());
        } else {
            exec(f.qry_Field, {QStringLiteral("UPDATE %1 SET bys_danga = 2380").arg(QLatin1String(table)),
                               QStringLiteral(" WHERE bys_code = 'AA900' AND bys_date = '20100131'")});
        }
    }
}

void Update_JungsinHang(form::TForm1& f) {
    feeTable(f, "ysuga", kAb);
    feeTable(f, "ysuga2", kAb);
    feeTable(f, "ysuga2", kArOther);
    feeTable(f, "ysuga", kArOther);
    feeTable(f, "ysuga2", kAr5);
    feeTable(f, "ysuga", kAr5);
    // The own-code table takes the same three changes, matched on its claim-code column bsc_edi.
    for (const ClassChange* c : {&kArOther, &kAr5, &kAb}) changeClass(f.DqField2002, "selfcd", "bsc_", "edi", *c);
    Add_SugaDanwi(f);

    // Each covered own fee code of claim code AA900 gets the price row, whatever it is named.
    QStringList owners;
    {
        Statement s(f.DqField2002, {QStringLiteral("SELECT DISTINCT bsc_code FROM selfcd"),
                                    QStringLiteral(" WHERE bsc_edi = 'AA900' AND bsc_gubun33 = '0' AND bsc_gubun2 = '1'")});
        // Owners are collected and the query closed before the writes through adoQry begin.
        for (db::Query& q = s.open(); !q.eof(); q.next()) owners << q.str(QStringLiteral("bsc_code"));
    }
    for (const QString& code : owners) {
        // Deleting first lets a rerun end with a single row holding these values.
        Statement(f.adoQry, QStringLiteral("DELETE FROM selfcd_danga WHERE bcd_code = :code AND bcd_edi = 'AA900' "
                                           "AND bcd_date = '20100131'"))
            .bind(QStringLiteral("code"), code)
            .exec();
        Statement(f.adoQry, {QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,bcd_danga,"
                                            "bcd_idanga,bcd_outkum,bcd_jumsu,bcd_kind)"),
                             QStringLiteral(" VALUES (:code, 'AA900', '20100131', '1', 2380, 2380, 0, '0', '')")})
            .bind(QStringLiteral("code"), code)
            .exec();
    }
}

// The AR changes on the order copies only touch rows whose gubun2 is '1'. The AB change runs on
// the two cich tables only, with no gubun2 test.
void Update_JungsinHangCich(form::TForm1& f) {
    const char* const tables[][2] = {{"cich2010", "ici_"}, {"ocswch2010", "owc_"}, {"bakcich2010", "ici_"},
                                     {"bakocswch2010", "owc_"}};
    for (const ClassChange* c : {&kArOther, &kAr5})
        for (const auto& t : tables)
            changeClass(f.qry_Field, t[0], t[1], "edi_code", *c,
                        QLatin1String(t[1]) + QStringLiteral("gubun2 = '1' AND "));
    for (const char* t : {"cich2010", "bakcich2010"}) changeClass(f.qry_Field, t, "ici_", "edi_code", kAb);
}

void JungsinHangBox(form::TForm1& f) {
    Update_JungsinHang(f);
    Update_JungsinHangCich(f);
}

void Add_AL769Danga(form::TForm1& f) {
    const QString name = QStringLiteral("입원환자 의약품관리료-90일분이상");
    // Both rows share the name, class 01, sub-item 03 and end of use 20071231; only the code, date
    // and price differ.
    const auto row = [&name](const char* code, const char* date, const char* price) {
        return QStringList{QLatin1String(code), QLatin1String(date), "01", "03", "1", "1", name, QLatin1String(price),
                           "0", "0", "20071231", "", "", ""};
    };
    // AL769 goes into ysuga2 only and AL869 into ysuga only.
    Put_Ysuga2Row(f, row("AL769", "20020201", "34800"));
    Put_YsugaRow(f, row("AL869", "20100201", "22200"));
}

void Update_Flu20100315(form::TForm1& f) {
    const char* const codes[][2] = {
        {"C5968006", "역전사중합효소연쇄반응-인플루엔자바이러스 A"},
        {"C6095006", "실시간역전사중합효소연쇄반응법-인플루엔자바이러스 A"},
        {"C6096006", "다중역전사중합효소연쇄반응법-인플루엔자A(H1N1)포함"},
    };
    for (const auto& c : codes) {
        const QString code = QLatin1String(c[0]);
        refcodes::Add_SelfcdFdate(f, code, QStringLiteral("20100315"));
        // The same row, with price 0 and end of use 20100315, goes into both fee tables.
        const QStringList row{code, "20100315", "09", "01", "2", "1", QString::fromUtf8(c[1]), "0", "0", "0",
                              "20100315", "", "", ""};
        Put_YsugaRow(f, row);
        Put_Ysuga2Row(f, row);

        // Every own code of the claim code stops charging from 20100315, each from its own latest
        // price row before that day; an own code without one gets no row.
        QStringList owners;
        {
            Statement s(f.DqSelf, {QStringLiteral("SELECT DISTINCT bsc_code FROM selfcd WHERE bsc_edi = :edi"),
                                   QStringLiteral(" ORDER BY bsc_code")});
            s.bind(QStringLiteral("edi"), code);
            for (db::Query& q = s.open(); !q.eof(); q.next()) owners << q.str(QStringLiteral("bsc_code"));
        }
        for (const QString& owner : owners) {
            QVariant general;
            {
                Statement s(f.DqSelf, {QStringLiteral("SELECT TOP 1 bcd_idanga FROM selfcd_danga"),
                                       QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date < '20100315'"),
                                       QStringLiteral(" ORDER BY bcd_date DESC")});
                s.bind(QStringLiteral("code"), owner).bind(QStringLiteral("edi"), code);
                db::Query& q = s.open();
                // This continue skips the whole owner: without a price row before 20100315 nothing
                // is inserted for it.
                if (q.eof()) continue;
                general = q.field(QStringLiteral("bcd_idanga"));
            }
            // A second run finds its row there; the key refuses it. Any other refusal is named and
            // leaves the run undone, so that its next start puts the row.
            const QString refused = form::Refusal([&] {
                // The new row charges 0 but carries the earlier general price in bcd_idanga;
                // bcd_mngrno comes from the form.
                Statement s(f.DqSelf, {QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,"
                                                      "bcd_danga,bcd_idanga,bcd_jumsu,bcd_maxdan)"),
                                       QStringLiteral(" VALUES (:code, :edi, '20100315', :mngrno, 0, :idanga, '0', 0)")});
                s.bind(QStringLiteral("code"), owner).bind(QStringLiteral("edi"), code);
                s.bind(QStringLiteral("mngrno"), f.MngrNo).bind(QStringLiteral("idanga"), general);
                s.exec();
            });
            // A refused insert is looked up again. If a row at 20100315 is already there, nothing
            // is recorded; otherwise the owner, code and refusal are left undone.
            if (refused.isEmpty()) continue;
            Statement there(f.DqSelf, {QStringLiteral("SELECT 1 FROM selfcd_danga"),
                                       QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = '20100315'")});
            there.bind(QStringLiteral("code"), owner).bind(QStringLiteral("edi"), code);
            if (there.open().eof())
                f.LeaveUndone(QStringLiteral("selfcd_danga %1 %2 20100315").arg(owner, code), refused);
        }
    }
}

void Update_SelfchgYoyang(form::TForm1& f) {
    // Own codes are matched on their claim code and fee rows on their own code; both take sub-item
    // 06.
    exec(f.qry_Field, {QStringLiteral("UPDATE selfcd SET bsc_mok = '06'"),
                       QStringLiteral(" WHERE bsc_edi = 'AB001' OR bsc_edi = 'AB002'")});
    for (const char* t : {"ysuga2", "ysuga"})
        exec(f.qry_Field, {QStringLiteral("UPDATE %1 SET bys_mok = '06'").arg(QLatin1String(t)),
                           QStringLiteral(" WHERE bys_code = 'AB001' OR bys_code = 'AB002'")});
}

void Del_YoyangSuga8(form::TForm1& f) {
    // Each step moves the progress bar by one and lets the form handle pending events; the task
    // takes three steps.
    const auto step = [&f] {
        f.gg_Tool.addProgress(1);
        f.ProcessMessages();
    };
    // The replacements are read first: without them the grade-8 rows stay as they are.
    const int mark = f.UndoneMark();
    const QList<TwoPriceRow> rows = ReadFeeRowFile(f, kNursingHospitalRows);
    // Any warning recorded by ReadFeeRowFile moves the undone mark, and the task returns before
    // deleting anything.
    if (f.UndoneMark() != mark) return;
    // Removes the 20100401 rows whose names hold both patterns, in both tables. The delete runs
    // before the new rows go in, so it only sees rows that were already there.
    for (const char* t : {"ysuga2", "ysuga"})
        exec(f.qry_Field, {QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)),
                           QStringLiteral(" WHERE bys_date = '20100401'"),
                           QStringLiteral("   AND bys_name LIKE '%8등급%'"),
                           QStringLiteral("   AND bys_name LIKE '%18:1%'")});
    step();
    for (const char* t : {"ysuga2", "ysuga"})
        exec(f.qry_Field, {QStringLiteral("UPDATE %1 SET bys_adrggu = 'Y'").arg(QLatin1String(t)),
                           QStringLiteral(" WHERE bys_code = 'AB001' OR bys_code = 'AB002'")});
    step();
    // Clinic prices go to ysuga and hospital prices to ysuga2, for the same 31 codes in each
    // table.
    for (const TwoPriceRow& r : rows) Put_YsugaRow(f, r.clinic());
    for (const TwoPriceRow& r : rows) Put_Ysuga2Row(f, r.hospital());
    step();
}

}  // namespace prices
