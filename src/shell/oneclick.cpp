// The one-click driver: maintenance, the current bundle, the optional price conversion and
// the box that tells how the run ended. It runs on the server PC only.
#include "shell/oneclick.h"

#include "shell/bundles.h"
#include "form/form1.h"
#include "form/run_steps.h"
#include "shell/jobs.h"
#include "shell/maintenance.h"

namespace shell {

namespace {

void setVisible(form::TForm1& f, const char* name, bool on) {
    if (form::Component* c = f.find(QLatin1String(name))) c->visible = on;
}

void showStep(form::TForm1& f, const QString& text) {
    f.lblOneJackup.caption = text;
    f.ProcessMessages();
}

}  // namespace

void btn_OneclickClick(form::TForm1& f) {
    // 1.
    f.RunMode = QStringLiteral("One");
    f.timerInterval = 1000;
    f.g_DbCheck.setMax(0);
    f.g_TableCheck.setMax(0);
    f.g_DbCheck.setProgress(0);

    // 2. A client PC does nothing and shows nothing.
    if (f.IsServerPC) {
        form::LoggedRun run(f, QStringLiteral("원클릭 작업"));
        // Its run-log row is its bundle's.
        if (f.checked(QStringLiteral("chkOneData")))
            form::NoteRunRowToCome(f, QLatin1String(bundle(QStringLiteral("One201110Click")).rowDate),
                                   QStringLiteral("20"));
        const bool backup = f.checked(QStringLiteral("chk_Nbackup"));
        const bool grow = f.checked(QStringLiteral("chk_DbSizeAdd"));
        // 3., 4.
        f.g_DbCheck.setMax(f.g_DbCheck.maxValue + (backup ? 1 : 0) + (grow ? 1 : 0));
        if (backup || grow) setVisible(f, "Animate2", true);
        Drop_Connection(f);

        // 5.
        if (backup) {
            showStep(f, QStringLiteral("DB백업중입니다."));
            Make_DbBackup(f);
            if (f.BackupSizeDiff) {
                f.ui.messageBox(platform::MsgType::Error,
                                QStringLiteral("백업DB와 원본DB의 사이즈가 다릅니다.\r본사에 문의하십시오."),
                                platform::Buttons::Ok);
                setVisible(f, "Animate2", false);
                return;   // RunMode stays "One"
            }
            f.g_DbCheck.addProgress();
        } else {
            f.g_DbCheck.setMax(2);
            f.g_DbCheck.setProgress(2);
        }

        // 6., 7.
        if (grow) {
            f.Db2002.close();
            showStep(f, QStringLiteral("DB사이즈 증가중입니다."));
            Add_DbSpace(f);
            f.g_DbCheck.addProgress();
        }
        setVisible(f, "Animate2", false);
        Connect_Db2002(f);

        // 8., 9.
        f.g_TableCheck.setMax(2);
        f.g_DbCheck.setProgress(2);
        if (f.checked(QStringLiteral("chkOneData"))) One201110Click(f);

        // 10. to 12.
        if (f.OneClickOk) {
            showStep(f, QStringLiteral("단가변환중입니다."));
            if (f.checked(QStringLiteral("chkOneDanga"))) {
                form::Button& b = f.btn(QStringLiteral("btnDanchg"));
                if (b.onClick) b.onClick();
                else btnDanchgClick(f);
            }
            // Work left undone for want of its input: its box in place of the end box.
            if (run.Finish()) f.ShowClosingBox(QStringLiteral("원클릭 작업이 끝났습니다."));
        } else {
            run.Finish(false);
            f.ui.messageBox(platform::MsgType::Error,
                            QStringLiteral("원클릭 작업이 정상적으로 끝나지 않았습니다.\r\r"
                                           "본사로 문의 하셔서 반드시 원클릭 작업을 진행하시기 바랍니다."),
                            platform::Buttons::Ok);
        }
    } else {
        // Nothing shows on the window; a scheduler reads why nothing was done.
        form::ReportNotServerPC(f, QStringLiteral("one-click"));
    }
    // 13.
    f.RunMode.clear();
}

}  // namespace shell
