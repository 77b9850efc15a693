#include "shell/direct_run.h"

#include "shell/bundles.h"
#include "form/form1.h"
#include "shell/jobs.h"
#include "shell/maintenance.h"
#include "shell/task_boxes.h"
#include "platform/ini_file.h"
#include "form/task_frame.h"
#include "prices/dur_lists.h"

namespace shell {

namespace {

// The release whose fee-correction patch the direct run sends the user back to.
const QString kFeeFixRelease = QStringLiteral("20091123");

std::function<void(form::TForm1&)> boxTask(const char* box) {
    for (const TaskBox& b : taskBoxes())
        if (QLatin1String(b.name) == QLatin1String(box)) {
            if (!b.task) return {};
            TaskFn fn = b.task;
            return [fn](form::TForm1& f) { fn(f); };
        }
    return {};
}

void require(const std::function<void(form::TForm1&)>& service, const char* name) {
    if (!service) form::NotBuilt(QLatin1String(name));
}

void setInfo(form::TForm1& f, const QString& text) {
    f.lbl_info.caption = text;
    f.ProcessMessages();
}

void durListBuild(form::TForm1& f) {
    const DirectRunServices& s = directRunServices();
    require(s.Load_Dur, "Load_Dur");
    require(s.Update_SelfcdDur, "Update_SelfcdDur");
    require(s.Update_SelfBidanga, "Update_SelfBidanga");

    f.ui.messageBox(platform::MsgType::Information,
                    QStringLiteral("DUR 라이브러리 구축작업입니다.\r\r병원내에서 진료실이나 챠트화면을 실행중인곳이있다면\r"
                                   "종료하시기 바랍니다. "),
                    platform::Buttons::Ok);
    form::LoggedRun run(f, QStringLiteral("DUR 라이브러리 구축작업"));
    Drop_Connection(f);
    f.Add_UtilMngr();
    Connect_Db2002(f);
    f.gg.setMax(3);

    setInfo(f, QStringLiteral("DUR 테이블작업"));
    s.Load_Dur(f);
    f.gg.setProgress(1);

    setInfo(f, QStringLiteral("DUR 코드매칭작업"));
    s.Update_SelfcdDur(f);
    f.gg.setProgress(2);

    f.lbl_info.caption = QStringLiteral("DUR 코드매칭작업-비");
    s.Update_SelfBidanga(f);
    f.gg.setProgress(3);

    if (run.Finish()) f.ShowClosingBox(QStringLiteral("DUR 라이브러리 구축작업이 끝났습니다."));
    f.Close();
}

// A fee table that still names T6154 a holiday fee has not had the 2009-11 correction.
bool feeFixMissing(form::TForm1& f) {
    const QString table = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    form::Statement st(f.Query1, QStringLiteral("SELECT bys_code FROM ") + table +
                                       QStringLiteral(" WHERE bys_code = 'T6154' AND bys_name LIKE :name"));
    st.bind(QStringLiteral("name"), QStringLiteral("%공휴%"));
    return !st.open().eof();
}

void directRun(form::TForm1& f) {
    const DirectRunServices& s = directRunServices();
    const bool bohun = Bohun60Sites().contains(f.HosNum);
    require(s.Update_SugaName, "Update_SugaName");
    if (bohun) require(s.Update_Bohun60, "Update_Bohun60");
    require(s.Add_YearVouTable, "Add_YearVouTable");

    f.caption = QStringLiteral("자체코드 비급여단가 정리");
    const bool oneClick = f.checked(QStringLiteral("ChkOne"));
    f.Add_UtilMngr();
    form::LoggedRun run(f, QStringLiteral("작업"), oneClick ? QString() : QStringLiteral("20091123"),
                  oneClick ? QString() : QStringLiteral("40"));
    if (!oneClick) f.Write_UtilMngr("20091123", "40", "S", "000", {}, {}, {}, {});

    f.lbl_info.caption = QStringLiteral("수가명칭 정정작업");
    f.lblToolJackup.caption = f.lbl_info.caption;
    f.ProcessMessages();

    if (feeFixMissing(f)) {
        platform::IniFile(QStringLiteral("PatchList.ini"))
            .writeString(QStringLiteral("PatchFile"), PatchKeyName(kFeeFixRelease), QString());
        // The row stays open.
        f.WarnUndone(QStringLiteral("11월 정정수가 작업이 안됐습니다.\rVorim 콜센타로 연락하세요."),
                     QStringLiteral("11월 정정수가 작업"));
        return;
    }

    f.gg.setMax(3);
    f.ProcessMessages();
    s.Update_SugaName(f);
    f.gg.addProgress();

    f.Add_Field3(QStringLiteral("medclmyy"), QStringLiteral("clm_totallkum"), QStringLiteral("integer"), {},
                 QStringLiteral("0"));
    f.ProcessMessages();
    // Only rows not yet carried over, so a second run leaves them alone.
    form::guarded(f.Query1, QStringLiteral("UPDATE medclmyy SET clm_totallkum = clm_totkum WHERE clm_totallkum = 0"));
    f.gg.addProgress();

    if (bohun) s.Update_Bohun60(f);
    f.gg.addProgress();

    s.Add_YearVouTable(f);
    f.ProcessMessages();

    if (run.Finish()) {
        if (!oneClick) f.Write_UtilMngr("20091123", "40", "E", "000", {}, {}, {}, {});
        f.ShowClosingBox(QStringLiteral("작업이 끝났습니다."));
    }
    f.Close();
}

}  // namespace

DirectRunServices& directRunServices() {
    static DirectRunServices s = [] {
        DirectRunServices d;
        d.Update_SugaName = boxTask("chkChgName");
        d.Update_Bohun60 = boxTask("chkBonun60");
        d.Add_YearVouTable = boxTask("chkYearVou");
        d.Update_SelfBidanga = boxTask("chkSelfBidan");
        d.Load_Dur = &prices::Load_Dur;
        d.Update_SelfcdDur = &prices::Update_SelfcdDur;
        return d;
    }();
    return s;
}

QStringList Bohun60Sites() {
    QStringList out;
    for (const QString& code : qEnvironmentVariable("TAVIX_BOHUN60_HOSNUM").split(',', Qt::SkipEmptyParts))
        if (!code.trimmed().isEmpty()) out << code.trimmed();
    return out;
}

void btnBaroClick(form::TForm1& f) {
    if (f.checked(QStringLiteral("chk_Baro"))) directRun(f);
    else if (f.checked(QStringLiteral("chk_DurLib"))) durListBuild(f);
    else f.Close();
}

}  // namespace shell
