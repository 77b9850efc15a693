#include "tables/endoscopy.h"

#include "form/column_list.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

void step(form::TForm1& f, const form::TableDef& t, const char* text) {
    form::TableListScope list(f);
    progress(f, QString::fromUtf8(text), form::Labels::MainOneTool);
    missingOrEmpty(f, f.qry_Field, t);
}

}  // namespace

QString EndoProgramFile() {
    const QByteArray value = qgetenv("TAVIX_PGFILE_ENDO");
    return value.isEmpty() ? QStringLiteral("JiwonEndo.exe") : QString::fromUtf8(value);
}

void Add_EndoTable(form::TForm1& f) {
    static const form::TableDef revendo{
        "revendo",
        form::createTableText("revendo",
                        "ren_regno integer not null; ren_kind char(2) not null; ren_reg_date, ren_ch_date char(8) not null; "
                        "ren_ptno varchar(15); ren_medroom, ren_kwa varchar(3) not null; ren_ord_seq smallint not null; "
                        "ren_name varchar(40) not null; ren_resno varchar(13) not null; ren_yage smallint not null; "
                        "ren_mage smallint; ren_sex char(1); ren_jo_gubun char(2) not null; "
                        "ren_byungdong, ren_room varchar(4); ren_ord_uid varchar(10); ren_message varchar(200); "
                        "ren_waitgu, ren_class, ren_sclass char(1); ren_mngrno varchar(1); ren_date char(8) not null; "
                        "ren_time char(5); ren_indate varchar(8); ren_canid varchar(10); ren_cantime timestamp; "
                        "ren_canmemo varchar(50);",
                        "ren_regno,ren_ch_date,ren_ord_seq"),
        {form::createIndexText("revendo_inx1", "revendo", {"ren_date", "ren_ptno DESC"})}};
    static const form::TableDef waitendo{
        "waitendo",
        form::createTableText("waitendo",
                        "jnw_regno integer not null; jnw_kind char(2) not null; jnw_reg_date, jnw_ch_date char(8) not null; "
                        "jnw_ptno varchar(15) not null; jnw_medroom, jnw_kwa varchar(3) not null; "
                        "jnw_ord_seq smallint not null; jnw_ord_date varchar(8) not null; jnw_act_date varchar(8); "
                        "jnw_name varchar(40) not null; jnw_resno varchar(13) not null; jnw_yage smallint not null; "
                        "jnw_mage smallint; jnw_sex char(1); jnw_jo_gubun char(2) not null; "
                        "jnw_byungdong, jnw_room varchar(4); jnw_reg_time time = current time; "
                        "jnw_endo_time varchar(8); jnw_ord_uid varchar(10); jnw_message varchar(200); "
                        "jnw_waitgu char(1); jnw_return_time varchar(16); jnw_class, jnw_sclass char(1); "
                        "jnw_prn varchar(1); jnw_endo_uid varchar(10) = ''; jnw_ordregno integer; "
                        "jnw_iwgu varchar(1) = ''; jnw_mngrno varchar(1);",
                        "jnw_regno,jnw_ch_date,jnw_ord_seq")};
    static const form::TableDef endoch{
        "endoch",
        form::createTableText("endoch",
                        "jnc_regno integer not null; jnc_ch_date char(8) not null; jnc_ord_seq, jnc_seq smallint not null; "
                        "jnc_code, jnc_edi_code varchar(10) not null; jnc_name varchar(100); "
                        "jnc_ch_seq smallint not null;",
                        "jnc_regno,jnc_ch_date,jnc_ord_seq,jnc_seq"),
        {form::foreignKeyText("endoch", "waitendo_fk1", {"jnc_regno", "jnc_ch_date", "jnc_ord_seq"}, "waitendo",
                        {"jnw_regno", "jnw_ch_date", "jnw_ord_seq"})}};
    step(f, revendo, "내시경검사예약정보 작업을 진행중 입니다. ");
    step(f, waitendo, "내시경 대기자 정보 작업을 진행중 입니다. ");
    step(f, endoch, "내시경 처방정보 작업을 진행중 입니다. ");
    // Every run, without a column list: pg_id's six columns in their order. The key refuses a
    // row that is there.
    const QString insert = QStringLiteral("insert into pg_id values (:cls, :sub, :name, :explain, :file, '2')");
    form::guarded(f.qry_Field, insert,
            {{"cls", QStringLiteral("28")}, {"sub", QStringLiteral("00")}, {"name", QStringLiteral("내시경실")},
             {"explain", QStringLiteral("내시경실/접수통계")}, {"file", EndoProgramFile()}});
    form::guarded(f.qry_Field, insert,
            {{"cls", QStringLiteral("28")}, {"sub", QStringLiteral("01")}, {"name", QString()},
             {"explain", QStringLiteral("내시경실 환자 및 내역관리")}, {"file", EndoProgramFile()}});
}

void Add_EndoField(form::TForm1& f) {
    db::Query& q = f.qry_Field;
    form::guarded(q, QStringLiteral("alter table endoch add jnc_cancel_date datetime null"));
    form::guarded(q, QStringLiteral("alter table endoch add jnc_dose varchar(10) null"));
    form::guarded(q, QStringLiteral("alter table endoch add jnc_div varchar(3) null"));
    form::guarded(q, QStringLiteral("alter table endoch add jnc_day varchar(3) null"));
    form::guarded(q, QStringLiteral("alter table endoch delete primary key"));
    // The work list keeps its key, so the old foreign key must go before it can come back.
    form::guarded(q, QStringLiteral("alter table endoch delete foreign key waitendo_fk1"));
    const QString failed = QStringLiteral("endoch 테이블 키생성 실패");
    if (!form::guarded(q, QStringLiteral("alter table endoch add primary key "
                                   "(jnc_regno,jnc_ch_date,jnc_ord_date,jnc_kwa,jnc_medroom,jnc_time,jnc_ord_seq,jnc_seq)")))
        f.ui.messageBox(platform::MsgType::Error, failed, platform::Buttons::Ok);
    const auto order = {"jnc_ord_seq", "jnc_ch_date", "jnc_regno", "jnc_medroom", "jnc_kwa", "jnc_ord_date", "jnc_time"};
    const auto parent = {"jnw_ord_seq", "jnw_ch_date", "jnw_regno", "jnw_medroom", "jnw_kwa", "jnw_ord_date", "jnw_time"};
    if (!form::guarded(q, form::foreignKeyText("endoch", "waitendo_fk1", QStringList(order.begin(), order.end()), "waitendo",
                                   QStringList(parent.begin(), parent.end()))))
        f.ui.messageBox(platform::MsgType::Error, failed, platform::Buttons::Ok);
}

}  // namespace tables
