// A site for the fee engine: the visit tables of fees_engine_site.sql, a standard-rate table
// whose rows the tests write, the second connection "bdeCon" and the data module on it.
#pragma once

#include "fees/engine_run.h"
#include "fees/stndrate.h"
#include "form/dm_mst.h"
#include "support/site_form.h"

#include <QMap>

namespace testing_support {

class EngineSite : public SiteForm {
public:
    // Each stndrate column is a nullable varchar(20), and the key (xst_date, xst_grade) allows one
    // row per date and grade. bdeCon is opened before the data module is built on the form. The
    // statement log is cleared last, so it holds none of the constructor's statements.
    explicit EngineSite(const QStringList& fixtures = {"fees_engine_site.sql"}) : SiteForm(fixtures) {
        QStringList cols;
        for (const QString& c : fees::stndrateColumns()) cols << c + " varchar(20) NULL";
        run("CREATE TABLE stndrate (" + cols.join(", ") + ", PRIMARY KEY (xst_date, xst_grade))");
        form->bdeCon.open(db::defaultSettings(), password());
        dm = std::make_unique<form::TDMmst>(*form);
        calRun = std::make_unique<fees::CalRun>(*dm, ui);
        server::clearStatementLog();
    }

    // A rate row: every column "0" but the clinic's usual thresholds, with `set` laid over.
    void rate(const QString& date, const QString& grade, const QMap<QString, QString>& set = {}) {
        // Unlisted columns are written as "0". Keys in set replace these defaults, and "<null>"
        // writes SQL NULL: set {{"xst_bb14", ""}} stores an empty text and keeps xst_bb06 at
        // 15000.
        QMap<QString, QString> v{{"xst_bb01", "15"},    {"xst_bb06", "15000"}, {"xst_bb09", "15000"},
                                 {"xst_bb29", "65"},    {"xst_bb14", "20000"}, {"xst_bb15", "2100"},
                                 {"xst_bb02", "30"},    {"xst_bb03", "20"}};
        for (auto it = set.begin(); it != set.end(); ++it) v[it.key()] = it.value();
        QStringList marks;
        QVariantList values;
        // Values follow stndrateColumns order, which is also the order the table was created in,
        // so the INSERT needs no column list.
        for (const QString& c : fees::stndrateColumns()) {
            marks << "?";
            if (c == "xst_date") values << date;
            else if (c == "xst_grade") values << grade;
            else if (v.contains(c)) values << (v[c] == "<null>" ? QVariant() : QVariant(v[c]));
            else values << QStringLiteral("0");
        }
        run("INSERT INTO stndrate VALUES (" + marks.join(", ") + ")", values);
    }

    // A visit of kind "10" in room "01", department "01", manager number "1", type "21".
    struct Visit {
        // regno has no default, so every visit must give one.
        int regno;
        QString ptno = "P1", date = "20110301", jogubun = "21", mngrno = "1", bonrate = "", hemo = "";
        int age = 70;
        QString kind = "10", medroom = "01";
        QString regDate = {};
    };
    // An empty regDate makes onw_reg_date equal to date. onw_qua_seq 1, onw_kwa '01' and
    // onw_jin_time 0 are fixed.
    void visit(const Visit& v) {
        run("INSERT INTO naewon (onw_regno, onw_kind, onw_ptno, onw_qua_seq, onw_reg_date, onw_ch_date, "
            "onw_medroom, onw_kwa, onw_jogubun, onw_mngrno, onw_bonrate, onw_hemo, onw_yage, onw_jin_time) "
            "VALUES (?, ?, ?, 1, ?, ?, ?, '01', ?, ?, ?, ?, ?, 0)",
            {v.regno, v.kind, v.ptno, v.regDate.isEmpty() ? v.date : v.regDate, v.date, v.medroom, v.jogubun,
             v.mngrno, v.bonrate, v.hemo, v.age});
    }

    // An order line of a visit, joined to it by the visit's own values.
    struct Line {
        // regno and seq have no defaults; regno picks the visit whose values the line copies.
        int regno, seq;
        QString hang = "1", mok = "1", gubun1 = "", gubun2 = "1", gubun3 = "0";
        int kum = 1000;
        QString excp = "", edi = "AA100", chkind = "", tmp8 = "", tmp9 = "";
        bool cancelled = false;
        QString code = "", dose = "1", day = "1";
    };
    // Kind, dates, patient, room, department and jogubun come from the naewon row with l.regno, so
    // with no such visit the SELECT inserts nothing. A cancelled line gets a fixed cancel time,
    // any other line NULL.
    void line(const Line& l) {
        run("INSERT INTO ocswch2011 (owc_regno, owc_seq, owc_kind, owc_reg_date, owc_ch_date, owc_ptno, "
            "owc_medroom, owc_kwa, owc_code, owc_edi_code, owc_jogubun, owc_hang, owc_mok, owc_gubun1, "
            "owc_gubun2, owc_gubun3, owc_excp, owc_dose, owc_day, owc_kum, owc_chkind, owc_tmp8, owc_tmp9, "
            "owc_cancel_date) "
            "SELECT onw_regno, ?, onw_kind, onw_reg_date, onw_ch_date, onw_ptno, onw_medroom, onw_kwa, ?, ?, "
            "onw_jogubun, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, " +
                QString(l.cancelled ? "'2011-03-02 10:00:00'" : "NULL") + " FROM naewon WHERE onw_regno = ?",
            {l.seq, l.code, l.edi, l.hang, l.mok, l.gubun1, l.gubun2, l.gubun3, l.excp, l.dose, l.day, l.kum,
             l.chkind, l.tmp8, l.tmp9, l.regno});
    }

    // calRun is built from *dm and declared after it, so it is destroyed first.
    std::unique_ptr<form::TDMmst> dm;
    std::unique_ptr<fees::CalRun> calRun;
};

}  // namespace testing_support
