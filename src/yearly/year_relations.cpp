/*
 * Gives a newly copied year its relations. Foreign keys come from a fixed table whose names carry
 * a YYYY mark. On the head tables sb31 and sh00, a trigger copies a changed *_shenum value to the
 * matching rows of detail tables. Whether a table and its columns exist is learned by opening it
 * on Tbl_chk, and a trigger names only the detail tables that pass that check.
 * keepOrWidenSetTrigger reads an existing trigger's text and replaces the trigger only when a
 * wanted table is absent from it.
 */
#include "yearly/year_relations.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "yearly/year_copy.h"

#include <QRegularExpression>
#include <optional>

namespace yearly {

namespace {

// A parent column list pairs with a child's list by position, so each ordering matches the order
// of the child columns that use it.
constexpr const char* kSh00Key = "csr_ptno,csr_cgu,csr_jogubun,csr_clmnum,csr_jinday,csr_hosnum,csr_cseq";
constexpr const char* kSh00Key12 = "csr_clmnum,csr_jinday,csr_hosnum,csr_cseq,csr_ptno,csr_cgu,csr_jogubun";
constexpr const char* kSh00Key16 = "csr_clmnum,csr_ptno,csr_jinday,csr_cgu,csr_hosnum,csr_jogubun,csr_cseq";
constexpr const char* kNaewon3 = "onw_regno,onw_ch_date,onw_kind,onw_kwa";
constexpr const char* kNaewon7 = "onw_kind,onw_kwa,onw_regno,onw_ch_date";
constexpr const char* kSb31Key = "cs1_clmnum,cs1_cseq,cs1_hosnum";

// Every YYYY in an entry's child, key name or parent is replaced by the year. A name without it,
// such as naewon or shmach, stays the same in every year.
const YearForeignKey kRollOverKeys[] = {
    {"jiperrorls", "jiperrorlsYYYY_fk", "cer_clmnum,cer_hosnum,cer_cseq", "sb31YYYY", "cs1_clmnum,cs1_hosnum,cs1_cseq"},
    {"shmach", "shmachYYYY_fk", "cma_ptno,cma_cgu,cma_jogubun,cma_clmnum,cma_jinday,cma_hosnum,cma_cseq", "sh00YYYY", kSh00Key},
    {"ocswb1YYYY", "naewon_fk", "owb_regno,owb_ch_date,owb_kind,owb_kwa", "naewon", kNaewon3},
    {"ocswcoYYYY", "naewon_fk", "owo_regno,owo_ch_date,owo_kind,owo_kwa", "naewon", kNaewon3},
    {"ocswchYYYY", "naewon_fk", "owc_regno,owc_ch_date,owc_kind,owc_kwa", "naewon", kNaewon3},
    {"chdtYYYY", "chmtYYYY_fk1", "odt_pub_date,odt_mngrno,odt_pub_seq", "chmtYYYY", "omt_pub_date,omt_mngrno,omt_pub_seq"},
    {"cib1YYYY", "naewon_fk", "icb_kind,icb_kwa,icb_regno,icb_ch_date", "naewon", kNaewon7},
    {"cichYYYY", "naewon_fk", "ici_kind,ici_kwa,ici_regno,ici_ch_date", "naewon", kNaewon7},
    {"bakocswb1YYYY", "baknaewon_fk", "owb_regno,owb_ch_date,owb_kind,owb_kwa", "baknaewon", kNaewon3},
    {"bakocswchYYYY", "baknaewon_fk", "owc_regno,owc_ch_date,owc_kind,owc_kwa", "baknaewon", kNaewon3},
    {"bakcichYYYY", "baknaewon_fk", "ici_regno,ici_ch_date,ici_kind,ici_kwa", "baknaewon", kNaewon3},
    {"swb1YYYY", "swb1YYYY_fk", "cb1_clmnum,cb1_jinday,cb1_hosnum,cb1_cseq,cb1_ptno,cb1_cgu,cb1_jogubun", "sh00YYYY", kSh00Key12},
    {"sh21YYYY", "sh21YYYY_fk", "cs1_ptno,cs1_cgu,cs1_jogubun,cs1_clmnum,cs1_jinday,cs1_hosnum,cs1_cseq", "sh00YYYY", kSh00Key},
    {"sh20YYYY", "sh20YYYY_fk", "cs0_clmnum,cs0_jinday,cs0_hosnum,cs0_cseq,cs0_ptno,cs0_cgu,cs0_jogubun", "sh00YYYY", kSh00Key12},
    {"sh22YYYY", "sh22YYYY_fk", "cs2_ptno,cs2_cgu,cs2_jogubun,cs2_clmnum,cs2_jinday,cs2_hosnum,cs2_cseq", "sh00YYYY", kSh00Key},
    {"sh23YYYY", "sh23YYYY_fk", "cs3_clmnum,cs3_ptno,cs3_jinday,cs3_cgu,cs3_hosnum,cs3_jogubun,cs3_cseq", "sh00YYYY", kSh00Key16},
    {"sh2pYYYY", "sh2pYYYY_fk", "csp_clmnum,csp_ptno,csp_jinday,csp_cgu,csp_hosnum,csp_jogubun,csp_cseq", "sh00YYYY", kSh00Key16},
    {"sh2wYYYY", "sh2wYYYY_fk", "csw_clmnum,csw_ptno,csw_jinday,csw_cgu,csw_hosnum,csw_jogubun,csw_cseq", "sh00YYYY", kSh00Key16},
    {"shmtYYYY", "shmtYYYY_fk", "cmt_clmnum,cmt_ptno,cmt_jinday,cmt_cgu,cmt_hosnum,cmt_jogubun,cmt_cseq", "sh00YYYY", kSh00Key16},
    {"shdtYYYY", "shdtYYYY_fk", "cdt_clmnum,cdt_ptno,cdt_jinday,cdt_cgu,cdt_hosnum,cdt_jogubun,cdt_cseq", "sh00YYYY", kSh00Key16},
    {"sb30YYYY", "sb31YYYY_fk", "cs0_clmnum,cs0_cseq,cs0_hosnum", "sb31YYYY", kSb31Key},
    {"sbb1YYYY", "sb31YYYY_fk", "cb1_clmnum,cb1_cseq,cb1_hosnum", "sb31YYYY", kSb31Key},
    {"sb3wYYYY", "sb31YYYY_fk", "csw_clmnum,csw_cseq,csw_hosnum", "sb31YYYY", kSb31Key},
    {"sbmtYYYY", "sb31YYYY_fk", "cmt_clmnum,cmt_cseq,cmt_hosnum", "sb31YYYY", kSb31Key},
    {"errorYYYY", "errorYYYY_fk", "cer_clmnum,cer_jinday,cer_hosnum,cer_cseq,cer_ptno,cer_cgu,cer_jogubun", "sh00YYYY", kSh00Key12},
    {"shmmYYYY", "shmm2008YYYY_fk", "csm_clmnum,csm_ptno,csm_jinday,csm_cgu,csm_hosnum,csm_jogubun,csm_cseq", "sh00YYYY", kSh00Key16},
};

// The detail tables of the sb31 trigger, each with the prefix that its key and status columns
// carry.
const std::vector<ShenumTarget> kSb31Targets = {{"sb30", "cs0"}, {"sbb1", "cb1"}, {"sb3w", "csw"}, {"sbmt", "cmt"}};

// The detail tables of the sh00 trigger. An entry marked false is written without the year, as
// tableOf shows.
const std::vector<ShenumTarget> kRollOverSh00Targets = {
    {"swb1", "cb1"}, {"sh20", "cs0"}, {"sh21", "cs1"}, {"sh22", "cs2"}, {"sh23", "cs3"},
    {"sh2p", "csp"}, {"sh2w", "csw"}, {"shmm", "csm"}, {"shmt", "cmt"}, {"shdt", "cdt"},
    {"shmach", "cma", false}, {"errorls", "cer", false}, {"error", "cer"}};

QString quotedList(const char* columns) {
    QStringList out;
    for (const QString& c : QString::fromLatin1(columns).split(',')) out << '"' + c + '"';
    return out.join(',');
}

QString withYear(const char* name, const QString& year) {
    return QString::fromLatin1(name).replace(QLatin1String("YYYY"), year);
}

QString triggerText(const QString& year, const char* head, const char* headPrefix,
                    const QStringList& keyWords, const std::vector<ShenumTarget>& targets) {
    const QString h = QString::fromLatin1(head), hp = QString::fromLatin1(headPrefix);
    // The row aliases take the head's first four characters, so sb31 gives old_sb31 and new_sb31.
    const QString oldRow = QStringLiteral("old_") + h.left(4), newRow = QStringLiteral("new_") + h.left(4);
    // Example: year 2011, head sb31 with prefix cs1 and the target sb30/cs0 give "create trigger
    // dba.tr_sb312011updateshenum after update of cs1_shenum order 1 on DBA.sb312011 referencing
    // old as old_sb31 new as new_sb31 for each row begin update DBA.sb302011 set cs0_shenum =
    // new_sb31.cs1_shenum where cs0_clmnum = old_sb31.cs1_clmnum and … ; end".
    QString sql = QStringLiteral("create trigger dba.tr_") + h + year + QStringLiteral("updateshenum after update of ") +
                  hp + QStringLiteral("_shenum order 1 on DBA.") + h + year + QStringLiteral(" referencing old as ") +
                  oldRow + QStringLiteral(" new as ") + newRow + QStringLiteral(" for each row begin");
    for (const ShenumTarget& t : targets) {
        const QString p = QString::fromLatin1(t.prefix);
        QStringList where;
        for (const QString& k : keyWords) where << p + '_' + k + QStringLiteral(" = ") + oldRow + '.' + hp + '_' + k;
        sql += QStringLiteral(" update DBA.") + QString::fromLatin1(t.table) + (t.yearly ? year : QString()) +
               QStringLiteral(" set ") + p + QStringLiteral("_shenum = ") + newRow + '.' + hp +
               QStringLiteral("_shenum where ") + where.join(QStringLiteral(" and ")) + ';';
    }
    // With no targets the body would be bare; the callers here pass an empty list to no one, as an
    // empty list ends in empty text or in no replacement.
    return sql + QStringLiteral(" end");
}

const QStringList kSb31Words = {"clmnum", "cseq", "hosnum"};
const QStringList kSh00Words = {"clmnum", "ptno", "jinday", "cgu", "hosnum", "jogubun", "cseq"};

QString tableOf(const ShenumTarget& t, const QString& year) {
    return QString::fromLatin1(t.table) + (t.yearly ? year : QString());
}

// Whether the table opens with the status column and every key column under the prefix; a
// table that does not open has none.
bool hasColumns(form::TForm1& f, const QString& table, const QString& prefix, const QStringList& keyWords) {
    // Tbl_chk is shared by every check, so it is closed before its table name changes and again
    // once the names are read.
    f.Tbl_chk.close();
    f.Tbl_chk.tableName = table;
    try {
        f.Tbl_chk.open();
    } catch (const std::exception& e) {
        // Only a refusal counts as a missing table; any other error ends the run.
        if (!db::isRefusal(e)) throw;
        return false;
    }
    QStringList have;
    // The names are lowered, so the prefix and the key words must be given in lower case to match.
    for (const QString& c : f.Tbl_chk.fieldNames()) have << c.toLower();
    f.Tbl_chk.close();
    if (!have.contains(prefix + QStringLiteral("_shenum"))) return false;
    for (const QString& k : keyWords)
        if (!have.contains(prefix + '_' + k)) return false;
    return true;
}

// The trigger text naming only the detail tables that can take its updates; empty when none
// can, or when the head table lacks its own columns.
QString existingTargetsText(form::TForm1& f, const QString& year, const char* head, const char* headPrefix,
                            const QStringList& keyWords, const std::vector<ShenumTarget>& targets,
                            QString (*text)(const QString&, const std::vector<ShenumTarget>&)) {
    // The head is checked first, because without its status and key columns no trigger on it can
    // be written.
    if (!hasColumns(f, QLatin1String(head) + year, QLatin1String(headPrefix), keyWords)) return {};
    std::vector<ShenumTarget> live;
    for (const ShenumTarget& t : targets)
        if (hasColumns(f, tableOf(t, year), QString::fromLatin1(t.prefix), keyWords)) live.push_back(t);
    return live.empty() ? QString() : text(year, live);
}

// The 2008 claim head also has the claim-error task's trigger, named without its year, which does
// the same work; the server keeps only one of them.
void makeTrigger(form::TForm1& f, db::Query& q, const QString& year, const char* head, const QString& name,
                 const QString& create) {
    if (year == QLatin1String("2008") && qstrcmp(head, "sh00") == 0)
        form::TriggerStep(f, q, name, create, QStringLiteral("tr_sh00updateshenum"));
    else
        form::TriggerStep(f, q, name, create);
}

// The server refuses a trigger that names a missing table or column, and the old trigger is
// dropped first: the new one names only the detail tables that can take its updates, so the
// year keeps a working trigger. When none can, or the head table lacks its columns, nothing is
// sent and the old trigger stays. A trigger the server still refuses is left undone.
void replaceTrigger(form::TForm1& f, const QString& year, const char* head, const QString& create) {
    if (create.isEmpty()) return;
    const QString name = QStringLiteral("tr_") + QLatin1String(head) + year + QStringLiteral("updateshenum");
    // The drop is guarded, so a year that has no trigger yet goes on to the create.
    form::guarded(f.adoQry, QStringLiteral("DROP TRIGGER ") + name);
    makeTrigger(f, f.adoQry, year, head, name, create);
}

// Whether the trigger text names the table, as a whole word in any case.
bool names(const QString& definition, const QString& table) {
    // Example: "sh202011" is found in "update DBA.sh202011 set" but not in "sh202011x". An
    // underscore is a word character, so the table inside "tr_sh202011…" does not count.
    return QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(table) + QStringLiteral("\\b"),
                              QRegularExpression::CaseInsensitiveOption)
        .match(definition)
        .hasMatch();
}

}  // namespace

// Applies the same filter as existingTargetsText but returns the list. It is empty when the sh00
// head lacks its columns or no target passes.
std::vector<ShenumTarget> existingSh00Targets(form::TForm1& f, const QString& year,
                                              const std::vector<ShenumTarget>& targets) {
    std::vector<ShenumTarget> live;
    if (!hasColumns(f, QStringLiteral("sh00") + year, QStringLiteral("csr"), kSh00Words)) return live;
    for (const ShenumTarget& t : targets)
        if (hasColumns(f, tableOf(t, year), QString::fromLatin1(t.prefix), kSh00Words)) live.push_back(t);
    return live;
}

// The trigger's text decides. If it is unknown, the function returns. If it is empty, no trigger
// exists, so one is created for the set's tables that exist, with no drop. If a trigger exists and
// every set table with its columns is already named, it stays. Otherwise it is replaced by every
// candidate that is named or in the set and has its columns, in candidate order.
void keepOrWidenSetTrigger(form::TForm1& f, const QString& year, bool sb31, const std::vector<ShenumTarget>& setTargets) {
    const char* head = sb31 ? "sb31" : "sh00";
    const char* headPrefix = sb31 ? "cs1" : "csr";
    const QStringList& words = sb31 ? kSb31Words : kSh00Words;
    const auto text = sb31 ? &sb31TriggerText : &sh00TriggerText;
    const QString name = QStringLiteral("tr_") + QLatin1String(head) + year + QStringLiteral("updateshenum");
    const std::optional<QString> definition = form::TriggerDefinition(f, name);
    if (!definition) return;   // the catalogue cannot tell: an existing trigger is never replaced blind
    if (definition->isEmpty()) {
        const QString create = existingTargetsText(f, year, head, headPrefix, words, setTargets, text);
        if (!create.isEmpty()) makeTrigger(f, f.qry_Field, year, head, name, create);
        return;
    }
    if (!hasColumns(f, QLatin1String(head) + year, QLatin1String(headPrefix), words)) return;
    // The set's own detail tables and those the trigger names besides them (the year's error and
    // shmm tables of the later tasks), in the order of the widest trigger.
    const std::vector<ShenumTarget>& candidates = sb31 ? kSb31Targets : kRollOverSh00Targets;
    const auto inSet = [&](const ShenumTarget& t) {
        for (const ShenumTarget& s : setTargets)
            if (qstrcmp(s.table, t.table) == 0) return true;
        return false;
    };
    std::vector<ShenumTarget> wanted;
    bool missing = false;
    for (const ShenumTarget& t : candidates) {
        const QString table = tableOf(t, year);
        const bool named = names(*definition, table);
        // Example: a 2011 sb31 trigger names only sb302011 and the set is {sbb1}. sb30 is kept
        // because it is named, sbb1 is wanted and marks the trigger as missing one, and sb3w and
        // sbmt are skipped. The trigger is rebuilt for sb30 and sbb1, where their columns exist.
        if (!(inSet(t) || named)) continue;
        if (!hasColumns(f, table, QString::fromLatin1(t.prefix), words)) continue;
        wanted.push_back(t);
        if (!named) missing = true;
    }
    if (!missing) return;
    replaceTrigger(f, year, head, text(year, wanted));
}

QString yearForeignKeyText(const YearForeignKey& key, const QString& year) {
    // Example: the sb30YYYY entry for 2011 gives ALTER TABLE "DBA"."sb302011" ADD FOREIGN KEY
    // "sb312011_fk" ("cs0_clmnum","cs0_cseq","cs0_hosnum") REFERENCES "DBA"."sb312011"
    // ("cs1_clmnum","cs1_cseq","cs1_hosnum") on update cascade on delete cascade.
    return QStringLiteral("ALTER TABLE \"DBA\".\"") + withYear(key.child, year) + QStringLiteral("\" ADD FOREIGN KEY \"") +
           withYear(key.name, year) + QStringLiteral("\" (") + quotedList(key.childColumns) +
           QStringLiteral(") REFERENCES \"DBA\".\"") + withYear(key.parent, year) + QStringLiteral("\" (") +
           quotedList(key.parentColumns) + QStringLiteral(") on update cascade on delete cascade");
}

QString sb31TriggerText(const QString& year, const std::vector<ShenumTarget>& targets) {
    return triggerText(year, "sb31", "cs1", kSb31Words, targets);
}

QString sh00TriggerText(const QString& year, const std::vector<ShenumTarget>& targets) {
    return triggerText(year, "sh00", "csr", kSh00Words, targets);
}

const std::vector<ShenumTarget>& sb31ShenumTargets() { return kSb31Targets; }

// Empty when the sb31 head, or every target, lacks its columns; replaceTrigger then sends nothing.
QString sb31TriggerTextForExisting(form::TForm1& f, const QString& year, const std::vector<ShenumTarget>& targets) {
    return existingTargetsText(f, year, "sb31", "cs1", kSb31Words, targets, &sb31TriggerText);
}

QString sh00TriggerTextForExisting(form::TForm1& f, const QString& year, const std::vector<ShenumTarget>& targets) {
    return existingTargetsText(f, year, "sh00", "csr", kSh00Words, targets, &sh00TriggerText);
}

void Add_YearForeignKey(form::TForm1& f, const QString& year) {
    // Each statement is guarded, so a key that already exists, or a table the year lacks, does not
    // stop the remaining keys.
    for (const YearForeignKey& key : kRollOverKeys) form::guarded(f.adoQry, yearForeignKeyText(key, year));
}

void Add_YearTrigger(form::TForm1& f, const QString& year) {
    // sb31 is handled before sh00. A call with empty text leaves that head's trigger as it is.
    replaceTrigger(f, year, "sb31", sb31TriggerTextForExisting(f, year, kSb31Targets));
    replaceTrigger(f, year, "sh00", sh00TriggerTextForExisting(f, year, kRollOverSh00Targets));
}

void YearAddBox(form::TForm1& f) {
    const QString target = f.edit(QStringLiteral("edtDaeYear")).text;
    // The tables come first, because the keys and triggers that follow name the target year's
    // tables and the server refuses names it cannot find.
    Add_YearTable(f, f.edit(QStringLiteral("edtGijunYear")).text, target);
    Add_YearForeignKey(f, target);
    Add_YearTrigger(f, target);
}

// Year 2008 takes makeTrigger's branch in which the sh00 head also passes tr_sh00updateshenum.
void AddTrigger2008Box(form::TForm1& f) { Add_YearTrigger(f, QStringLiteral("2008")); }

}  // namespace yearly
