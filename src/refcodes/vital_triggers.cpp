#include "refcodes/vital_triggers.h"

#include "form/err_log.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/run_report.h"

#include <QStringList>

namespace refcodes {

namespace {

QString numbered(const QString& prefix, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i) out << prefix + QString("%1").arg(i, 2, 10, QChar('0'));
    return out.join(',');
}

QString insertTrigger() {
    return QStringList{
        "alter trigger",
        " DBA.tr_insvhang after insert order 1 on",
        " DBA.medroom",
        " referencing new as new_room",
        " for each row",
        " begin",
        " declare icnt integer;",
        " set icnt = null;",
        " select count(bmr_code) into icnt from DBA.medroom where bmr_code = new_room.bmr_code;",
        "   if icnt = 1 then",
        " insert into DBA.vitalhang (bvh_medroom,bvh_mngrno," + numbered("bvh_hang", 10) + ",bvh_hangetc," +
            numbered("bvh_useh", 6) + ") values (",
        QString::fromUtf8("       new_room.bmr_code,new_room.bmr_mngrno,'맥박','체온','호흡','혈압(H)','혈압(L)',"
                          "'비만도','신장','체중','두위','흉위','주호소내용','Y','Y','Y','Y','Y','Y')"),
        ";",
        "   end if;",
        " end",
    }.join(QString());
}

QString deleteTrigger() {
    return QStringList{
        "alter trigger",
        " DBA.tr_delvhang after delete order 1 on",
        " DBA.medroom",
        " referencing old as old_room",
        " for each row",
        " begin",
        " declare icnt integer;",
        " set icnt = null;",
        " select count(bmr_code) into icnt from DBA.medroom where bmr_code = old_room.bmr_code;",
        "   if icnt = 0 then",
        " delete from DBA.vitalhang where bvh_medroom = old_room.bmr_code and bvh_mngrno = old_room.bmr_mngrno;",
        " delete from DBA.doctor where bdt_license = old_room.bmr_license and bdt_hosnum = old_room.bmr_hosnum;",
        "   end if;",
        " end",
    }.join(QString());
}

// A site without the trigger keeps it missing: the alter is refused and nothing is said. A
// definition the server refuses leaves the site's trigger as it was, still working, so the run
// goes on; the cause is told on stderr and in the task log, where a scheduler and the site look.
void alterTrigger(form::TForm1& f, const QString& name, const QString& sql) {
    const QString refused = form::Refusal([&] { form::exec(f.qry_Field, sql); });
    if (refused.isEmpty()) return;
    const std::optional<QString> kept = form::TriggerDefinition(f, name);
    if (kept && kept->isEmpty()) return;
    platform::reportToStderr(QStringLiteral("trigger %1 kept as it was: the server refused its new definition (%2) [%3]")
                                 .arg(name, refused, f.RunContext()));
    form::appendErrLog(QStringLiteral("- %1 트리거의 새 정의를 서버가 받지 않아 기존 트리거를 그대로 둡니다: %2").arg(name, refused));
}

}  // namespace

void Alter_VitalTrigger(form::TForm1& f) {
    alterTrigger(f, QStringLiteral("tr_insvhang"), insertTrigger());
    alterTrigger(f, QStringLiteral("tr_delvhang"), deleteTrigger());
    form::gaugeStep(f);
}

}  // namespace refcodes
