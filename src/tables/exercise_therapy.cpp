#include "tables/exercise_therapy.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "form/column_list.h"

namespace tables {

namespace {

struct Step {
    form::TableDef def;
    QString info, one;   // the progress texts of lbl_info and lblOneJackup
    QString foreignKey;  // sent on every run, whatever became of the table
};

Step step(const char* name, const char* info, const char* columns, const QStringList& key,
          const QString& foreignKey = {}, const char* one = nullptr) {
    return {form::TableDef{QString::fromUtf8(name),
                     form::createTableText(QString::fromUtf8(name), QString::fromUtf8(columns), key.join(','))},
            QString::fromUtf8(info), QString::fromUtf8(one ? one : info), foreignKey};
}

const std::vector<Step>& steps() {
    static const std::vector<Step> s{
        step("jiwn_treatment", "물리치료 운동치료상세내역 정보 테이블 작업을 진행중 입니다. ",
             "jpt_treatment varchar(50) not null; jpt_use varchar(1);", {}),
        step("jiwn_mmtrom_mt", "물리치료 MMT.ROM 치료결과 정보 테이블 작업을 진행중 입니다. ",
             "jp0_kind varchar(5) not null; jp0_code varchar(10) not null; "
             "jp0_joint varchar(25) not null; jp0_seq smallint not null; jp0_use varchar(1);",
             {"jp0_kind", "jp0_code"}, {}, "물리치료 MMT.ROM 치료결과 정보 정보 테이블 작업을 진행중 입니다. "),
        step("jiwn_mmtrom_dt", "물리치료 MMT.ROM 치료결과 정보 테이블 작업을 진행중 입니다. ",
             "jp1_kind varchar(5) not null; jp1_gcode varchar(10) not null; "
             "jp1_code varchar(10) not null; jp1_motion varchar(40) not null; "
             "jp1_seq smallint not null; jp1_use varchar(1);",
             {"jp1_kind", "jp1_gcode", "jp1_code"},
             form::foreignKeyText("jiwn_mmtrom_dt", "jiwn_mmtrom_mt_fk", {"jp1_kind", "jp1_gcode"}, "jiwn_mmtrom_mt",
                            {"jp0_kind", "jp0_code"})),
        step("jiwn_ptcommon", "물리치료 jiwn_ptcommon 정보 테이블 작업을 진행중 입니다. ",
             "rpm_code varchar(4) not null; rpm_gubun char(1) not null = '0'; rpm_name varchar(20); "
             "rpm_common varchar(400);",
             {"rpm_code", "rpm_gubun"}),
        step("jiwn_ptrpt_mt", "물리치료 MMT.ROM 치료결과 Report 정보 테이블 작업을 진행중 입니다. ",
             "jpr0_kind varchar(5) not null; jpr0_ptno varchar(15) not null; "
             "jpr0_date varchar(8) not null; jpr0_name varchar(15) not null; "
             "jpr0_resno varchar(13) not null; jpr0_yage smallint; jpr0_mage smallint; "
             "jpr0_sex char(1); jpr0_medroom varchar(3); jpr0_kwa varchar(3); "
             "jpr0_byungdong varchar(4); jpr0_room varchar(4); jpr0_etc varchar(100); "
             "jpr0_cure_uid varchar(10) = ''; jpr0_cure_name varchar(14) = ''; jpr0_mngrno varchar(1);",
             {"jpr0_kind", "jpr0_ptno", "jpr0_date"}),
        step("jiwn_ptrpt_dt", "물리치료 jiwn_ptrpt_dt 정보 테이블 작업을 진행중 입니다. ",
             "jpr1_kind varchar(5) not null; jpr1_ptno varchar(15) not null; "
             "jpr1_date varchar(8) not null; jpr1_gcode varchar(10) not null; "
             "jpr1_code varchar(10) not null; jpr1_mmt_rt varchar(10); jpr1_mmt_lt varchar(10); "
             "jpr1_rom_rt varchar(10); jpr1_rom_lt varchar(10);",
             {"jpr1_kind", "jpr1_ptno", "jpr1_date", "jpr1_gcode", "jpr1_code"},
             form::foreignKeyText("jiwn_ptrpt_dt", "jiwn_ptrpt_mt_fk", {"jpr1_kind", "jpr1_ptno", "jpr1_date"},
                            "jiwn_ptrpt_mt", {"jpr0_kind", "jpr0_ptno", "jpr0_date"})),
        step("jiwn_ptrpt_mt1", "물리치료 jiwn_ptrpt_mt1 정보 테이블 작업을 진행중 입니다. ",
             "jpr0_ptno varchar(15) not null; jpr0_date varchar(8) not null; "
             "jpr0_name varchar(15) not null; jpr0_resno varchar(13) not null; jpr0_yage smallint; "
             "jpr0_mage smallint; jpr0_sex char(1); jpr0_medroom varchar(3); jpr0_kwa varchar(3); "
             "jpr0_byungdong varchar(4); jpr0_room varchar(4); jpr0_a1 varchar(50); "
             "jpr0_a2 varchar(3); jpr0_a3 varchar(30); jpr0_b1 varchar(1); jpr0_b2 varchar(1); "
             "jpr0_b3 varchar(1); jpr0_f1 varchar(200); jpr0_g1 varchar(100); jpr0_g2 varchar(100); "
             "jpr0_g3 varchar(100); jpr0_h1 varchar(100); jpr0_h2 varchar(100); jpr0_i1 varchar(250); "
             "jpr0_cure_uid varchar(10) = ''; jpr0_cure_name varchar(14) = ''; jpr0_mngrno varchar(1);",
             {"jpr0_ptno", "jpr0_date"}),
        step("jiwn_ptrpt_dt1", "물리치료 jiwn_ptrpt_dt1 정보 테이블 작업을 진행중 입니다. ",
             "jpr1_ptno varchar(15) not null; jpr1_date varchar(8) not null; "
             "jpr1_date2 varchar(8) not null; jpr1_ue_rt varchar(5); jpr1_ue_lt varchar(5); "
             "jpr1_le_rt varchar(5); jpr1_le_lt varchar(5); jpr1_101 varchar(3); jpr1_102 varchar(3); "
             "jpr1_103 varchar(3); jpr1_104 varchar(3); jpr1_105 varchar(3); jpr1_106 varchar(3); "
             "jpr1_107 varchar(3); jpr1_108 varchar(3); jpr1_109 varchar(3); jpr1_110 varchar(3);",
             {"jpr1_ptno", "jpr1_date", "jpr1_date2"},
             form::foreignKeyText("jiwn_ptrpt_dt1", "jiwn_ptrpt_mt1_fk", {"jpr1_ptno", "jpr1_date"}, "jiwn_ptrpt_mt1",
                            {"jpr0_ptno", "jpr0_date"})),
    };
    return s;
}

}  // namespace

void Add_WoonDongTable(form::TForm1& f) {
    // A site without the option column ends the run here, before any table is touched.
    form::exec(f.qry_Field, QStringLiteral("update optioninfo set xpt_jiwn10 = ''"));
    for (const Step& s : steps()) {
        {
            form::TableListScope list(f);
            f.lbl_info.caption = s.info;
            f.ProcessMessages();
            f.lblOneJackup.caption = s.one;
            f.ProcessMessages();
            missingOrEmpty(f, f.qry_Field, s.def);
        }
        // A key that failed once (or exists) is offered again on every run.
        if (!s.foreignKey.isEmpty()) form::guarded(f.qry_Field, s.foreignKey);
    }
}

}  // namespace tables
