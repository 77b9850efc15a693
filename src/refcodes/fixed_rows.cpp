#include "refcodes/fixed_rows.h"

#include "form/form1.h"
#include "form/task_frame.h"

#include <QStringList>

namespace refcodes {

namespace {

QString quoted(const QStringList& values) {
    QStringList out;
    for (const QString& v : values) out << "'" + v + "'";
    return out.join(',');
}

struct Holiday {
    const char* date;
    const char* name;
};

// One year's holidays replace the rows of their own dates only: a holiday of the year that
// another release added (the temporary holiday of 2010-06-02) stays.
void replaceYear(form::TForm1& f, const QString& year, std::initializer_list<Holiday> days) {
    form::progress(f, year + QString::fromUtf8("년공휴일 작업을 진행중 입니다. "), form::Labels::MainOneTool);
    QStringList dates;
    for (const Holiday& d : days) dates << QString::fromUtf8(d.date);
    form::exec(f.qry_Field, "DELETE FROM holiday WHERE bhd_date IN (" + quoted(dates) + ")");
    for (const Holiday& d : days)
        form::exec(f.qry_Field, "INSERT INTO holiday VALUES (" +
                                      quoted({QString::fromUtf8(d.date), QString::fromUtf8(d.name)}) + ")");
}

}  // namespace

void Add_HanbangKwa(form::TForm1& f) {
    static const char* const kKwa[][2] = {
        {"80", "한방내과"},      {"81", "한방부인과"},     {"82", "한방소아과"},
        {"83", "한방안.이비인후과"}, {"84", "신경정신과"},  {"85", "침구과"},
        {"86", "한방재활의학과"}, {"87", "사상체질과"},     {"88", "한방응급"},
    };
    // Not guarded: a department already present ends the run at that row.
    for (const auto& k : kKwa) {
        const QString code = QString::fromUtf8(k[0]);
        form::exec(f.qry_Field, "INSERT INTO yjinkwa(bjk_kwa,bjk_kwanm,bjk_kwabun,bjk_snm) VALUES(" +
                                      quoted({code, QString::fromUtf8(k[1]), code, code}) + ")");
    }
}

void Update_Gonghyu2010(form::TForm1& f) {
    replaceYear(f, "2010",
                {{"20100101", "신정"}, {"20100213", "설날"}, {"20100214", "설날"}, {"20100215", "설날"},
                 {"20100301", "삼일절"}, {"20100505", "어린이날"}, {"20100521", "석가탄신일"},
                 {"20100606", "현충일"}, {"20100815", "광복절"}, {"20100921", "추석"}, {"20100922", "추석"},
                 {"20100923", "추석"}, {"20101003", "개천절"}, {"20101225", "성탄절"}});
}

void Update_Gonghyu2011(form::TForm1& f) {
    replaceYear(f, "2011",
                {{"20110101", "신정"}, {"20110202", "설날"}, {"20110203", "설날"}, {"20110204", "설날"},
                 {"20110301", "삼일절"}, {"20110505", "어린이날"}, {"20110510", "석가탄신일"},
                 {"20110606", "현충일"}, {"20110815", "광복절"}, {"20110911", "추석"}, {"20110912", "추석"},
                 {"20110913", "추석"}, {"20111003", "개천절"}, {"20111225", "성탄절"}});
}

void Add_HangmokDt(form::TForm1& f) {
    static const char* const kRows[][7] = {
        {"20", "01", "00", "장기요양", "", "Y", "장기요양"},
        {"21", "01", "00", "정신과정액", "", "Y", "정신질환 정액수가"},
        {"21", "02", "00", "정신과정액", "", "Y", "투약1일당 정액수가"},
    };
    // A refused row is skipped; the others still go.
    for (const auto& r : kRows) {
        QStringList values;
        for (const char* v : r) values << QString::fromUtf8(v);
        form::guarded(f.qry_Field, "INSERT INTO hangmok VALUES (" + quoted(values) + ")");
    }
}

}  // namespace refcodes
