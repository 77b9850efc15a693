#include "refcodes/reference_loads.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "refcodes/selfcd_cleanup.h"

namespace refcodes {

namespace {

// Empties the table and loads the file, both guarded, once the file has loaded into a trial
// table made like the site's table. A missing table is left to the guards, as before: nothing
// happens and nothing is shown.
void reloadExisting(form::TForm1& f, db::Query& q, const QString& table, const QString& fileName,
                    const QString& missingText, const QString& emptyText) {
    form::TrialReload r{table, fileName, missingText,
                          [&](const QString& trial) { return CopyCreateText(q, table, trial); }};
    r.replace = [&] { form::guarded(q, emptyText); };
    form::reloadThroughTrial(f, q, r);
}

}  // namespace

void Load_YPharm(form::TForm1& f, const QString& fileName) {
    form::progress(f, QStringLiteral("약국수가 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    reloadExisting(f, f.qry_Field, QStringLiteral("ypharm"), fileName,
                   QStringLiteral("약국수가 관련된 파일(") + fileName + QStringLiteral(")이 없습니다."),
                   QStringLiteral("TRUNCATE TABLE ypharm "));
}

void Load_YPharm201101(form::TForm1& f) { Load_YPharm(f, QStringLiteral("ypharm201101.dat")); }

void Load_VacAddDat(form::TForm1& f) {
    for (const char* name : {"vacpart", "vactime", "vactype", "vacvolm", "basevac"}) {
        const QString table = QLatin1String(name);
        const QString file = table + QStringLiteral(".dat");
        reloadExisting(f, f.qry_Field, table, file,
                       QStringLiteral("예방접종 추가 파일(") + file + QStringLiteral(")이 없습니다."),
                       QStringLiteral("delete from ") + table);
    }
}

void Load_KocesCard(form::TForm1& f) {
    reloadExisting(f, f.qry_Field, QStringLiteral("cardinfo"), QStringLiteral("cardoffice.dat"),
                   QStringLiteral("코세스 카드사관련 파일(cardoffice.dat)이 없습니다."),
                   QStringLiteral("delete from cardinfo"));
    f.Add_Field3(QStringLiteral("card"), QStringLiteral("pcd_cardtrack"), QStringLiteral("varchar"), QStringLiteral("40"), {});
    f.Add_Field3(QStringLiteral("card"), QStringLiteral("pcd_augubun"), QStringLiteral("varchar"), QStringLiteral("1"), {});
    f.Add_Field3(QStringLiteral("card"), QStringLiteral("pcd_junmun"), QStringLiteral("varchar"), QStringLiteral("10"), {});
    f.Modify3(QStringLiteral("optioninfo"), QStringLiteral("xpt_clm26"), QStringLiteral("varchar"), QStringLiteral("8"), {});
}

void Load_JongStnd(form::TForm1& f) {
    db::Query& q = f.qry_Field;
    const QString table = QStringLiteral("stndrate");
    // Without the file nothing changes and nothing is shown.
    form::TrialReload r{table, QStringLiteral("stndrate100101.dat"), {},
                          [&](const QString& trial) { return CopyCreateText(q, table, trial); }};
    // A row of the file that another date or grade already holds would make the load fail
    // after the deletes, and the two grades' rows would be lost.
    r.check = [&](const QString& trial) {
        form::Statement s(q, {QStringLiteral("SELECT COUNT(*) AS cnt FROM ") + trial + QStringLiteral(" c, stndrate s"),
                                QStringLiteral(" WHERE s.xst_date = c.xst_date AND s.xst_grade = c.xst_grade"),
                                QStringLiteral("   AND NOT (s.xst_date = '20000101' AND s.xst_grade IN ('4','5'))")});
        const qint64 clashes = s.open().field(QStringLiteral("cnt")).toLongLong();
        return clashes > 0 ? QStringLiteral("파일의 %1개 행이 남겨둘 기준정보와 같은 일자, 종별입니다.").arg(clashes)
                           : QString();
    };
    // Without stndrate there is no trial, and the first delete ends the run, as it always did.
    r.replace = [&] {
        form::exec(q, QStringLiteral("DELETE from stndrate \n WHERE xst_date='20000101'\n   AND xst_grade='4'"));
        form::exec(q, QStringLiteral("DELETE from stndrate \n WHERE xst_date='20000101'\n   AND xst_grade='5'"));
    };
    form::reloadThroughTrial(f, q, r);
}

}  // namespace refcodes
