#include "prices/drug_lists.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/needed_columns.h"
#include "refcodes/steps.h"

namespace prices {

using form::Statement;

namespace {

std::vector<ListColumn> drugColumns() {
    return {
        {"byy_code", "varchar(10)", true},    {"byy_date", "char(8)", true},
        {"byy_hang", "char(2)", true},        {"byy_mok", "char(2)", true},
        {"byy_gubun1", "char(1)", true},      {"byy_gubun2", "char(1)", true},
        {"byy_kind", "varchar(30)", false},   {"byy_name", "varchar(120)", true},
        {"byy_danga", "integer", true},       {"byy_outkum", "integer", false},
        {"byy_standard", "varchar(10)", false}, {"byy_unit", "varchar(10)", false},
        {"byy_office", "varchar(40)", false}, {"byy_state", "varchar(3)", false},
        {"byy_sungbun", "varchar(10)", false}, {"byy_drug_sw", "varchar(1)", false},
        {"byy_replace", "varchar(1)", false}, {"byy_excp", "varchar(2)", false},
        {"byy_gosidate", "varchar(8)", false}, {"byy_daeeungcd", "varchar(10)", false},
        {"byy_chkdur", "varchar(1)", false},  {"byy_age", "varchar(3)", false},
        {"byy_agegubun", "varchar(10)", false}, {"byy_chkdouble", "varchar(1)", false},
        {"byy_adrggu", "varchar(1)", false},  {"byy_edicode", "varchar(10)", false},
        {"byy_rare", "varchar(1)", false},    {"byy_silgeorae", "varchar(1)", false},
        {"byy_pack", "varchar(1)", false},    {"byy_jungsin", "varchar(1)", false},
    };
}

const QString kLoadError = QStringLiteral("청구약가 로드 오류\r\n");

// One drug list from its box. Answers whether the list was loaded. `keep`: the list's older
// dates of the codes the file holds stay.
bool loadDrugList(form::TForm1& f, const ListTable& t, const char* box, const char* pattern,
                  const QString& missing, const QString& status, bool keep = false) {
    const QString text = f.edit(QLatin1String(box)).text;
    const QString path = ListFile(text, FileTest::Trimmed);
    if (path.isEmpty()) {
        ListMissing(f, missing, QLatin1String(t.name), text, QLatin1String(pattern));
        return false;
    }
    ShowStatus(f, status);
    const bool loaded = LoadListTable(f, t, path, kLoadError, keep);
    ClearStatus(f);
    return loaded;
}

const QString kMissing = QStringLiteral("청구 약가 파일이 없습니다.\r파일을 ");
const QString kLoading = QStringLiteral(" 청구 약가 로드중...");

}  // namespace

const ListTable& YyakaTable() {
    // The package-unit and psychotropic flags come from the 2011-07 and 2011-09 releases, never
    // from a list: a later list keeps them on the rows they mark and the rows that follow them.
    static const ListTable t{"yyaka", drugColumns(), {{"yyaka_idx1", "byy_name"}, {"yyaka_idx2", "byy_edicode"}},
                             {}, {"byy_pack", "byy_jungsin"}};
    return t;
}

const ListTable& YyakaTmpTable() {
    static const ListTable t{"yyaka_tmp", drugColumns(),
                             {{"yyaka_tmp_idx1", "byy_name"}, {"yyaka_tmp_idx2", "byy_edicode"}}};
    return t;
}

const ListTable& YyakaBiTable() {
    static const ListTable t{"yyaka_bi",
                             {
                                 {"byy_code", "varchar(10)", true},     {"byy_date", "char(8)", true},
                                 {"byy_sungbun", "varchar(10)", false}, {"byy_name", "varchar(120)", true},
                                 {"byy_ename", "varchar(120)", true},   {"byy_hang", "char(2)", true},
                                 {"byy_mok", "char(2)", true},          {"byy_gubun1", "char(1)", true},
                                 {"byy_gubun2", "char(1)", true},       {"byy_standard", "varchar(10)", false},
                                 {"byy_unit", "varchar(20)", false},    {"byy_office", "varchar(40)", false},
                                 {"byy_state", "varchar(3)", false},    {"byy_drug_sw", "varchar(1)", false},
                                 {"byy_daepyocode", "varchar(14)", false}, {"byy_sikyakcode", "varchar(10)", false},
                                 {"byy_deldate", "varchar(8)", false},
                             },
                             {{"yyaka_bi_idx1", "byy_name"}}};
    return t;
}

void Load_YyakaBi(form::TForm1& f) {
    loadDrugList(f, YyakaBiTable(), "edt_yyaka_bi", "yyakabi20*.dat",
                 QStringLiteral("비급여 청구 약가 파일이 없습니다.\r파일을 "),
                 QStringLiteral(" 비급여청구 약가 로드중..."));
}

void Load_Yyaka(form::TForm1& f) {
    // The full list replaces the rows it holds; the older dates of the codes it carries stay,
    // since the price valid at a price row's date is read from them whichever list came last
    // (a reload for the DUR flags must not change what a later conversion gives). A code the
    // list no longer carries goes, as the drug is off the published list.
    if (loadDrugList(f, YyakaTable(), "edt_yyaka", "yyaka20*.dat", kMissing, kLoading, true))
        f.YakaListDate = FileDate(f.edit(QStringLiteral("edt_yyaka")).text, kDrugWords);
}

void Load_YyakaTmp(form::TForm1& f) {
    if (loadDrugList(f, YyakaTmpTable(), "edt_yyaka_tmp", "tmp_yyaka20*.dat", kMissing, kLoading))
        f.YakaTmpDate = FileDate(f.edit(QStringLiteral("edt_yyaka_tmp")).text, kDrugWords);
    else
        f.YakaTmpDate.clear();
}

void Merge_YyakaTmp(form::TForm1& f) {
    // Only this program run's incremental list: rows an earlier run staged were merged then.
    if (!ListLoaded(f, QStringLiteral("yyaka_tmp"))) return;
    MergeListTable(f, QStringLiteral("yyaka_tmp"), YyakaTable());
    if (!f.YakaTmpDate.isEmpty()) f.YakaListDate = f.YakaTmpDate;
}

void Copy_YyakaTmpRow(form::TForm1& f, const QStringList& values) {
    PutListRow(f.adoIns, YyakaTable(), values.mid(0, 30));
}

void Put_YyakaRow(form::TForm1& f, const QStringList& values) {
    // The 28 columns of the 2010 list, which a site not yet at 2011 has without the two flags.
    PutListRow(f.adoIns, YyakaTable(), values.mid(0, 28), 28);
    // A flag the row carries goes; an empty one stays as the table holds it (a site whose list
    // took the flag columns later holds them as empty texts), so a second put changes nothing.
    form::guarded(f.adoIns,
                  QStringLiteral("UPDATE yyaka SET byy_pack = CASE WHEN byy_pack = '' THEN byy_pack ELSE NULL END,"
                                 " byy_jungsin = CASE WHEN byy_jungsin = '' THEN byy_jungsin ELSE NULL END"
                                 " WHERE byy_code = :code AND byy_date = :date"),
                  {{QStringLiteral("code"), values.value(0)}, {QStringLiteral("date"), values.value(1)}});
}

void Fix_YakaGubyeoStop(form::TForm1& f) {
    f.g.setProgress(0);
    if (!ListLoaded(f, QStringLiteral("yyaka_tmp"))) return;   // no list of this run to correct by
    if (!HasNeededColumns(f, QStringLiteral("급여정지 약가"),
                          {{"yyaka_tmp", "byy_kind"}, {"yyaka", "byy_kind"}, {"selfcd_danga", "bcd_kind"}}))
        return;
    struct Suspended {
        QString code, date;
    };
    QList<Suspended> drugs;
    {
        Statement s(f.adoQry, {QStringLiteral("SELECT byy_code, byy_date FROM yyaka_tmp"),
                               QStringLiteral(" WHERE byy_kind = :kind")});
        s.bind(QStringLiteral(":kind"), QStringLiteral("급여정지"));
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            drugs << Suspended{q.str(QStringLiteral("byy_code")), q.str(QStringLiteral("byy_date"))};
    }
    const QString covered = QStringLiteral("급여");
    auto run = [&f](std::initializer_list<QString> lines, const Suspended& d, const QString& kind) {
        Statement s(f.adoIns, lines);
        s.bind(QStringLiteral(":code"), d.code).bind(QStringLiteral(":sdate"), d.date);
        if (!kind.isEmpty()) s.bind(QStringLiteral(":kind"), kind);
        s.exec();
    };
    try {
        for (const Suspended& d : drugs) {
            run({QStringLiteral("DELETE FROM yyaka"), QStringLiteral(" WHERE byy_code = :code"),
                 QStringLiteral("   AND byy_date > :sdate"), QStringLiteral("   AND byy_kind = :kind")},
                d, covered);
            run({QStringLiteral("UPDATE yyaka SET byy_date = :sdate"), QStringLiteral(" WHERE byy_code = :code"),
                 QStringLiteral("   AND byy_date = '20110219'")},
                d, {});
            run({QStringLiteral("UPDATE selfcd_danga, selfcd SET bcd_date = :sdate"),
                 QStringLiteral(" WHERE bcd_edi = :code"), QStringLiteral("   AND bcd_date = '20110219'"),
                 QStringLiteral("   AND bsc_code = bcd_code"), QStringLiteral("   AND bsc_edi = bcd_edi"),
                 QStringLiteral("   AND bsc_gubun2 = '3'")},
                d, {});
            run({QStringLiteral("DELETE FROM selfcd_danga"), QStringLiteral(" WHERE bcd_edi = :code"),
                 QStringLiteral("   AND bcd_date > :sdate"), QStringLiteral("   AND bcd_kind = :kind")},
                d, covered);
        }
    } catch (const db::Error& e) {
        // A refused statement (a moved row meeting one of the same key) ends the correction;
        // the drugs corrected so far stay corrected. A failing server ends the run.
        if (!db::isRefusal(e)) throw;
    }
}

}  // namespace prices
