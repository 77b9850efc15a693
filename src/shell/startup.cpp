// Start-up and the window's life: the start-up handler, activation, keys and closing.
#include "db/error_class.h"
#include "form/form1.h"
#include "form/run_steps.h"
#include "platform/drive.h"
#include "platform/run_report.h"
#include "server/backup.h"
#include "server/server.h"
#include "shell/jobs.h"
#include "shell/maintenance.h"
#include "shell/oneclick.h"
#include "shell/price_discovery.h"
#include "shell/roles.h"
#include "platform/private_files.h"
#include "platform/programs.h"
#include "platform/site_owner.h"
#include "platform/site_user.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <sys/stat.h>
#include <unistd.h>

// The window model's start-up lives beside the roles it chooses among; its names stay form's.

namespace {

// The folder a BACKUP DATABASE statement copies into, as the statement names it; empty for any
// other statement.
QString backupFolderOf(const QString& statement) {
    static const QRegularExpression backup(QStringLiteral("^\\s*BACKUP\\s+DATABASE\\s+DIRECTORY\\s+'((?:[^']|'')*)'"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = backup.match(statement);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")) : QString();
}

// A backup that failed names its folder and why the system keeps it from taking the copy. A
// failure of the server of its own kind (a lock, a full disk, a lost connection) keeps its
// account, and so does a damaged or unreadable database while the folder takes files.
QString backupAccount(const server::Error& e, db::FailureKind kind) {
    using db::FailureKind;
    const QString folder = backupFolderOf(e.statement());
    if (folder.isEmpty()) return {};
    const QString local = platform::mapPath(folder);
    const QString why = server::whyNoBackupFolder(local);
    if (why.isEmpty() && kind != FailureKind::Refusal && kind != FailureKind::Other) return {};
    return shell::BackupFolderLine(local, why);
}

// What the server's error means for the run, in the words of the clinic's staff: from the
// kind of the error, never from the words of its text, which may hold a site's paths.
QString serverAccount(const server::Error& e) {
    using db::FailureKind;
    const FailureKind kind = db::failureKind(e);
    if (const QString backup = backupAccount(e, kind); !backup.isEmpty()) return backup;
    switch (kind) {
    case FailureKind::LockTimeout:
        return QStringLiteral("다른 작업이 데이터베이스를 잠그고 있어 기다리다가 작업을 멈췄습니다.");
    case FailureKind::Timeout:
        return QStringLiteral("데이터베이스 서버가 정해진 시간 안에 응답하지 않아 작업을 멈췄습니다.");
    case FailureKind::DiskFull:
        return QStringLiteral("데이터베이스 서버의 디스크 공간이 부족하여 작업을 멈췄습니다.");
    case FailureKind::NoMemory:
        return QStringLiteral("데이터베이스 서버의 메모리가 부족하여 작업을 멈췄습니다.");
    case FailureKind::Io:
        return QStringLiteral("데이터베이스 파일을 읽거나 쓰는 중 오류가 나서 작업을 멈췄습니다.");
    case FailureKind::Damaged:
        return QStringLiteral("데이터베이스 파일이 손상되었거나 쓸 수 없어 작업을 멈췄습니다.");
    case FailureKind::ConnectionLost:
        return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 작업을 멈췄습니다.");
    case FailureKind::Interrupted:
        return QStringLiteral("데이터베이스 작업이 중단되었습니다.");
    case FailureKind::Refusal:
    case FailureKind::Other:
        break;
    }
    return QStringLiteral("데이터베이스 서버가 작업 문장을 처리하지 못해 작업을 멈췄습니다.");
}

}  // namespace

QString form::errorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const RunError*>(&e)) return r->text();
    if (auto* h = dynamic_cast<const HaltError*>(&e)) return h->text();
    // The server's own words follow the account, as the server gave them.
    if (auto* s = dynamic_cast<const server::Error*>(&e)) return serverAccount(*s) + '\r' + s->message();
    return QString::fromLocal8Bit(e.what());
}

void form::reportConnectionCause(const std::exception& e, const QString& password) {
    // The server's or driver's own words: the box already says that the connection failed.
    const auto* se = dynamic_cast<const server::Error*>(&e);
    // The passwords a connection string or statement in it carries are masked where they
    // stand; the password's text elsewhere (a folder of the same name) is no password, and
    // masking it there would show the password to whoever reads the line.
    QString cause = server::maskSecrets((se ? se->message() : errorText(e)).trimmed());
    if (cause.isEmpty()) cause = QStringLiteral("unknown cause");
    // A path setting in another encoding names no file: the program reads file names in UTF-8.
    for (const char* setting : {"TAVIX_DRIVE_C", "TAVIX_DB_FILE"}) {
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8.decode(qgetenv(setting));   // decoded only to learn whether it is
        if (utf8.hasError())
            cause += QStringLiteral(" (%1 is not UTF-8 text, and file names are read as UTF-8: name the folder in "
                                    "UTF-8, or set %1 to a link of a UTF-8 name)").arg(QLatin1String(setting));
    }
    // Without a password the server's refusal says nothing of the cause: the provider gave none.
    if (password.isEmpty())
        cause = QStringLiteral("the password provider gave no password (TAVIX_DB_PASSWORD_FILE or "
                               "TAVIX_DB_PASSWORD; README \"Settings\"): ") + cause;
    platform::reportToStderr(QStringLiteral("DataBase Connection Error: ") + cause);
}

void form::TForm1::ShowError(const QString& text) {
    ui.messageBox(platform::MsgType::Error, text, platform::Buttons::Ok);
}

bool form::TForm1::RunOutermost(const std::function<void()>& job) {
    if (RunActive) return false;   // the components serve one run at a time
    RunActive = true;
    bool ok = true;
    try {
        job();
    } catch (const HaltError&) {
        RunActive = false;
        throw;
    } catch (const std::exception& e) {
        ok = false;
        ShowError(errorText(e));
    }
    RunActive = false;
    return ok;
}

bool form::TForm1::UserClick(const QString& buttonName) {
    Button& b = btn(buttonName);
    if (!b.enabled || !b.onClick || RunActive) return false;
    auto click = b.onClick;   // the handler may close the window; keep a copy alive
    return RunOutermost(click);
}

void form::TForm1::Close() {
    closeRequested = true;
    ui.closeMainWindow();
}

bool form::TForm1::FormCloseQuery() { return true; }

void form::TForm1::FormClose() { timerEnabled = false; }

void form::TForm1::FormCreate() {
    // Step 1: a provider failure has shown its box and halts.
    Password = hooks.password(ui);
    try {
        RunMode.clear();                                           // step 2
        Today = QDate::currentDate().toString("yyyyMMdd");
        Db2002.close();                                            // step 3
        bdeCon.close();
        BrandPg = ReadBrandPg();                                   // step 4
        ChooseRole();                                              // steps 5, 6
        TakeRunLock();                                             // halts while another run is on
        ConnectDatabases(Password);                                // step 7: halts on failure
        ReadSiteValues();                                          // step 8
        DecideServerPC();                                          // step 9
        ApplyLayout();                                             // step 10
        caption = checked("ChkOne") ? QStringLiteral("[Tavix]  원클릭           ")
                                    : QStringLiteral("[Tavix]  Table & Field Add Util");  // 11
        PriceListSteps();                                          // steps 12 to 14
        DataDir = QStringLiteral("c:\\tavix\\db\\data\\");         // step 15
    } catch (const HaltError&) {
        throw;
    } catch (const std::exception& e) {
        // The window still opens with the steps done so far.
        ShowError(errorText(e));
    }
}

void form::TForm1::PriceListSteps() { shell::PriceListSteps(*this); }

void form::TForm1::ChooseRole() {
    ExePath = ExeName.toUpper();
    ExePathLen = int(ExePath.size());
    const shell::RoleChoice c = shell::chooseRole(ExePath);
    ExePath = c.exePath;
    ExePathLen = int(ExePath.size());
    RoleName = QString::fromLatin1(shell::roleName(c.role));
    auto apply = [this](const char* box, shell::Flag fl) {
        if (fl != shell::Flag::Keep) setChecked(QLatin1String(box), fl == shell::Flag::Tick);
    };
    apply("ChkOne", c.ChkOne);
    apply("chk_Danchg", c.chk_Danchg);
    apply("chk_DanchgAuto", c.chk_DanchgAuto);
    apply("chk_Baro", c.chk_Baro);
    apply("chk_DurLib", c.chk_DurLib);
    apply("chkTool", c.chkTool);
    apply("chk_Nbackup_Only", c.chk_Nbackup_Only);
    if (c.autoRunMode) {
        btn("btnDanchg").enabled = false;
        btn("btnViewChg").enabled = false;
        RunMode = QStringLiteral("Auto");
    }
    if (c.hidesFieldButtons) {
        btn("SpFieldAdd2008").visible = false;
        btn("sbClose").visible = false;
    }
    // The unit-price program lies beside this one; it is started by its absolute path, never
    // looked up on the search path.
    if (c.startsUnitPrice) {
        const QString program = QStringLiteral("ZOD_EDURER.exe");
        // The program runs as this one's user (the site's, for a launcher started as root): one
        // that cannot read what it is told to read would stop at once, and this one end as if
        // it had done its job.
        if (const QString unusable = platform::settingUnusableByStartedProgram(); !unusable.isEmpty())
            throw RunError(QStringLiteral("단가변환 프로그램(ZOD_EDURER)을 시작하지 않았습니다. 그 프로그램은 이 사용자(%1)로 "
                                          "실행되는데 이 사용자가 쓸 수 없는 설정이 있습니다: %2\rZOD_EDURER was not "
                                          "started: it runs as this user (%1), who may not use %2")
                               .arg(platform::userName(::geteuid()), unusable));
        ui.programStarted(program, {});
        hooks.startProgram(program, {});
    }
}

void form::TForm1::TakeRunLock() {
    if (checked("chk_Danchg") && checked("ChkOne")) return;   // the launcher changes nothing
    const QString path = hooks.runLockPath ? hooks.runLockPath() : QString();
    if (path.isEmpty()) return;
    // What the run makes from here on is the site's owner's, a run as root's too: the owner of
    // the database file the lock lies beside, or over ODBC of the lock's folder.
    const QString database = path.chopped(int(qstrlen(".upgrade.lock")));
    platform::setSiteOwner(QFileInfo(database).isFile() ? database : QFileInfo(path).absolutePath());
    platform::makePrivateDirs(QFileInfo(path).absolutePath());
    QString error;
    switch (RunLock.tryAcquire(path, &error)) {
    case platform::RunLock::Outcome::Taken:
        return;
    case platform::RunLock::Outcome::Unavailable: {
        // A lock this run cannot take may be another user's, held by a run it cannot see:
        // nothing runs until the file is one it can lock.
        struct stat st {};
        const bool there = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        // Another user's lock file this user may not open: a run as root of an earlier build
        // left it root's only.
        const bool foreign = there && st.st_uid != ::geteuid() && !QFileInfo(path).isReadable();
        const QString text =
            QStringLiteral("실행 잠금 파일을 잠글 수 없어 작업을 시작하지 않았습니다.\r") + error +
            (foreign ? QStringLiteral("\r이전 버전이 root로 실행하며 남긴 파일일 수 있습니다. 다른 업그레이드 작업이 "
                                      "실행 중이 아닐 때 이 파일을 지운 뒤에 다시 실행하십시오(다음 실행이 새로 만듭니다).")
             : there ? QStringLiteral("\r다른 업그레이드 작업이 실행 중이 아닐 때 이 파일을 지우거나 이 사용자가 "
                                      "읽고 쓸 수 있는 파일로 바꾼 뒤에 다시 실행하십시오.")
                     : QStringLiteral("\r이 사용자가 그 폴더에 파일을 만들 수 있게 한 뒤에 다시 실행하십시오."));
        const char* todo = foreign ? "another user's file this user may not open, which a run as root of an earlier "
                                     "build may have left: while no other upgrade run is on, remove it (the next run "
                                     "makes it anew), then start the run again"
                         : there   ? "while no other upgrade run is on, remove it or make it a file this user can read "
                                     "and write, then start the run again"
                                   : "let this user make files in its folder, then start the run again";
        platform::reportToStderr(QStringLiteral("run lock refused (exit code %1): cannot take the run lock %2; %3")
                                     .arg(int(kExitBusy))
                                     .arg(error, QString::fromLatin1(todo)));
        ui.haltBox(text, kExitBusy);
        throw HaltError(text, kExitBusy);
    }
    case platform::RunLock::Outcome::Link: {
        // A link in its place would let a second run in: nothing runs until it is gone.
        const QString text = QStringLiteral("실행 잠금 파일이 링크입니다. 링크를 지운 뒤에 다시 실행하십시오.\r") + path;
        platform::reportToStderr(QStringLiteral("run lock refused (exit code %1): %2 is a symbolic link; remove the "
                                                "link, then start the run again")
                                     .arg(int(kExitStartFailed))
                                     .arg(path));
        ui.haltBox(text, kExitStartFailed);
        throw HaltError(text);
    }
    case platform::RunLock::Outcome::HeldElsewhere: {
        const QString text = QStringLiteral("다른 업그레이드 작업이 같은 데이터베이스에서 실행 중입니다.\r"
                                            "그 작업이 끝난 뒤에 다시 실행하십시오.");
        platform::reportToStderr(QStringLiteral("another run is changing the database (exit code %1): another run of "
                                                "this program holds the run lock %2; start this run again after it "
                                                "has ended")
                                     .arg(int(kExitBusy))
                                     .arg(path));
        ui.haltBox(text, kExitBusy);
        throw HaltError(text, kExitBusy);
    }
    }
}

void form::TForm1::ConnectDatabases(const QString& password) {
    try {
        EmbeddedServer = hooks.connect(Db2002, password);
        hooks.connect(bdeCon, password);
    } catch (const std::exception& e) {
        // A full disk is the server's failure from the first read on: its box and code, as later
        // in a run. (A cause the program itself names, with no state, stays a failed start.)
        const auto* se = dynamic_cast<const server::Error*>(&e);
        if (se && !se->sqlState().isEmpty() && db::failureKind(*se) == db::FailureKind::DiskFull) {
            const QString text = errorText(e);
            ui.haltBox(text, kExitJobFailed);
            const QString where = RunContext();
            platform::reportToStderr(QStringLiteral("the run failed (exit code %1): ").arg(int(kExitJobFailed)) +
                                     platform::oneLine(text) +
                                     (where.isEmpty() ? QString() : QStringLiteral(" [") + where + ']'));
            throw HaltError(text, kExitJobFailed);
        }
        reportConnectionCause(e, password);
        ui.haltBox(QStringLiteral("\rDataBase Connection Error"), kExitStartFailed);
        throw HaltError(QStringLiteral("\rDataBase Connection Error"));
    }
}

namespace {
// A panel shown at the top left, filling the client area, in front of the others.
void showFilling(form::TForm1& f, const QString& panel) {
    form::Panel& p = f.pnl(panel);
    p.visible = true;
    p.left = 0;
    p.top = 0;
    p.width = f.width;
    p.height = f.height;
    f.BringToFront(panel);
}
}  // namespace

void form::TForm1::ApplyLayout() {
    width = 388;
    if (checked("ChkOne")) {
        height = 233;
        showFilling(*this, "pnlNOneClick");
        lblOneJackup.caption.clear();
        BringToFront("sb");
        if (IsServerPC) {
            for (const char* b : {"chkOneDanga", "ChkYSuga", "chkTot_Suga", "chkYYak", "chkTot_Yaka",
                                  "ChkYJaeryo", "chkDouble", "ChkYak", "ChkJaeryo"})
                setChecked(QLatin1String(b), false);
        }
    } else if (checked("chk_Danchg")) {
        if (!IsServerPC) {
            form::ReportNotServerPC(*this, QStringLiteral("unit-price conversion"));
            ui.messageBox(platform::MsgType::Warning,
                          QStringLiteral("클라이언트 에서는 단가작업을 하실수 없습니다."),
                          platform::Buttons::Ok);
            terminateRequested = true;
        }
        height = 280;
        showFilling(*this, "pnlDanchg");
        // The preview's button, hidden at design, is the only way to the review grids.
        btn("btnViewChg").visible = true;
        BringToFront("sb");
    } else if (checked("chk_Baro") || checked("chk_DurLib")) {
        height = 125;
        btn("SpFieldAdd2008").visible = false;
        btn("sbClose").visible = false;
    } else if (checked("chkTool")) {
        height = 147;
        showFilling(*this, "pnlTool");
    } else if (checked("chk_Nbackup_Only")) {
        Label& cap = lbl("lblTooCaption");
        cap.left = 54;
        cap.caption = QStringLiteral("2010년10월 사전백업 작업");
        lblToolJackup.caption.clear();
        find("Animate1")->visible = true;
        height = 147;
        showFilling(*this, "pnlTool");
    } else {
        pnl("pnlDanchg").visible = false;
        height = 720;
    }
    form::Component* sb = find("sb");
    sb->top = height - sb->height;
}

namespace {
const QString kBackupNotice = QStringLiteral(
    "본 백업작업은 보건복지부 고시내용을 시행하기 위한 사전작업입니다.\r"
    "\r"
    "- 고시내용: 시장형 실거래가\r"
    "- 작업내용: 데이타 베이스 백업\r"
    "- 고시변경 데이타 베이스 작업은 2010-09-27 이후 배포 예정 입니다.\r"
    "\r"
    "본 백업의 작업시간은 5~10분정도 소요 됩니다.\r"
    " (PC속도및 DB용량에 따라 시간이 더필요 할 수도 있음)");

// The role's job at activation: the first row whose test holds decides. After an error the
// window stays open for the user to read it, except where the role's window has no close
// button and no close box (direct run, DUR list, tools): there it closes as at the end.
struct ActivationRow {
    bool (*holds)(const form::TForm1&);
    void (*run)(form::TForm1&);
    bool closesAfterError = false;
};

const ActivationRow kActivation[] = {
    {[](const form::TForm1& f) { return f.checked("chk_Baro") && f.checked("ChkOne"); },
     [](form::TForm1& f) {
         f.btn("btn_Oneclick").enabled = false;   // the driver must not start twice
         shell::btn_OneclickClick(f);
     }},
    {[](const form::TForm1& f) { return f.checked("chk_Baro") || f.checked("chk_DurLib"); },
     [](form::TForm1& f) {
         f.focused = QStringLiteral("edt_tmp");
         shell::btnBaroClick(f);
     },
     true},
    {[](const form::TForm1& f) { return f.checked("chkTool"); }, [](form::TForm1& f) { shell::btn_ToolClick(f); }, true},
    {[](const form::TForm1& f) { return f.checked("chk_Nbackup_Only"); },
     [](form::TForm1& f) {
         if (!f.IsServerPC) return form::ReportNotServerPC(f, QStringLiteral("backup"));
         f.ui.messageBox(platform::MsgType::Information, kBackupNotice, platform::Buttons::Ok);
         shell::Make_DbBackup(f);
     }},
    {[](const form::TForm1& f) { return f.checked("chk_DanchgAuto"); },
     [](form::TForm1& f) {
         if (f.IsServerPC) shell::btnDanchgClick(f);
         else form::ReportNotServerPC(f, QStringLiteral("unit-price conversion"));
     }},
};
}  // namespace

void form::TForm1::FormActivate() {
    // Activation returns after every message box; the role's job belongs to the first one.
    if (Activated) return;
    Activated = true;
    for (const ActivationRow& row : kActivation) {
        if (!row.holds(*this)) continue;
        if (!RunOutermost([&] { row.run(*this); }) && !row.closesAfterError) return;   // stays open
        Close();
        return;
    }
    if (checked("chk_Danchg") && checked("ChkOne")) Close();   // launcher
}

void form::TForm1::FormKeyDown(int key) {
    if (key == 123) {        // F12: the hidden option boxes
        for (const char* b : {"chk_Nbackup", "chk_DbSizeAdd", "chkOneData", "chkOneDanga", "ChkYak",
                              "ChkSuga", "ChkJaeryo"})
            chk(QLatin1String(b)).visible = true;
    } else if (key == 120) { // F9: this computer is the server for the rest of the run
        IsServerPC = true;
    }
}
