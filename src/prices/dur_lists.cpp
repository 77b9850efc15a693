#include "prices/dur_lists.h"

#include "db/error_class.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/drug_lists.h"
#include "prices/own_code_prices.h"
#include "platform/run_report.h"

namespace prices {

using form::Statement;

namespace {

// A list file the server refused, or one without a row: the previous list stays, and the
// user is told, since nothing else in the run asks about these two lists.
void warnNotLoaded(form::TForm1& f, const QString& list, const QString& path) {
    f.ui.messageBox(platform::MsgType::Warning,
                    QStringLiteral("%1 파일(%2)을 올리지 못했습니다.\r이전 목록을 그대로 둡니다.")
                        .arg(list, ListFileName(path, path)),
                    platform::Buttons::Ok);
}

}  // namespace

const ListTable& DurTable() {
    static const ListTable t{"dur",
                             {
                                 {"btd_durcd1", "varchar(20)", true},
                                 {"btd_durcd2", "varchar(20)", true},
                                 {"btd_durdate", "varchar(8)", false, "''"},
                                 {"btd_durnm1", "varchar(40)", false, "''"},
                                 {"btd_durnm2", "varchar(40)", false, "''"},
                                 {"btd_gubun1", "varchar(10)", false, "''"},
                                 {"btd_gubun2", "varchar(2)", false, "''"},
                             },
                             {}};
    return t;
}

const ListTable& YakDoubleTable() {
    static const ListTable t{"yakdoublech",
                             {
                                 {"byd_codelow", "varchar(10)", true},
                                 {"byd_namelow", "varchar(60)", false},
                                 {"byd_codehigh", "varchar(10)", true},
                                 {"byd_namehigh", "varchar(60)", false},
                                 {"byd_office", "varchar(40)", false},
                                 {"byd_standard", "varchar(10)", false},
                                 {"byd_unit", "varchar(30)", false},
                                 {"byd_applydate", "varchar(8)", true},
                                 {"byd_deldate", "varchar(8)", false},
                                 {"byd_baesu", "smallint", true, "0"},
                                 {"byd_state", "varchar(3)", false},
                                 {"byd_edilow", "varchar(10)", false},
                                 {"byd_edihigh", "varchar(10)", false},
                             },
                             {},
                             {"byd_codelow", "byd_codehigh"}};
    return t;
}

void Load_Dur(form::TForm1& f) {
    const QString path = ListFile(f.edit(QStringLiteral("edt_dur")).text, FileTest::Trimmed);
    if (path.isEmpty()) return;
    ShowStatus(f, QStringLiteral(" DUR 로드중..."));
    const bool loaded = LoadListTable(f, DurTable(), path, QString());
    ClearStatus(f);
    if (!loaded) warnNotLoaded(f, QStringLiteral("DUR 관련 코드"), path);
}

void Load_YakDouble(form::TForm1& f) {
    const QString box = f.edit(QStringLiteral("edt_Double")).text;
    const QString path = ListFile(box, FileTest::Trimmed);
    if (path.isEmpty() && !ListFileNotRegular(box).isEmpty()) {
        ListMissing(f, {}, QStringLiteral("yakdoublech"), box, QStringLiteral("yakdouble20*.dat"));
        return;
    }
    if (path.isEmpty()) {
        const QString dir = f.DataDir.isEmpty() ? form::dataFolder() : f.DataDir;
        ListNotLoaded(f, QStringLiteral("yakdoublech"));
        f.WarnUndone(QStringLiteral("저함량 배수처방 파일이 없습니다.\r파일을 ") + dir + QStringLiteral(" 복사한후 실행하십시요"),
                     ListFileName(box, QStringLiteral("yakdouble20*.dat")));
        return;
    }
    ShowStatus(f, QStringLiteral(" 저함량 배수처방 로드중..."));
    if (!LoadListTable(f, YakDoubleTable(), path, QString())) {
        ClearStatus(f);
        warnNotLoaded(f, QStringLiteral("저함량 배수처방"), path);
        return;
    }
    form::guarded(f.qry_tmp, QStringLiteral("UPDATE yyaka SET byy_chkdouble = 'Y'\n"
                                              " WHERE byy_code IN (SELECT byd_codelow FROM yakdoublech)"));
    form::guarded(f.qry_tmp, QStringLiteral("UPDATE selfcd SET bsc_chkdouble = 'Y'\n"
                                              " WHERE bsc_gubun2 = '3'\n"
                                              "   AND bsc_gubun1 <> '3'\n"
                                              "   AND bsc_edi IN (SELECT byd_codelow FROM yakdoublech)"));
    ClearStatus(f);
}

void Update_SelfcdDur(form::TForm1& f) {
    f.g.setProgress(0);
    form::LoggedRun run(f, QStringLiteral("DUR 코드매칭작업"), QStringLiteral("20091216"), QStringLiteral("45"));
    f.Write_UtilMngr(QStringLiteral("20091216"), QStringLiteral("45"), QStringLiteral("S"), QStringLiteral("000"),
                     {}, {}, {}, {});
    Load_Yyaka(f);

    struct OwnCode {
        QString code, edi;
    };
    QList<OwnCode> codes;
    {
        QStringList lines{QStringLiteral("SELECT bsc_code, bsc_edi FROM selfcd")};
        lines << OwnCodeFilter(f, "3", Mark::NotEmpty);
        lines << QStringLiteral(" ORDER BY bsc_code, bsc_edi");
        Statement s(f.adoQry, QStringList(lines).join('\n'));
        db::Query& q = s.open();
        for (q.first(); !q.eof(); q.next())
            codes << OwnCode{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_edi"))};
    }
    f.g.setMax(int(codes.size()));

    const QString caption = f.caption;
    const QStringList coverage = NotDemand(f) ? QStringList{QStringLiteral("   AND bsc_gubun3 = '0'")} : QStringList{};
    for (const OwnCode& c : codes) {
        struct Dur {
            QString chkdur, age, agegubun;
        };
        QList<Dur> rows;
        {
            Statement s(f.adoQry2, {QStringLiteral("SELECT byy_chkdur, byy_age, byy_agegubun FROM yyaka"),
                                    QStringLiteral(" WHERE byy_code = :edi"), QStringLiteral(" ORDER BY byy_date ASC")});
            s.bind(QStringLiteral(":edi"), c.edi);
            db::Query& q = s.open();
            for (q.first(); !q.eof(); q.next())
                rows << Dur{q.str(QStringLiteral("byy_chkdur")), q.str(QStringLiteral("byy_age")),
                            q.str(QStringLiteral("byy_agegubun"))};
        }
        // Each list row in date order, so the newest row's values are the ones that stay.
        for (const Dur& d : rows) {
            f.ProcessMessages();
            f.caption = caption + ' ' + c.code;
            QStringList lines{QStringLiteral("UPDATE selfcd SET bsc_chkdur = :chkdur, bsc_age = :age, bsc_agegubun = :agegubun"),
                              QStringLiteral(" WHERE bsc_code = :code"), QStringLiteral("   AND bsc_edi = :edi")};
            lines << coverage;
            Statement s(f.adoIns, lines.join('\n'));
            s.bind(QStringLiteral(":chkdur"), d.chkdur)
                .bind(QStringLiteral(":age"), d.age)
                .bind(QStringLiteral(":agegubun"), d.agegubun)
                .bind(QStringLiteral(":code"), c.code)
                .bind(QStringLiteral(":edi"), c.edi);
            s.exec();
        }
        StepConversionGauges(f);
    }

    if (run.Finish(false))   // a drug list not loaded leaves the row open; the caller's box says so
        f.Write_UtilMngr(QStringLiteral("20091216"), QStringLiteral("45"), QStringLiteral("E"), QStringLiteral("000"),
                         {}, {}, {}, {});
    ClearStatus(f);
}

int StaleDurCodes(form::TForm1& f) {
    try {
        if (!form::RunEnded(f, QStringLiteral("20091216"), {QStringLiteral("45")})) return 0;
        // The own codes the build walks, whose newest list row (any of that date) the build
        // would not leave them with.
        QStringList lines{QStringLiteral("SELECT COUNT(DISTINCT bsc_code) AS cnt FROM selfcd")};
        lines << OwnCodeFilter(f, "3", Mark::NotEmpty);
        lines << QStringLiteral("   AND EXISTS (SELECT 1 FROM yyaka WHERE byy_code = bsc_edi)")
              << QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM yyaka WHERE byy_code = bsc_edi")
              << QStringLiteral("         AND byy_date = (SELECT MAX(byy_date) FROM yyaka WHERE byy_code = bsc_edi)")
              << QStringLiteral("         AND COALESCE(byy_chkdur, '') = COALESCE(bsc_chkdur, '')")
              << QStringLiteral("         AND COALESCE(byy_age, '') = COALESCE(bsc_age, '')")
              << QStringLiteral("         AND COALESCE(byy_agegubun, '') = COALESCE(bsc_agegubun, ''))");
        Statement s(f.Query1, lines.join('\n'));
        db::Query& q = s.open();
        return q.eof() ? 0 : q.str(QStringLiteral("cnt")).toInt();
    } catch (const db::Error& e) {
        if (!db::isRefusal(e)) throw;
        return 0;
    }
}

void Note_DurListAgain(form::TForm1& f) {
    const int stale = StaleDurCodes(f);
    if (stale == 0) return;
    f.ShowNotice(QStringLiteral("DUR 라이브러리 구축작업 뒤에 새 약가 파일이 올라와, 약품 자체코드 %1개의 DUR 구분, "
                                "나이 제한, 나이 구분이 예전 약가의 것으로 남아 있습니다.\r"
                                "DUR 라이브러리 구축작업(DURLIB)을 다시 하시기 바랍니다.")
                     .arg(stale),
                 QStringLiteral("%1 drug own codes keep the DUR flag, age limit or age class of an older drug list "
                                "than the one now loaded: start the DUR-list build (DURLIB) again")
                     .arg(stale));
}

}  // namespace prices
