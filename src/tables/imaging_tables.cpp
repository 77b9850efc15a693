/*
 * Holds the create texts of the tables for imaging orders and results, the image-reading report
 * and its phrases, the notice board and the image register, and passes each to the
 * missing-or-empty rule. form::createTableText turns each column list and key into a static
 * TableDef that is built on the first call only; reflex_rpt's list is assembled in a loop. step
 * shows the text on the MainOneTool labels and calls missingOrEmpty. listedStep wraps one step in
 * its own table-list scope, while Add_PacsTable opens one scope for all three of its tables.
 * mwlCreateText is also read by Add_PacsInfinityTable.
 */
#include "tables/imaging_tables.h"

#include "form/column_list.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// The worklist's date-time columns are texts of 14 characters; the PACS reads them as such.
const char* const kMwlColumns =
    "MWL_KEY integer not null; TRIGGER_DTTM, REPLICA_DTTM varchar(14) not null;"
    "EVENT_TYPE varchar(32); CHARACTER_SET varchar(32) not null; SCHEDULED_AETITLE varchar(16) not null;"
    "SCHEDULED_DTTM varchar(14) not null; SCHEDULED_MODALITY varchar(8) not null;"
    "SCHEDULED_STATION varchar(32); SCHEDULED_LOCATION, SCHEDULED_PROC_ID varchar(32) not null;"
    "SCHEDULED_PROC_DESC varchar(64) not null; SCHEDULED_ACTION_CODES varchar(256) not null;"
    "SCHEDULED_PROC_STATUS varchar(32) not null; PREMEDICATION, CONTRAST_AGENT varchar(32);"
    "REQUESTED_PROC_ID varchar(32) not null; REQUESTED_PROC_DESC varchar(64) not null;"
    "REQUESTED_PROC_CODES varchar(256) not null; REQUESTED_PROC_PRIORITY varchar(32);"
    "REQUESTED_PROC_REASON varchar(64); REQUESTED_PROC_COMMENTS varchar(256);"
    "STUDY_INSTANCE_UID varchar(64) not null; PROC_PLACER_ORDER_NO varchar(32);"
    "PROC_FILLER_ORDER_NO varchar(64); ACCESSION_NO varchar(32) not null;"
    "ATTEND_DOCTOR, PERFORM_DOCTOR, CONSULT_DOCTOR varchar(32); REQUEST_DOCTOR varchar(32) not null;"
    "REFER_DOCTOR varchar(32); REQUEST_DEPARTMENT varchar(32) not null; IMAGING_REQUEST_REASON varchar(64);"
    "IMAGING_REQUEST_COMMENTS varchar(256); IMAGING_REQUEST_DTTM varchar(14) not null;"
    "ISR_PLACER_ORDER_NO, ISR_FILLER_ORDER_NO, ADMISSION_ID, PATIENT_TRANSPORT, PATIENT_LOCATION,"
    " PATIENT_RESIDENCY varchar(32); PATIENT_NAME varchar(64) not null; PATIENT_ID varchar(32) not null;"
    "OTHER_PATIENT_NAME varchar(64); OTHER_PATIENT_ID varchar(32); PATIENT_BIRTH_DATE varchar(8) not null;"
    "PATIENT_SEX char(1); PATIENT_WEIGHT, PATIENT_SIZE varchar(16); PATIENT_STATE, CONFIDENTIALITY,"
    " PREGNANCY_STATUS, MEDICAL_ALERTS, CONTRAST_ALLERGIES, SPECIAL_NEEDS, SPECIALTY varchar(32);"
    "DIAGNOSIS varchar(2048); ADMIT_DTTM, REGISTER_DTTM varchar(14)";

// ReqPhysicanID and PhysicanID are spelled so: the PACS reads these names.
const char* const kResOrderColumns =
    "ResOrderKey varchar(17) not null; OrderClass char(3) not null; PatientID varchar(64) not null;"
    "AccessNumber varchar(16) not null; KpatientName varchar(64) not null; EPatientName varchar(64);"
    "DateOfBirth varchar(8); PatientSex char(3); PatientClass char(1); Modality, ModalityCode, ExamCode varchar(16);"
    "ExamDescription varchar(64); StationAE varchar(16); ReqPhysicanID, ReqPhysicianName, PhysicianID,"
    " PhysicianName varchar(32); OrderDept, OrderWard varchar(16); InsertDate, OrderDate varchar(14);"
    "StudyDate varchar(14) not null; AdmitDate, DischargeDate varchar(14); SicknessName varchar(200);"
    "SicknessCode varchar(16); ClinicalComment, ExamReason varchar(200); ProcDesc varchar(64);"
    "ReadCompTime varchar(14); ResStatus char(1) not null = 'N'; ResStatusPolling char(1) = 'N';"
    "ReadingPriority integer = 0; HisAddedInfo1, HisAddedInfo2, HisAddedInfo3 varchar(255);"
    "PhysicanID varchar(32)";

// This list has no OrderClass, StationAE, Sickness, ClinicalComment, ExamReason, ProcDesc,
// ResStatus or HisAddedInfo columns. It also has no PhysicianID: PhysicanID sits in the group with
// ReqPhysicanID, whereas the order table has both names. AccessNumber becomes unique through the
// after statements in Add_PacsTable.
const char* const kResResultColumns =
    "ResResultKey varchar(17) not null; PatientID varchar(64) not null; AccessNumber varchar(16) not null;"
    "KpatientName varchar(64) not null; EPatientName varchar(64); DateOfBirth varchar(8); PatientSex char(3);"
    "PatientClass char(1); Modality, ModalityCode, ExamCode varchar(16); ExamDescription varchar(64);"
    "ReqPhysicanID, ReqPhysicianName, PhysicanID, PhysicianName varchar(32); OrderDept, OrderWard varchar(16);"
    "InsertDate, OrderDate varchar(14); StudyDate varchar(14) not null; AdmitDate, DischargeDate varchar(14);"
    "ResultStatus varchar(8); ReadingDate varchar(14); ReadingDoctor1, ReadingDoctor2 varchar(32);"
    "ConfirmDate varchar(14); SectionCode, ReadingCode varchar(8);"
    "Opinion, Opinion1, Opinion2, Opinion3, Result varchar(2000); ResInsId varchar(32)";

// The report's head, then six groups of eight columns that place up to six image objects.
QString reflexRptColumns() {
    // The head ends in a semicolon, so the first appended group starts a new column group. The
    // head has twelve columns, and the loop adds forty-eight, for sixty in all.
    QString list = QStringLiteral(
        "drr_mngrno varchar(1) not null; drr_ptno varchar(15) not null; drr_serial integer not null;"
        "drr_examdate varchar(8) not null; drr_name varchar(14) not null; drr_resno varchar(13);"
        "drr_sex char(1); drr_age varchar(3); drr_opinion varchar(400); drr_doctor varchar(14);"
        "drr_license varchar(10); drr_prndate varchar(8);");
    for (int n = 1; n <= 6; ++n) {
        const QString i = QString::number(n);
        // Path 1 is varchar(20) with an empty default. Paths 2 to 5 are varchar(25) with an empty
        // default, and path 6 is varchar(25) with no default.
        const QString path = n == 1 ? QStringLiteral("varchar(20) = ''")
                             : n < 6 ? QStringLiteral("varchar(25) = ''")
                                     : QStringLiteral("varchar(25)");
        // A two-argument arg replaces every %1 with the number and %2 with the path type. For n =
        // 3 it appends: drr_objpath3 varchar(25) = ''; drr_objwidth3, drr_objheight3,
        // drr_objleft3, drr_objtop3, drr_objsizex3, drr_objsizey3 smallint = 0; drr_objzoom3 float
        // = 0.0;
        list += QStringLiteral("drr_objpath%1 %2; drr_objwidth%1, drr_objheight%1, drr_objleft%1, drr_objtop%1,"
                               " drr_objsizex%1, drr_objsizey%1 smallint = 0; drr_objzoom%1 float = 0.0;")
                    .arg(i, path);
    }
    return list;
}

// Name and table are quoted and placed in the DBA schema, but the columns go in as given, so
// callers quote them and add the direction themselves, as Add_PacsTable does. QLatin1String reads
// the texts as Latin-1.
QString index(const char* name, const char* table, const char* columns) {
    return QStringLiteral("CREATE INDEX \"%1\" ON \"DBA\".\"%2\" (%3)")
        .arg(QLatin1String(name), QLatin1String(table), QLatin1String(columns));
}

// Shows the table's text on the three labels, then the missing-or-empty rule.
void step(form::TForm1& f, const form::TableDef& t, const QString& text) {
    // Opens no scope of its own; listedStep or the caller supplies one.
    progress(f, text, form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, t);
}

// The same with a table list of its own.
void listedStep(form::TForm1& f, const form::TableDef& t, const QString& text) {
    form::TableListScope list(f);
    step(f, t, text);
}

}  // namespace

// A new string is built on each call. The two static TableDefs that use it, here and in the
// worklist task, each build it once.
QString mwlCreateText() { return form::createTableText("mwl", kMwlColumns, "MWL_KEY"); }

void Add_PacsTable(form::TForm1& f) {
    // No after statements here; the worklist task's definition of mwl is the one that adds
    // mwl_idx1.
    static const form::TableDef mwl{"mwl", mwlCreateText()};
    static const form::TableDef order{"ResOrderTab",
                                form::createTableText("ResOrderTab", kResOrderColumns, "ResOrderKey")};
    // The order table's index comes in the result table's branch: it follows the result table,
    // whatever became of the order table.
    static const form::TableDef result{
        "ResResultTab",
        form::createTableText("ResResultTab", kResResultColumns, "ResResultKey"),
        {"ALTER TABLE \"DBA\".\"ResResultTab\" ADD UNIQUE (\"AccessNumber\")",
         index("ResOrder_idx1", "ResOrderTab", "\"AccessNumber\" ASC,\"PatientID\" ASC"),
         index("ResResultTab_idx1", "ResResultTab", "\"AccessNumber\" ASC,\"PatientID\" ASC")}};
    // One scope covers all three steps, where listedStep opens one per table. ResOrderTab is
    // stepped before ResResultTab, whose after list carries the order table's index.
    form::TableListScope list(f);
    step(f, mwl, QStringLiteral("인피니티 작업을 진행중 입니다. "));
    step(f, order, QStringLiteral("메디칼스탠다드 작업을 진행중 입니다. "));
    step(f, result, QStringLiteral("메디칼스탠다드 작업을 진행중 입니다. "));
}

void Add_ReflexRptTable(form::TForm1& f) {
    static const form::TableDef report{"reflex_rpt",
                                 form::createTableText("reflex_rpt", reflexRptColumns(), "drr_mngrno,drr_ptno,drr_serial")};
    static const form::TableDef phrases{
        "reflex_comm",
        form::createTableText("reflex_comm", "drc_code varchar(10) not null; drc_opinion varchar(400); drc_title varchar(50)",
                        "drc_code")};
    listedStep(f, report, QStringLiteral("영상 소견서 작업을 진행중 입니다. "));
    listedStep(f, phrases, QStringLiteral("영상 소견서 상용어구 작업을 진행중 입니다. "));
}

void Add_NoticeImageTable(form::TForm1& f) {
    // The key is xno_date with xno_seq, so sequence numbers restart from the start of each date.
    static const form::TableDef notice{
        "notice",
        form::createTableText("notice",
                        "xno_date varchar(8) not null; xno_seq smallint not null; xno_notice varchar(100);"
                        "xno_link varchar(200); xno_class, xno_Sclass, xno_gubun varchar(2); xno_keepday tinyint",
                        "xno_date,xno_seq")};
    // The key is oim_regno with oim_ch_date; oim_reg_date is not part of it.
    static const form::TableDef images{
        "imagemngr",
        form::createTableText("imagemngr",
                        "oim_regno integer not null; oim_reg_date char(8) not null; oim_ch_date varchar(8) not null;"
                        "oim_ptno varchar(15) not null; oim_uid varchar(10); oim_title varchar(100);"
                        "oim_machine varchar(10); oim_mngrno varchar(1)",
                        "oim_regno,oim_ch_date")};
    listedStep(f, notice, QStringLiteral("공지사항 테이블 작업을 진행중 입니다. "));
    listedStep(f, images, QStringLiteral("영상관리 테이블 작업을 진행중 입니다. "));
}

}  // namespace tables
