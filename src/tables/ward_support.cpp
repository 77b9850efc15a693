/*
 * Registers the ward and dispensary programs in pg_id and copies inpatients into the nurse list.
 * Each class/subclass group is checked by one row and inserted whole only when that row is absent,
 * so a rerun adds nothing. A row whose insert fails as a refusal shows its own message, and the
 * loop goes on. The file bound into each row comes from an environment variable with a fixed
 * fallback.
 */
#include "tables/ward_support.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace tables {

namespace {

// The value is trimmed, so an unset, empty or whitespace-only variable gives the fallback:
// TAVIX_PGFILE_JOJE=" " still yields Joje.exe.
QString setting(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

enum class Program { Ward, Dispensary };

struct PgRow {
    const char* cls;
    const char* sub;
    const char* name;
    const char* explain;
    Program program;
    const char* part;
    const char* error;   // shown when the insert fails
};

const PgRow kPickupActing[] = {
    {"12", "01", "", "Pickup 조회", Program::Ward, "3", "Pickup 조회 pg_id생성오류"},
    {"12", "02", "", "Pickup 조회및 처리", Program::Ward, "3", "Pickup 조회및 처리 pg_id생성오류"},
    {"12", "03", "", "Acting 조회", Program::Ward, "3", "Acting 조회 pg_id생성오류"},
    {"12", "04", "", "Acting 조회및 처리", Program::Ward, "3", "Acting 조회및 처리 pg_id생성오류"},
    {"12", "05", "", "Acting 수정", Program::Ward, "3", "Acting 수정 pg_id생성오류"},
};

const PgRow kWardOrders[] = {
    {"14", "00", "병동차트", "병동오더관리", Program::Ward, "3", "병동오더관리 pg_id생성오류"},
    {"14", "01", "", "Order 조회", Program::Ward, "3", "Order 조회 pg_id생성오류"},
    {"14", "02", "", "Order 조회및 입력", Program::Ward, "3", "Order 조회및 입력 pg_id생성오류"},
    // The text says "입력" although the row is "D/C 처리": the suite's own wording.
    {"14", "03", "", "D/C 처리", Program::Ward, "3", "D/C 처리 입력 pg_id생성오류"},
};

const PgRow kDispensary[] = {
    {"25", "01", "", "조제실 출력및 조제관리", Program::Dispensary, "1", "조제실 출력및 조제관리 pg_id생성오류"},
};

// Whether pg_id has no row of the class and subclass; not guarded.
bool noRow(db::Query& q, const char* cls, const char* sub) {
    form::Statement s(q, QStringLiteral("select * from pg_id where xpg_class = :cls and xpg_sclass = :sub"));
    s.bind("cls", QString::fromLatin1(cls)).bind("sub", QString::fromLatin1(sub));
    return s.open().eof();
}

// Each row is its own statement. When db::isRefusal holds, the row's error text is shown and later
// rows still run. Any other exception is rethrown, ending the loop with earlier rows kept.
template <std::size_t N>
void insertRows(form::TForm1& f, const PgRow (&rows)[N]) {
    for (const PgRow& r : rows) {
        try {
            form::Statement s(f.qry_Field, QStringLiteral("insert into pg_id (xpg_class, xpg_sclass, xpg_name, xpg_explain, "
                                                    "xpg_file, xpg_part) values (:cls, :sub, :name, :explain, :file, :part)"));
            s.bind("cls", QString::fromUtf8(r.cls)).bind("sub", QString::fromUtf8(r.sub));
            s.bind("name", QString::fromUtf8(r.name)).bind("explain", QString::fromUtf8(r.explain));
            s.bind("file", r.program == Program::Ward ? ByungdongProgramFile() : JojeProgramFile());
            s.bind("part", QString::fromUtf8(r.part));
            s.exec();
        } catch (const std::exception& e) {
            if (!db::isRefusal(e)) throw;
            f.ui.messageBox(platform::MsgType::Information, QString::fromUtf8(r.error), platform::Buttons::Ok);
        }
    }
}

}  // namespace

QString ByungdongProgramFile() { return setting("TAVIX_PGFILE_BYUNGDONG", "Byungdong.exe"); }
QString JojeProgramFile() { return setting("TAVIX_PGFILE_JOJE", "Joje.exe"); }

void Add_ByungdongPgid(form::TForm1& f) {
    // Only 12/01 is tested. When it is missing, the header row 12/00 is first pointed at the ward
    // program outside any try, and then the five rows are inserted.
    if (noRow(f.qry_Field, "12", "01")) {
        {
            form::Statement s(f.qry_Field, QStringLiteral("update pg_id set xpg_file = :file, xpg_part = '3' "
                                                    "where xpg_class = '12' and xpg_sclass = '00'"));
            s.bind("file", ByungdongProgramFile());
            s.exec();
        }
        insertRows(f, kPickupActing);
    }
    // Here the group's header row 14/00 is itself among the inserted rows, so its absence triggers
    // the group.
    if (noRow(f.qry_Field, "14", "00")) insertRows(f, kWardOrders);
    if (noRow(f.qry_Field, "25", "01")) insertRows(f, kDispensary);
}

void Copy_ByungdongHwanja(form::TForm1& f) {
    // The delete's result is ignored. Only a failed insert shows the message, and then nurse_ipst
    // may stay empty.
    form::guarded(f.Query1, QStringLiteral("delete from nurse_ipst"));
    if (!form::guarded(f.Query1, QStringLiteral("insert into nurse_ipst (oni_regno, oni_ptno) select ois_regno, ois_ptno from ipst")))
        f.ui.messageBox(platform::MsgType::Information, QStringLiteral("병동 환자 등록 실패"), platform::Buttons::Ok);
}

}  // namespace tables
