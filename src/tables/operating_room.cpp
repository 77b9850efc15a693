/*
 * Defines the operating-room work list waitop and nine code tables, passes each in turn to the
 * missing-or-empty rule, and seeds two of them. tables() builds the ten TableDefs once, in vector
 * order. jiwn_oproom and jiwn_opsusul carry foreign keys to tables listed before them, and
 * jiwn_opmachjong carries the twelve kAnaesthesia inserts as its after statements. Add_OpTable
 * walks the vector with one table-list scope per table. On every run it offers the kPositions rows
 * to jiwn_oppostion, and it offers kind '12' to jiwn_opmachjong when missingOrEmpty returns false.
 */
#include "tables/operating_room.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "form/column_list.h"

namespace tables {

namespace {

// The code goes into jop_code, a char(2) key. Names are placed between single quotes as written,
// so a name must not contain one.
const char* const kPositions[][2] = {
    {"01", "Supine Position"}, {"02", "Dorsal Position"}, {"03", "Trendelenburg Position"},
    {"04", "Reverse Trendelenburg Position"}, {"05", "Lithotomy Position"}, {"06", "Semi_fowler`s Position"},
    {"07", "Fowler`s Position"}, {"08", "Sitting Position"}, {"09", "Prone Position"},
    {"10", "Jack-Knife Position"}, {"11", "Lateral Position"},
};

// Each row is code, edicode and name; code with edicode is the table's key, so one edicode such as
// L1211 can appear under several codes.
const char* const kAnaesthesia[][3] = {
    {"01", "L1211", "Circle with Endotracheal"}, {"02", "L1211", "Circle with LMA"},
    {"03", "L1212", "Circle with MASK"}, {"04", "L1211", "NRB with Endotracheal"},
    {"05", "L1212", "NRB with MASK"}, {"06", "L0101", "Gen IV"}, {"07", "L1213", "Spinal"},
    {"08", "L1214", "Epidural"}, {"09", "L1215", "BPB"}, {"10", "L1214", "Caudal"},
    {"11", "L0102", "IV Regional"}, {"12", "L0102", "Local"},
};

// Requires 0 <= i < 12, with no bounds check. For i = 6 it yields values ('07', 'L1213',
// 'Spinal').
QString anaesthesiaInsert(int i) {
    return QStringLiteral("insert into jiwn_opmachjong (jom_code, jom_edicode, jom_name) values ('%1', '%2', '%3')")
        .arg(QString::fromUtf8(kAnaesthesia[i][0]), QString::fromUtf8(kAnaesthesia[i][1]),
             QString::fromUtf8(kAnaesthesia[i][2]));
}

form::TableDef def(const char* name, const QString& columns, const QStringList& key, const QStringList& after = {}) {
    // The key names are joined with commas, so {"jor_scode", "jor_code"} becomes
    // "jor_scode,jor_code", the form the other files pass directly.
    return {QString::fromUtf8(name), form::createTableText(QString::fromUtf8(name), columns, key.join(',')), after};
}

const std::vector<form::TableDef>& tables() {
    // The lambda runs once, on the first call, and its vector is kept for the rest of the run.
    static const std::vector<form::TableDef> t = [] {
        QStringList anaesthesia;
        // The bound 12 matches the row count of kAnaesthesia, so adding or removing a row means
        // changing both.
        for (int i = 0; i < 12; ++i) anaesthesia << anaesthesiaInsert(i);
        // The order is needed: jiwn_opsil comes before jiwn_oproom, and jiwn_opsusulkind before
        // jiwn_opsusul, so each referenced table has already been handled when the foreign key
        // that names it is sent.
        return std::vector<form::TableDef>{
            def("waitop",
                "jow_regno integer not null; jow_kind char(2) not null; jow_reg_date char(8) not null; "
                "jow_ch_date char(8) not null; jow_ptno varchar(15) not null; "
                "jow_medroom varchar(3) not null; jow_kwa varchar(3) not null; jow_seq smallint not null; "
                "jow_iwgu varchar(1) = ''; jow_waitgu char(1) not null; jow_jogubun char(2) not null; "
                "jow_name varchar(14); jow_resno char(13) not null; jow_age char(3); jow_sex char(1); "
                "jow_op_silcd char(2); jow_op_silnm varchar(30); jow_op_roomcd char(2); "
                "jow_op_roomnm varchar(30); jow_op_code varchar(10); jow_op_name varchar(100); "
                "jow_jindancode varchar(5); jow_jindan varchar(100); jow_op_code2 varchar(10); "
                "jow_op_name2 varchar(100); jow_jindancode2 varchar(5); jow_jindan2 varchar(100); "
                "jow_position varchar(2); jow_ready varchar(10); jow_ma_gubun char(2); "
                "jow_ma_gasan varchar(2); jow_ma_sttime char(4); jow_ma_endtime char(4); "
                "jow_ma_time char(4); jow_ma_edi varchar(8); jow_ma_given varchar(30); "
                "jow_ma_dr varchar(14); jow_ma_nurse varchar(14); jow_ma_nurse2 varchar(14); "
                "jow_break varchar(12); jow_op_dr varchar(14); jow_op_assis1 varchar(14); "
                "jow_op_assis2 varchar(14); jow_nurse varchar(14); jow_nurse2 varchar(14); "
                "jow_op_time char(4); jow_op_time1 char(4); jow_op_time2 char(4); jow_memo varchar(200); "
                "jow_byungdong char(3); jow_room char(4); jow_order_id varchar(10); "
                "jow_user_id varchar(10);",
                {"jow_regno", "jow_ch_date", "jow_seq"}),
            def("jiwn_opsil", "jos_code char(2) not null; jos_name varchar(40);", {"jos_code"}),
            def("jiwn_oproom", "jor_scode char(2) not null; jor_code char(2) not null; jor_name varchar(40);",
                {"jor_scode", "jor_code"},
                {form::foreignKeyText("jiwn_oproom", "jiwn_opsil_fk1", {"jor_scode"}, "jiwn_opsil", {"jos_code"},
                                "on delete cascade on update cascade")}),
            def("jiwn_opsusulkind", "jok_code char(5) not null; jok_name varchar(150);", {"jok_code"}),
            def("jiwn_opsusul",
                "jos_kind char(5) not null; jos_code char(5) not null; jos_edicode varchar(5); "
                "jos_name varchar(150);",
                {"jos_kind", "jos_code"},
                {form::foreignKeyText("jiwn_opsusul", "jiwn_opsusulkind_fk1", {"jos_kind"}, "jiwn_opsusulkind", {"jok_code"})}),
            def("jiwn_opb1", "jo1_code char(5) not null; jo1_name varchar(150);", {"jo1_code"}),
            def("jiwn_oppostion", "jop_code char(2) not null; jop_name varchar(150);", {"jop_code"}),
            def("jiwn_opassist", "joa_code char(2) not null; joa_name varchar(40);", {"joa_code"}),
            def("jiwn_opganho", "jog_code char(2) not null; jog_name varchar(40);", {"jog_code"}),
            def("jiwn_opmachjong",
                "jom_code char(2) not null; jom_edicode char(5) not null; jom_name varchar(40);",
                {"jom_code", "jom_edicode"}, anaesthesia),
        };
    }();
    return t;
}

}  // namespace

void Add_OpTable(form::TForm1& f) {
    for (const form::TableDef& t : tables()) {
        // Declared inside the loop, so each table's scope closes at the end of its iteration.
        form::TableListScope list(f);
        // waitop gets the surgery text, and the nine code tables get the operating-room text.
        progress(f, t.name == QLatin1String("waitop") ? QStringLiteral("수술 테이블 작업을 진행중 입니다. ")
                                                       : QStringLiteral("수술실 테이블 작업을 진행중 입니다. "),
                 form::Labels::MainOneTool);
        // Only the jiwn_opmachjong branch reads the result. Its insert names no columns, so it
        // depends on the column order jom_code, jom_edicode, jom_name.
        const bool created = missingOrEmpty(f, f.qry_Field, t);
        if (t.name == QLatin1String("jiwn_oppostion")) {
            // Every run: the key refuses a code that is there, so edited names stay.
            for (const auto& p : kPositions)
                form::guarded(f.qry_Field, QStringLiteral("insert into jiwn_oppostion (jop_code, jop_name) values ('%1', '%2')")
                                         .arg(QString::fromUtf8(p[0]), QString::fromUtf8(p[1])));
        } else if (t.name == QLatin1String("jiwn_opmachjong") && !created) {
            // A table from before kind "12" receives it; other deleted kinds stay deleted.
            form::guarded(f.qry_Field, QStringLiteral("insert into jiwn_opmachjong values ('12', 'L0102', 'Local')"));
        }
    }
}

}  // namespace tables
