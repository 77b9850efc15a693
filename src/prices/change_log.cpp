/*
 * Keeps the price-change log table selfcd_change, keyed by code, edi, date and manager number.
 * Prepare_SelfcdChange goes first: it hands the table's definition to form::missingOrEmpty, asks
 * Add_Field3 for the bch_jaeryosanghan column that the insert names, and refuses a manager number
 * too wide for bch_mngrno. MaterialChange fills a row for a material price change.
 * Write_SelfcdChange logs a row once per key, and it replaces an unapplied proposal only when an
 * applied change of the same list and kind carries it out. Delete_ProposedChanges clears the
 * unapplied proposals of one list and kind.
 */
#include "prices/change_log.h"

#include "db/error_class.h"
#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/own_code_prices.h"

namespace prices {

using form::Statement;

namespace {

// Its primary key is the one Write_SelfcdChange looks up before it inserts, so a second change of
// the same key on the same date is not logged beside the first.
const form::TableDef kChangeLog{
    "selfcd_change",
    "CREATE TABLE \"DBA\".\"selfcd_change\" (\n"
    " \"bch_code\" varchar(10) NOT NULL,\n"
    " \"bch_edi\" varchar(10) NOT NULL,\n"
    " \"bch_name\" varchar(150) NULL,\n"
    " \"bch_date\" char(8) NOT NULL,\n"
    " \"bch_dandate\" char(8) NOT NULL,\n"
    " \"bch_mngrno\" varchar(1) NOT NULL,\n"
    " \"bch_gubun\" varchar(1) NULL,\n"
    " \"bch_danga\" integer NULL,\n"
    " \"bch_afdanga\" integer NULL,\n"
    " \"bch_outkum\" integer NULL DEFAULT 0,\n"
    " \"bch_afoutkum\" integer NULL DEFAULT 0,\n"
    " \"bch_kind\" varchar(30) NULL,\n"
    " \"bch_afkind\" varchar(30) NULL,\n"
    " \"bch_office\" varchar(80) NULL,\n"
    " \"bch_afoffice\" varchar(80) NULL,\n"
    " \"bch_chk\" char(1) NULL,\n"
    " \"bch_jaeryosanghan\" char(1) NULL,\n"
    " PRIMARY KEY (\"bch_code\",\"bch_edi\",\"bch_date\",\"bch_mngrno\")\n"
    ")"};

}  // namespace

void Add_SelfcdChange(form::TForm1& f) {
    form::TableListScope list(f);
    form::progress(f, QStringLiteral("자체코드변경테이블 작업을 진행중 입니다. "), form::Labels::MainOne);
    form::missingOrEmpty(f, f.qry_Field, kChangeLog);
}

void Prepare_SelfcdChange(form::TForm1& f) {
    Add_SelfcdChange(f);
    // The insert in Write_SelfcdChange names this column, so the table must have it before any row
    // is written.
    f.Add_Field3(QStringLiteral("selfcd_change"), QStringLiteral("bch_jaeryosanghan"), QStringLiteral("char"),
                 QStringLiteral("1"), QString());
    // A width of 0 or less skips the check. With bch_mngrno as varchar(1) above, a manager number
    // wider than 1 stops the run here, before any price is converted or any change is logged.
    const int width = form::ColumnWidth(f, QStringLiteral("selfcd_change"), QStringLiteral("bch_mngrno"));
    if (width > 0 && form::TextWidth(f.MngrNo) > width)
        throw form::RunError(QStringLiteral("관리번호 '%1'이(가) 단가변경내역(selfcd_change)의 bch_mngrno 너비 %2 보다 깁니다.\r"
                                             "단가변경내역을 기록할 수 없어 단가변환을 하지 않습니다.")
                                  .arg(f.MngrNo)
                                  .arg(width));
}

ChangeRow MaterialChange(const form::TForm1& f, const QString& code, const QString& edi, const QString& name,
                         const QString& date, const QString& danDate, const QString& before, const QString& price) {
    ChangeRow row;
    row.code = code;
    row.edi = edi;
    row.name = name;
    row.date = date;
    row.danDate = danDate;
    row.mngrNo = f.MngrNo;
    // Marks the row as a material change. The fields not set here (kind, office, chk and the rest)
    // keep what a fresh ChangeRow holds.
    row.gubun = QStringLiteral("5");
    row.danga = before;
    row.afDanga = price;
    row.outkum = row.afOutkum = QStringLiteral("0");
    return row;
}

void Write_SelfcdChange(form::TForm1& f, const ChangeRow& r) {
    try {
        bool replace = false;
        {
            // The lookup has its own block, so its Statement is gone before the delete and the
            // insert use adoIns too.
            Statement s(f.adoIns, {QStringLiteral("SELECT bch_dandate, bch_gubun, bch_chk FROM selfcd_change"),
                                   QStringLiteral(" WHERE bch_code = :code AND bch_edi = :edi"),
                                   QStringLiteral("   AND bch_date = :date AND bch_mngrno = :mngrno")});
            s.bind(QStringLiteral(":code"), TextValue(r.code)).bind(QStringLiteral(":edi"), TextValue(r.edi));
            s.bind(QStringLiteral(":date"), TextValue(r.date)).bind(QStringLiteral(":mngrno"), TextValue(r.mngrNo));
            db::Query& q = s.open();
            if (!q.eof()) {
                // Logged already: the first change of the key stays, unless it is a proposal of
                // the same list and kind that this applied change carries out.
                replace = r.chk == QLatin1String("Y") && q.str(QStringLiteral("bch_chk")) != QLatin1String("Y") &&
                          q.str(QStringLiteral("bch_dandate")) == r.danDate && q.str(QStringLiteral("bch_gubun")) == r.gubun;
                // A proposal logged with bch_chk other than 'Y', under the same dandate and gubun,
                // gives way to an applied row whose chk is "Y". A second applied change, or a
                // proposal over any logged row, returns here and leaves the first row as it is.
                if (!replace) return;
            }
        }
        // The row is deleted and inserted again rather than updated, so every column takes the new
        // row's value.
        if (replace) {
            Statement s(f.adoIns, {QStringLiteral("DELETE FROM selfcd_change"),
                                   QStringLiteral(" WHERE bch_code = :code AND bch_edi = :edi"),
                                   QStringLiteral("   AND bch_date = :date AND bch_mngrno = :mngrno")});
            s.bind(QStringLiteral(":code"), TextValue(r.code)).bind(QStringLiteral(":edi"), TextValue(r.edi));
            s.bind(QStringLiteral(":date"), TextValue(r.date)).bind(QStringLiteral(":mngrno"), TextValue(r.mngrNo));
            s.exec();
        }
        Statement s(f.adoIns,
                    {QStringLiteral("INSERT INTO selfcd_change (bch_code, bch_edi, bch_name, bch_date, bch_dandate,"),
                     QStringLiteral(" bch_mngrno, bch_gubun, bch_danga, bch_afdanga, bch_outkum, bch_afoutkum,"),
                     QStringLiteral(" bch_kind, bch_afkind, bch_office, bch_afoffice, bch_chk, bch_jaeryosanghan)"),
                     QStringLiteral(" VALUES (:code, :edi, :name, :date, :dandate, :mngrno, :gubun, :danga, :afdanga,"),
                     QStringLiteral(" :outkum, :afoutkum, :kind, :afkind, :office, :afoffice, :chk, :sanghan)")});
        s.bind(QStringLiteral(":code"), TextValue(r.code)).bind(QStringLiteral(":edi"), TextValue(r.edi));
        s.bind(QStringLiteral(":name"), TextValue(r.name)).bind(QStringLiteral(":date"), TextValue(r.date));
        s.bind(QStringLiteral(":dandate"), TextValue(r.danDate)).bind(QStringLiteral(":mngrno"), TextValue(r.mngrNo));
        s.bind(QStringLiteral(":gubun"), TextValue(r.gubun));
        // The four amounts bind through NumberValue into the integer columns; every other field
        // binds through TextValue.
        s.bind(QStringLiteral(":danga"), NumberValue(r.danga)).bind(QStringLiteral(":afdanga"), NumberValue(r.afDanga));
        s.bind(QStringLiteral(":outkum"), NumberValue(r.outkum)).bind(QStringLiteral(":afoutkum"), NumberValue(r.afOutkum));
        s.bind(QStringLiteral(":kind"), TextValue(r.kind)).bind(QStringLiteral(":afkind"), TextValue(r.afKind));
        s.bind(QStringLiteral(":office"), TextValue(r.office)).bind(QStringLiteral(":afoffice"), TextValue(r.afOffice));
        s.bind(QStringLiteral(":chk"), TextValue(r.chk)).bind(QStringLiteral(":sanghan"), TextValue(r.jaeryoSangHan));
        s.exec();
    } catch (const db::Error& e) {
        throw form::RunError(QStringLiteral("단가변경내역(selfcd_change)을 기록하지 못했습니다: %1 %2 %3\r%4")
                                  .arg(r.code, r.edi, r.date, e.message()));
    }
}

void Delete_ProposedChanges(form::TForm1& f, const QString& danDate, const QString& gubun) {
    // Only unapplied rows go. The IS NULL test is needed because NULL <> 'Y' is not true in SQL,
    // so without it proposals with no bch_chk would stay. Applied rows of the same list stay.
    Statement s(f.adoIns, {QStringLiteral("DELETE FROM selfcd_change"),
                           QStringLiteral(" WHERE bch_dandate = :dandate"),
                           QStringLiteral("   AND bch_gubun = :gubun"),
                           QStringLiteral("   AND (bch_chk IS NULL OR bch_chk <> 'Y')")});
    s.bind(QStringLiteral(":dandate"), TextValue(danDate)).bind(QStringLiteral(":gubun"), gubun);
    s.exec();
}

QString LogDateKey(const QString& fileDate) {
    // A text 8 wide or narrower is kept as it is, digits or not. For a longer one, only the first
    // eight characters are kept: "12345678x" gives "12345678".
    if (form::TextWidth(fileDate) <= 8) return fileDate;
    const QString head = fileDate.left(8);
    for (QChar c : head)
        if (c < '0' || c > '9') return QString();
    return head;
}

}  // namespace prices
