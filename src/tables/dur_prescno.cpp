#include "tables/dur_prescno.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

void Add_DurPrescnoTable(form::TForm1& f) {
    static const form::TableDef t{"dur_prescno",
                            "CREATE TABLE \"DBA\".\"dur_prescno\" (\n"
                            " \"odn_regno\" integer NOT NULL,\n"
                            " \"odn_kind\" char(2) NOT NULL,\n"
                            " \"odn_ch_date\" varchar(8) NOT NULL,\n"
                            " \"odn_ptno\" varchar(15) NOT NULL,\n"
                            " \"odn_medroom\" varchar(3) NULL,\n"
                            " \"odn_kwa\" varchar(3) NULL,\n"
                            " \"odn_presc_seq\" varchar(5) NULL DEFAULT '',\n"
                            " \"odn_gubun\" varchar(2) NULL,\n"
                            " PRIMARY KEY (\"odn_regno\",\"odn_kind\",\"odn_ch_date\",\"odn_kwa\")\n"
                            ")",
                            {"CREATE INDEX \"dur_prescno_idx1\" ON \"DBA\".\"dur_prescno\" ( \"odn_ch_date\" ASC )"}};
    form::TableListScope list(f);
    progress(f, "처방전간 DUR 발급번호 테이블 작업을 진행중 입니다. ", form::Labels::MainOne);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace tables
