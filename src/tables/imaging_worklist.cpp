#include "tables/imaging_worklist.h"

#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

const QString kMwl = QStringLiteral(
    "CREATE TABLE \"DBA\".\"mwl\" (\n"
    " \"MWL_KEY\" integer NOT NULL,\n"
    " \"TRIGGER_DTTM\" varchar(14) NOT NULL,\n"
    " \"REPLICA_DTTM\" varchar(14) NOT NULL,\n"
    " \"EVENT_TYPE\" varchar(32) NULL,\n"
    " \"CHARACTER_SET\" varchar(32) NOT NULL,\n"
    " \"SCHEDULED_AETITLE\" varchar(16) NOT NULL,\n"
    " \"SCHEDULED_DTTM\" varchar(14) NOT NULL,\n"
    " \"SCHEDULED_MODALITY\" varchar(8) NOT NULL,\n"
    " \"SCHEDULED_STATION\" varchar(32) NULL,\n"
    " \"SCHEDULED_LOCATION\" varchar(32) NOT NULL,\n"
    " \"SCHEDULED_PROC_ID\" varchar(32) NOT NULL,\n"
    " \"SCHEDULED_PROC_DESC\" varchar(64) NOT NULL,\n"
    " \"SCHEDULED_ACTION_CODES\" varchar(256) NOT NULL,\n"
    " \"SCHEDULED_PROC_STATUS\" varchar(32) NOT NULL,\n"
    " \"PREMEDICATION\" varchar(32) NULL,\n"
    " \"CONTRAST_AGENT\" varchar(32) NULL,\n"
    " \"REQUESTED_PROC_ID\" varchar(32) NOT NULL,\n"
    " \"REQUESTED_PROC_DESC\" varchar(64) NOT NULL,\n"
    " \"REQUESTED_PROC_CODES\" varchar(256) NOT NULL,\n"
    " \"REQUESTED_PROC_PRIORITY\" varchar(32) NULL,\n"
    " \"REQUESTED_PROC_REASON\" varchar(64) NULL,\n"
    " \"REQUESTED_PROC_COMMENTS\" varchar(256) NULL,\n"
    " \"STUDY_INSTANCE_UID\" varchar(64) NOT NULL,\n"
    " \"PROC_PLACER_ORDER_NO\" varchar(32) NULL,\n"
    " \"PROC_FILLER_ORDER_NO\" varchar(64) NULL,\n"
    " \"ACCESSION_NO\" varchar(32) NOT NULL,\n"
    " \"ATTEND_DOCTOR\" varchar(32) NULL,\n"
    " \"PERFORM_DOCTOR\" varchar(32) NULL,\n"
    " \"CONSULT_DOCTOR\" varchar(32) NULL,\n"
    " \"REQUEST_DOCTOR\" varchar(32) NOT NULL,\n"
    " \"REFER_DOCTOR\" varchar(32) NULL,\n"
    " \"REQUEST_DEPARTMENT\" varchar(32) NOT NULL,\n"
    " \"IMAGING_REQUEST_REASON\" varchar(64) NULL,\n"
    " \"IMAGING_REQUEST_COMMENTS\" varchar(256) NULL,\n"
    " \"IMAGING_REQUEST_DTTM\" varchar(14) NOT NULL,\n"
    " \"ISR_PLACER_ORDER_NO\" varchar(32) NULL,\n"
    " \"ISR_FILLER_ORDER_NO\" varchar(32) NULL,\n"
    " \"ADMISSION_ID\" varchar(32) NULL,\n"
    " \"PATIENT_TRANSPORT\" varchar(32) NULL,\n"
    " \"PATIENT_LOCATION\" varchar(32) NULL,\n"
    " \"PATIENT_RESIDENCY\" varchar(32) NULL,\n"
    " \"PATIENT_NAME\" varchar(64) NOT NULL,\n"
    " \"PATIENT_ID\" varchar(32) NOT NULL,\n"
    " \"OTHER_PATIENT_NAME\" varchar(64) NULL,\n"
    " \"OTHER_PATIENT_ID\" varchar(32) NULL,\n"
    " \"PATIENT_BIRTH_DATE\" varchar(8) NOT NULL,\n"
    " \"PATIENT_SEX\" char(1) NULL,\n"
    " \"PATIENT_WEIGHT\" varchar(16) NULL,\n"
    " \"PATIENT_SIZE\" varchar(16) NULL,\n"
    " \"PATIENT_STATE\" varchar(32) NULL,\n"
    " \"CONFIDENTIALITY\" varchar(32) NULL,\n"
    " \"PREGNANCY_STATUS\" varchar(32) NULL,\n"
    " \"MEDICAL_ALERTS\" varchar(32) NULL,\n"
    " \"CONTRAST_ALLERGIES\" varchar(32) NULL,\n"
    " \"SPECIAL_NEEDS\" varchar(32) NULL,\n"
    " \"SPECIALTY\" varchar(32) NULL,\n"
    " \"DIAGNOSIS\" varchar(2048) NULL,\n"
    " \"ADMIT_DTTM\" varchar(14) NULL,\n"
    " \"REGISTER_DTTM\" varchar(14) NULL,\n"
    " PRIMARY KEY (\"MWL_KEY\")\n"
    ")");

}  // namespace

const QString& MwlCreate() { return kMwl; }

// Made only when missing, with no drop; the index goes with a create that succeeded. The text
// goes to the window's and the tool panel's labels, not to the one-click panel's.
void Add_PacsInfinityTable(shell::TForm1& f) {
    static const TableDef t{.name = "mwl",
                            .create = kMwl,
                            .after = {"CREATE INDEX \"mwl_idx1\" ON \"DBA\".\"mwl\" ( \"TRIGGER_DTTM\" ASC, \"PATIENT_ID\" ASC )"},
                            .afterNeedsCreate = true,
                            .noDrop = true};
    TableListScope list(f);
    const QString text = QStringLiteral("PACS 테이블을 생성중입니다. ");
    f.lbl_info.caption = text;
    f.ProcessMessages();
    f.lblToolJackup.caption = text;
    f.ProcessMessages();
    missing(f, f.qry_Field, t);
}

}  // namespace tables
