#include "prices/deleted_materials2011.h"

#include "platform/decimal.h"
#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_copy.h"
#include "prices/own_code_prices.h"
#include "prices/report_file.h"
#include "refcodes/deleted_materials.h"
#include "refcodes/sang_names.h"

#include <QList>

namespace prices {

namespace {

using form::Statement;

const QString kReport = QStringLiteral("c:\\tavix\\DelJaeryo2011.txt");

struct OwnClaim {
    QString code, edi, replacement;
};

// What the task could not move to its replacement: the site has to supply or settle it, and
// the run is left undone so that its next start does it.
struct Waiting {
    QString code, edi, replacement, why;
};

QList<OwnClaim> ownClaims(form::TForm1& f, bool replaced) {
    QList<OwnClaim> out;
    Statement s(f.qry_Field,
                {QStringLiteral("SELECT DISTINCT bsc_code, bsc_edi, del_daecode FROM deljaeryo, selfcd"),
                 QStringLiteral(" WHERE del_code = bsc_edi"),
                 replaced ? QStringLiteral("   AND del_daecode <> '' AND bsc_tdate = '99991231'")
                          : QStringLiteral("   AND del_daecode = ''"),
                 QStringLiteral(" ORDER BY bsc_code, bsc_edi")});
    for (db::Query& q = s.open(); !q.eof(); q.next())
        out << OwnClaim{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi")),
                        q.str(QStringLiteral("del_daecode"))};
    return out;
}

// Ends the open versions of the own code under the deleted claim code with 2010; a version that
// begins later cannot end then and stays.
void closeOpenVersions(form::TForm1& f, const OwnClaim& c) {
    Statement(f.adoQry, {QStringLiteral("UPDATE selfcd SET bsc_tdate = '20101231'"),
                         QStringLiteral(" WHERE bsc_code = :code AND bsc_edi = :edi"),
                         QStringLiteral("   AND bsc_tdate = '99991231' AND bsc_fdate <= '20101231'")})
        .bind(QStringLiteral("code"), c.code)
        .bind(QStringLiteral("edi"), c.edi)
        .exec();
}

// Deleted without replacement: a zero price from 2011. A price row of 2011-01-01 with a price
// closes the own code and goes to zero; a zero one is the work of an earlier run and stays.
void withoutReplacement(form::TForm1& f) {
    for (const OwnClaim& c : ownClaims(f, false)) {
        bool found = false, zero = false;
        {
            Statement s(f.adoQry, QStringLiteral("SELECT bcd_danga, bcd_idanga FROM selfcd_danga WHERE bcd_code = :code "
                                                 "AND bcd_edi = :edi AND bcd_date = '20110101'"));
            s.bind(QStringLiteral("code"), c.code).bind(QStringLiteral("edi"), c.edi);
            db::Query& q = s.open();
            found = !q.eof();
            if (found)
                zero = RowNumber(q.str(QStringLiteral("bcd_danga")), QStringLiteral("bcd_danga")) == 0 &&
                       RowNumber(q.str(QStringLiteral("bcd_idanga")), QStringLiteral("bcd_idanga")) == 0;
        }
        if (found && zero) continue;
        if (found) {
            closeOpenVersions(f, c);
            Statement(f.adoQry, {QStringLiteral("UPDATE selfcd_danga SET bcd_danga = 0, bcd_idanga = 0"),
                                 QStringLiteral(" WHERE bcd_code = :code AND bcd_edi = :edi AND bcd_date = '20110101'")})
                .bind(QStringLiteral("code"), c.code)
                .bind(QStringLiteral("edi"), c.edi)
                .exec();
        } else {
            Statement(f.adoQry, {QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,bcd_danga,"
                                                "bcd_idanga,bcd_outkum,bcd_jumsu,bcd_kind)"),
                                 QStringLiteral(" VALUES (:code, :edi, '20110101', '1', 0, 0, 0, '0.00', '')")})
                .bind(QStringLiteral("code"), c.code)
                .bind(QStringLiteral("edi"), c.edi)
                .exec();
        }
    }
}

struct ListRow {
    QString date, price, name, standard, unit, office;
};

bool newestListRow(form::TForm1& f, const QString& code, ListRow* row) {
    Statement s(f.adoQry, {QStringLiteral("SELECT byj_date, byj_danga, byj_name, byj_standard, byj_unit, byj_office"),
                           QStringLiteral("  FROM yjaeryo WHERE byj_code = :code ORDER BY byj_date DESC")});
    s.bind(QStringLiteral("code"), code);
    db::Query& q = s.open();
    if (q.eof()) return false;
    *row = {q.str(QStringLiteral("byj_date")),     q.str(QStringLiteral("byj_danga")),
            q.str(QStringLiteral("byj_name")),     q.str(QStringLiteral("byj_standard")),
            q.str(QStringLiteral("byj_unit")),     q.str(QStringLiteral("byj_office"))};
    return true;
}

// The claim code of the own code's version that begins on `date`, or nothing.
bool versionOn(form::TForm1& f, const QString& code, const QString& date, QString* edi) {
    Statement s(f.adoQry, QStringLiteral("SELECT bsc_edi FROM selfcd WHERE bsc_code = :code AND bsc_fdate = :date"));
    s.bind(QStringLiteral("code"), code).bind(QStringLiteral("date"), date);
    db::Query& q = s.open();
    if (q.eof()) return false;
    *edi = q.str(QStringLiteral("bsc_edi"));
    return true;
}

// Deleted with a replacement: the own code continues from the replacement's newest list date
// in a version claiming it. The old versions close only once the new one is there, so no own
// code is left without an open version.
void withReplacement(form::TForm1& f, QList<Waiting>& waiting) {
    // The new version's class column takes the date "20110101" only where it is wide enough;
    // narrowed to a three-character fee class it keeps the copied version's class.
    const QString state = form::ColumnWidth(f, QStringLiteral("selfcd"), QStringLiteral("bsc_state")) >= 8
                              ? QStringLiteral("'20110101'")
                              : QStringLiteral("bsc_state");
    for (const OwnClaim& c : ownClaims(f, true)) {
        ListRow list;
        if (!newestListRow(f, c.replacement, &list)) {
            waiting << Waiting{c.code, c.edi, c.replacement, QStringLiteral("재료대 목록(yjaeryo)에 대체코드가 없음")};
            f.LeaveUndone(QStringLiteral("yjaeryo %1 (자체코드 %2)").arg(c.replacement, c.code));
            continue;
        }
        // Listed without a price, or below zero (a junk row): no price row is made from it.
        if (list.price.isEmpty() || NegativePrice(list.price)) {
            MoveHeldBack(list.price, QStringLiteral("yjaeryo"), c.replacement, list.date, c.code);
            const QString why = list.price.isEmpty() ? QStringLiteral("재료대 목록(yjaeryo)의 대체코드에 단가가 없음")
                                                     : QStringLiteral("재료대 목록(yjaeryo)의 대체코드 단가(%1)가 음수").arg(list.price);
            waiting << Waiting{c.code, c.edi, c.replacement, why};
            f.LeaveUndone(QStringLiteral("yjaeryo %1 %2 (자체코드 %3)").arg(c.replacement, list.date, c.code), why);
            continue;
        }
        const QString general =
            GeneralPrice(list.price, false, 0, f.GeneralPriceRule, f.SugaRate, NoEarlierRow::ListPrice);
        QString fdate;
        {
            Statement s(f.DqSelf, QStringLiteral("SELECT MAX(bsc_fdate) AS fdate FROM selfcd WHERE bsc_code = :code "
                                                 "AND bsc_edi = :edi"));
            s.bind(QStringLiteral("code"), c.code).bind(QStringLiteral("edi"), c.edi);
            fdate = s.open().str(QStringLiteral("fdate"));
        }
        const QString refused = form::Refusal([&] {
            form::Statement s(f.DqSelf,
                        OwnCodeCopy({{QStringLiteral("bsc_fdate"), QStringLiteral(":fdate")},
                                     {QStringLiteral("bsc_mngrno"), QStringLiteral(":mngrno")},
                                     {QStringLiteral("bsc_edi"), QStringLiteral(":edi")},
                                     {QStringLiteral("bsc_name"), QStringLiteral(":name")},
                                     {QStringLiteral("bsc_state"), state},
                                     {QStringLiteral("bsc_standard"), QStringLiteral(":standard")},
                                     {QStringLiteral("bsc_unit"), QStringLiteral(":unit")},
                                     {QStringLiteral("bsc_office"), QStringLiteral(":office")},
                                     {QStringLiteral("bsc_tdate"), QStringLiteral("'99991231'")}},
                                    true));
            s.bind(QStringLiteral("fdate"), list.date)
                .bind(QStringLiteral("mngrno"), f.MngrNo)
                .bind(QStringLiteral("edi"), c.replacement)
                .bind(QStringLiteral("name"), list.name)
                .bind(QStringLiteral("standard"), list.standard)
                .bind(QStringLiteral("unit"), list.unit)
                .bind(QStringLiteral("office"), list.office)
                .bind(QStringLiteral("src_code"), c.code)
                .bind(QStringLiteral("src_fdate"), fdate);
            s.exec();
        });
        QString there;
        // No new version (another one already begins on that date, or the site's row refused
        // the copy): the site has to settle it; nothing closes.
        const bool begun = versionOn(f, c.code, list.date, &there);
        if (!begun || there != c.replacement) {
            // The server's words where it refused the new version, so the site sees what to mend.
            const QString why = begun ? QStringLiteral("selfcd %1 %2에 시작하는 다른 코드가 있음").arg(c.code, list.date)
                                      : QStringLiteral("selfcd %1 %2 새 버전을 넣지 못함").arg(c.code, list.date) +
                                            (refused.isEmpty() ? QString() : QStringLiteral(": ") + refused);
            waiting << Waiting{c.code, c.edi, c.replacement, why};
            const QString what = QStringLiteral("selfcd %1 %2 (대체코드 %3)").arg(c.code, list.date, c.replacement);
            f.LeaveUndone(what, begun ? QString() : refused);
            continue;
        }
        form::guarded(f.DqSelf,
                        QStringLiteral("INSERT INTO selfcd_danga (bcd_code,bcd_edi,bcd_date,bcd_mngrno,bcd_danga,"
                                       "bcd_idanga,bcd_jumsu)\n"
                                       " VALUES (:code, :edi, :date, :mngrno, :danga, :idanga, '0.00')"),
                        {{QStringLiteral("code"), c.code},
                         {QStringLiteral("edi"), c.replacement},
                         {QStringLiteral("date"), list.date},
                         {QStringLiteral("mngrno"), f.MngrNo},
                         {QStringLiteral("danga"), NumberValue(list.price)},
                         {QStringLiteral("idanga"), NumberValue(general)}});
        closeOpenVersions(f, c);
    }
}

struct OrderTable {
    const char* table;
    const char* prefix;
    QStringList keys;
};
const OrderTable kOutpatient = {"ocswch2011", "owc_", {"regno", "seq"}};
const OrderTable kInpatient = {"cich2011", "ici_", {"regno", "kind", "ch_date", "seq"}};

// February 2011 lines of replaced materials: re-coded to the replacement, priced with the newest
// price row among the own codes that claim it. A line whose replacement no own code claims yet
// keeps its code and is listed; its next run re-codes it.
void recodeLines(form::TForm1& f, const OrderTable& t, const QString& where, QList<Waiting>& waiting) {
    const QString p = QLatin1String(t.prefix);
    struct Line {
        QVariantList key;
        QString code, edi, date, ptno, replacement, dose, day;
    };
    QList<Line> lines;
    {
        QStringList cols;
        for (const QString& k : t.keys) cols << p + k;
        Statement s(f.qry_Field,
                    {QStringLiteral("SELECT %1, %2code, %2edi_code, %2ch_date, %2ptno, %2dose, %2day, del_daecode "
                                    "FROM %3, deljaeryo")
                         .arg(cols.join(QStringLiteral(", ")), p, QLatin1String(t.table)),
                     QStringLiteral(" WHERE %1edi_code = del_code AND del_daecode <> ''").arg(p),
                     QStringLiteral("   AND %1ch_date LIKE '201102%' AND %1cancel_date IS NULL").arg(p)});
        for (db::Query& q = s.open(); !q.eof(); q.next()) {
            Line l;
            for (const QString& c : cols) l.key << q.field(c);
            l.replacement = q.str(QStringLiteral("del_daecode"));
            l.code = q.str(p + QStringLiteral("code"));
            l.edi = q.str(p + QStringLiteral("edi_code"));
            l.date = q.str(p + QStringLiteral("ch_date"));
            l.ptno = q.str(p + QStringLiteral("ptno"));
            l.dose = q.str(p + QStringLiteral("dose"));
            l.day = q.str(p + QStringLiteral("day"));
            lines << l;
        }
    }
    for (const Line& l : lines) {
        QString name;
        int64_t price = 0, general = 0;
        {
            Statement s(f.DqSelf, {QStringLiteral("SELECT bcd_danga, bcd_idanga, bsc_name FROM selfcd, selfcd_danga"),
                                   QStringLiteral(" WHERE bsc_code = bcd_code AND bsc_edi = bcd_edi AND bsc_edi = :edi"),
                                   QStringLiteral(" ORDER BY bcd_date DESC")});
            s.bind(QStringLiteral("edi"), l.replacement);
            db::Query& q = s.open();
            if (q.eof()) {
                waiting << Waiting{l.code, l.edi, l.replacement,
                                   QStringLiteral("%1 %2 %3: 대체코드의 자체코드 단가가 없음")
                                       .arg(where, form::Format_YmdDash(l.date), l.ptno)};
                f.LeaveUndone(QStringLiteral("%1 %2 %3 (대체코드 %4)")
                                  .arg(QLatin1String(t.table), l.code, l.date, l.replacement));
                continue;
            }
            price = RowNumber(q.str(QStringLiteral("bcd_danga")), QStringLiteral("bcd_danga"));
            general = RowNumber(q.str(QStringLiteral("bcd_idanga")), QStringLiteral("bcd_idanga"));
            name = q.str(QStringLiteral("bsc_name"));
        }
        const platform::Decimal dose = form::OrderLineNumber(l.dose, p + QStringLiteral("dose"), false);
        const platform::Decimal days = form::OrderLineNumber(l.day, p + QStringLiteral("day"), true);
        QStringList where;
        for (int i = 0; i < t.keys.size(); ++i)
            where << QStringLiteral("%1%2 = :k%3").arg(p, t.keys[i]).arg(i);
        Statement s(f.DqSelf, {QStringLiteral("UPDATE %1 SET %2edi_code = :edi, %2name = :name, %2dan = :dan, "
                                              "%2idan = :idan, %2kum = :kum, %2ikum = :ikum")
                                   .arg(QLatin1String(t.table), p),
                               QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))});
        s.bind(QStringLiteral("edi"), l.replacement)
            .bind(QStringLiteral("name"), name)
            .bind(QStringLiteral("dan"), qlonglong(price))
            .bind(QStringLiteral("idan"), qlonglong(general))
            .bind(QStringLiteral("kum"), form::Round_Int(platform::Decimal::fromInteger(price) * dose * days))
            .bind(QStringLiteral("ikum"), form::Round_Int(platform::Decimal::fromInteger(general) * dose * days));
        for (int i = 0; i < l.key.size(); ++i) s.bind(QStringLiteral("k%1").arg(i), l.key[i]);
        s.exec();
    }
}

QString pad(const QString& v, int w) { return form::Pad_Str(v, QStringLiteral("R"), QStringLiteral(" "), w); }

// The head of a report block: two single-blank lines first when `gapFirst`, the title between
// two asterisk lines, the column heading and a line of equals signs.
void blockHead(ReportFile& report, const QString& title, const QString& heading, bool gapFirst) {
    const QString stars = QStringLiteral(" ") + QString(58, QLatin1Char('*')) + QStringLiteral(" ");
    if (gapFirst) {
        report.line(QStringLiteral(" "));
        report.line(QStringLiteral(" "));
    }
    report.line(stars);
    report.line(title);
    report.line(stars);
    report.line(heading);
    report.line(QStringLiteral(" ") + QString(58, QLatin1Char('=')));
}

// The report section of the lines of materials without replacement; false when there is none.
bool reportSection(form::TForm1& f, ReportFile& report, const OrderTable& t, const QString& title, bool gapFirst) {
    const QString p = QLatin1String(t.prefix);
    Statement s(f.qry_Field, {QStringLiteral("SELECT %1code, %1edi_code, %1ch_date, %1ptno FROM %2, deljaeryo")
                                  .arg(p, QLatin1String(t.table)),
                              QStringLiteral(" WHERE %1edi_code = del_code AND del_daecode = ''").arg(p),
                              QStringLiteral("   AND %1ch_date LIKE '201102%' AND %1cancel_date IS NULL").arg(p)});
    db::Query& q = s.open();
    if (q.eof()) return false;
    blockHead(report, title, QStringLiteral("  자체코드    청구코드     사용일자    차트번호 "), gapFirst);
    for (; !q.eof(); q.next())
        report.line(QStringLiteral(" ") + pad(q.str(p + QStringLiteral("code")), 10) + QStringLiteral(" ") +
                         pad(q.str(p + QStringLiteral("edi_code")), 15) + QStringLiteral(" ") +
                         pad(form::Format_YmdDash(q.str(p + QStringLiteral("ch_date"))), 15) + QStringLiteral(" ") +
                         pad(q.str(p + QStringLiteral("ptno")), 10));
    return true;
}

// The report section of what could not move to its replacement; false when there is none.
bool waitingSection(ReportFile& report, const QList<Waiting>& waiting, bool gapFirst) {
    if (waiting.isEmpty()) return false;
    blockHead(report, QStringLiteral("      대체코드로 옮기지 못한 재료대 코드 목록 "),
              QStringLiteral("  자체코드    청구코드     대체코드        사유 "), gapFirst);
    for (const Waiting& w : waiting)
        report.line(QStringLiteral(" ") + pad(w.code, 10) + QStringLiteral(" ") + pad(w.edi, 15) + QStringLiteral(" ") +
                    pad(w.replacement, 15) + QStringLiteral(" ") + w.why);
    return true;
}

void revisedDiseaseNames(form::TForm1& f) {
    // The revision list, with M880 placed after M852 as this task applies it.
    QList<refcodes::SangName> names = refcodes::RevisedSangNames2011();
    qsizetype m880 = -1, m852 = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (QLatin1String(names[i].code) == QLatin1String("M880")) m880 = i;
        if (QLatin1String(names[i].code) == QLatin1String("M852")) m852 = i;
    }
    if (m880 >= 0 && m852 >= 0) names.move(m880, m852);
    for (const refcodes::SangName& n : names)
        refcodes::Update_SangName(f, QLatin1String(n.code), QString::fromUtf8(n.name), QString::fromUtf8(n.ename));
}

}  // namespace

void Del_Jaeryo2011(form::TForm1& f) {
    refcodes::Make_DelJaeryo(f);
    withoutReplacement(f);
    QList<Waiting> waiting;
    withReplacement(f, waiting);
    recodeLines(f, kOutpatient, QStringLiteral("외래"), waiting);
    ReportFile report(kReport);
    const bool outpatient =
        reportSection(f, report, kOutpatient, QStringLiteral("      삭제된 재료대 코드 목록(외래) "), false);
    recodeLines(f, kInpatient, QStringLiteral("입원"), waiting);
    const bool inpatient =
        reportSection(f, report, kInpatient, QStringLiteral("      삭제된 재료대 코드 목록(입원) "), true);
    const bool notMoved = waitingSection(report, waiting, outpatient || inpatient);
    report.close();
    if (outpatient || inpatient || notMoved) {
        f.ui.messageBox(platform::MsgType::Information,
                        QStringLiteral(" 파일경로 : c:\\tavix\\DelJaeryo2011.txt \r\n"
                                       " 파일에 있는 코드들은 삭제된 재료대 코드입니다.\r\n"),
                        platform::Buttons::Ok);
        if (f.hooks.fileExists(kReport)) f.ui.openDocument(kReport);
    }
    revisedDiseaseNames(f);
}

}  // namespace prices
