/*
 * Loads, merges and writes the fee price lists. FeeTable builds the six table layouts once and
 * passes them to the shared list code. loadGroup turns three list descriptions into bulk loads
 * from the form's file boxes, for Load_Ysuga and Load_YsugaTmp. Merge_YsugaTmp folds each
 * incremental table into its full one, but only after Load_YsugaTmp loaded it in the same run. The
 * Put_ functions replace single rows through adoIns.
 */
#include "prices/fee_lists.h"

#include "form/form1.h"

#include <map>

namespace prices {

namespace {

// Builds one of the six identical layouts. The fourteen columns are in the order FeeRow::values
// and TwoPriceRow produce them. The third value is true for the first eight columns and false for
// the last six. The one index on bys_name takes the given index name.
ListTable feeTable(const char* name, const char* index) {
    return {name,
            {
                {"bys_code", "varchar(10)", true},  {"bys_date", "char(8)", true},
                {"bys_hang", "char(2)", true},      {"bys_mok", "char(2)", true},
                {"bys_gubun1", "char(1)", true},    {"bys_gubun2", "char(1)", true},
                {"bys_name", "varchar(150)", true}, {"bys_danga", "integer", true},
                {"bys_gajum", "varchar(10)", false}, {"bys_susul", "varchar(1)", false},
                {"bys_useend", "varchar(8)", false}, {"bys_bo100", "varchar(1)", false},
                {"bys_adrggu", "varchar(1)", false}, {"bys_state", "varchar(3)", false},
            },
            {{index, "bys_name"}}};
}

// Appended once for each list that fails, so LoadErrors can hold it several times, each ending in
// CR LF. It is also handed to LoadListTable.
const QString kLoadError = QStringLiteral("청구수가 로드오류\r\n");

struct FeeList {
    const char* table;
    const char* box;
    const char* status;
    const char* pattern;   // the files of the list, named when the box names none
};

// One group of fee lists: the clinic's first, then the hospital's and the oriental one.
void loadGroup(form::TForm1& f, const std::vector<FeeList>& lists) {
    // Without the oriental flag the last entry is left out of the count, so its file is neither
    // tested nor loaded. Callers must keep the oriental list last.
    const bool oriental = f.HosHanbang == QLatin1String("Y");
    const size_t count = oriental ? lists.size() : lists.size() - 1;
    // Every file is tested before any list is touched.
    QStringList files;
    for (size_t i = 0; i < count; ++i)
        files << ListFile(f.edit(QLatin1String(lists[i].box)).text, FileTest::AsWritten);
    // The clinic list is the first entry. Without its file the group stops before any load, and
    // the other tested lists are only marked as not loaded.
    if (files[0].isEmpty()) {
        ListMissing(f, QStringLiteral("청구수가 파일이 없습니다.\r파일을 "), QLatin1String(lists[0].table),
                    f.edit(QLatin1String(lists[0].box)).text, QLatin1String(lists[0].pattern));
        for (size_t i = 1; i < count; ++i) ListNotLoaded(f, QLatin1String(lists[i].table));
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        ShowStatus(f, QString::fromUtf8(lists[i].status));
        // A missing later file does not stop the group: the lists after it still load.
        if (files[int(i)].isEmpty()) {
            f.LoadErrors += kLoadError;   // the list stays as it was
            ListNotLoaded(f, QLatin1String(lists[i].table));
            const QString box = f.edit(QLatin1String(lists[i].box)).text;
            f.LeaveUndone(ListFileName(box, QLatin1String(lists[i].pattern)), ListFileNotRegular(box));
        } else {
            LoadListTable(f, FeeTable(QLatin1String(lists[i].table)), files[int(i)], kLoadError);
        }
    }
    ClearStatus(f);
}

}  // namespace

const ListTable& FeeTable(const QString& name) {
    // Built on the first call and kept for the whole run, so every returned reference points into
    // the same map and stays valid.
    static const std::map<QString, ListTable> tables = [] {
        std::map<QString, ListTable> m;
        for (const auto& [table, index] : std::vector<std::pair<const char*, const char*>>{
                 {"ysuga", "ysuga_idx1"},
                 {"ysuga2", "ysuga2_idx1"},
                 {"ysuga3", "ysuga3_idx1"},
                 {"ysuga_tmp", "ysuga_tmp_idx1"},
                 {"ysuga2_tmp", "ysuga2_tmp_idx1"},
                 {"ysuga3_tmp", "ysuga3_tmp_idx1"}})
            m.emplace(QString::fromLatin1(table), feeTable(table, index));
        return m;
    }();
    const auto it = tables.find(name);
    // An unknown name, for example "ysuga4", throws instead of returning a layout.
    if (it == tables.end()) throw form::RunError(QStringLiteral("알 수 없는 수가 테이블: ") + name);
    return it->second;
}

void Load_Ysuga(form::TForm1& f) {
    loadGroup(f, {{"ysuga", "edt_ynsuga", " 청구 수가 로드중...", "ynsuga20*.dat"},
                  {"ysuga2", "edt_ybsuga", " 청구 수가 로드중...", "ybsuga20*.dat"},
                  {"ysuga3", "edt_yhsuga", " 한방청구 수가 로드중...", "yhsuga20*.dat"}});
}

void Load_YsugaTmp(form::TForm1& f) {
    loadGroup(f, {{"ysuga_tmp", "edt_ynsuga_tmp", " 청구 수가 로드중...", "tmp_ynsuga20*.dat"},
                  {"ysuga2_tmp", "edt_ybsuga_tmp", " 청구 수가 로드중...", "tmp_ybsuga20*.dat"},
                  {"ysuga3_tmp", "edt_yhsuga_tmp", " 한방 청구 수가 로드중...", "tmp_yhsuga20*.dat"}});
}

void Merge_YsugaTmp(form::TForm1& f) {
    // Only the incremental lists this program run loaded: rows an earlier run staged were
    // merged then, and would take a newer list's prices back.
    const bool oriental = f.HosHanbang == QLatin1String("Y");
    for (const auto& [from, into] : {std::pair{"ysuga_tmp", "ysuga"}, std::pair{"ysuga2_tmp", "ysuga2"},
                                     std::pair{"ysuga3_tmp", "ysuga3"}}) {
        // The oriental pair is skipped without HosHanbang "Y", as in loadGroup, which leaves that
        // list out there.
        if (QLatin1String(into) == QLatin1String("ysuga3") && !oriental) continue;
        if (ListLoaded(f, QLatin1String(from)))
            MergeListTable(f, QLatin1String(from), FeeTable(QLatin1String(into)));
    }
}

void Put_YsugaRow(form::TForm1& f, const QStringList& values) {
    // Only the first fourteen values are passed, so any extra values a caller adds are dropped.
    PutListRow(f.adoIns, FeeTable(QStringLiteral("ysuga")), values.mid(0, 14));
}

void Put_Ysuga2Row(form::TForm1& f, const QStringList& values) {
    PutListRow(f.adoIns, FeeTable(QStringLiteral("ysuga2")), values.mid(0, 14));
}

void Put_Ysuga3Row(form::TForm1& f, const QStringList& values) {
    PutListRow(f.adoIns, FeeTable(QStringLiteral("ysuga3")), values.mid(0, 14));
}

}  // namespace prices
