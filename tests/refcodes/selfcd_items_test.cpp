// Item codes of covered own codes and fee names of the 2009 fee lines, through the runner.
#include "refcodes/selfcd_items.h"

#include "form/err_log.h"
#include "shell/runner.h"
#include "support/site_form.h"

#include <QFile>
#include <algorithm>
#include <QStringDecoder>
#include <gtest/gtest.h>

using testing_support::SiteForm;

namespace {

class SelfcdItems : public ::testing::Test {
protected:
    void runBox(const char* box) {
        f.setChecked(box, true);
        shell::btnAddTable2008Click(f);
        f.setChecked(box, false);
    }

    SiteForm site{{"old_site.sql", "refcodes_selfcd.sql"}};
    form::TForm1& f = site.f();
};

TEST_F(SelfcdItems, ItemCodesByClaimCodePrefix) {
    const struct {
        const char* edi;
        const char* cover;
        const char* items;   // hang, mok, hangsan, moksan after the task
    } cases[] = {
        {"AA155", "0", "01|01|01|01"},
        {"AA254", "0", "01|02|01|02"},
        {"AA900", "0", "01|02|01|02"},
        {"AL700", "0", "01|03|01|03"},
        {"AL400", "0", "xx|xx|xx|xx"},
        {"KK010001", "0", "04|01|04|01"},
        {"KK020001", "0", "04|02|04|02"},
        {"KK030001", "0", "04|04|04|04"},
        {"KK051001", "0", "04|03|04|03"},
        {"J1234", "0", "03|01|03|01"},
        {"T0123", "0", "xx|xx|54|01"},
        {"T1999", "0", "xx|xx|54|01"},
        {"T2000", "0", "xx|xx|xx|xx"},
        {"Z0001", "0", "xx|xx|54|01"},
        {"Y0001", "0", "xx|xx|54|01"},
        {"KK010001", "1", "xx|xx|xx|xx"},   // not covered: never changed
        {"J1234", "2", "xx|xx|xx|xx"},
    };
    int n = 0;
    for (const auto& c : cases)
        site.run("INSERT INTO selfcd (bsc_code, bsc_fdate, bsc_edi, bsc_gubun3, bsc_hang, bsc_mok, bsc_hangsan, "
                 "bsc_moksan) VALUES (?, '20090101', ?, ?, 'xx', 'xx', 'xx', 'xx')",
                 {QString::number(++n), c.edi, c.cover});
    runBox("chkHangchg");
    runBox("chkHangchg");   // a second run gives the same result
    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(site.value("SELECT bsc_hang || '|' || bsc_mok || '|' || bsc_hangsan || '|' || bsc_moksan FROM selfcd "
                             "WHERE bsc_code = ?",
                             {QString::number(++n)}),
                  c.items)
            << c.edi << '/' << c.cover;
}

TEST_F(SelfcdItems, FeeNamesOfNovemberAndDecember2009FromTheNewestFeeRow) {
    for (const char* t : {"ysuga", "ysuga2"}) {
        const QString tag = QLatin1String(t);
        site.run("INSERT INTO " + tag + " (bys_code, bys_date, bys_name) VALUES ('F1', '20080101', 'old " + tag + "')");
        site.run("INSERT INTO " + tag + " (bys_code, bys_date, bys_name) VALUES ('F1', '20100101', 'new " + tag + "')");
    }
    struct Line {
        const char* regno;
        const char* date;
        const char* chkind;
        const char* gubun2;
        const char* cover;   // the four coverage flags
        const char* edi;
        bool renamed;
    };
    const Line lines[] = {
        {"1", "20091130", "2", "1", "0111", "F1", true},
        {"2", "20091201", "0", "1", "1110", "F1", true},
        {"3", "20091130", "1", "1", "0000", "F1", false},   // claim kind 1
        {"4", "20100105", "2", "1", "0000", "F1", false},   // January 2010
        {"5", "20091130", "2", "1", "1111", "F1", false},   // not covered
        {"6", "20091130", "2", "3", "0000", "F1", false},   // not a fee line
        {"7", "20091130", "9", "1", "0000", "NOFEE", false},
    };
    for (const char* table : {"ocswch2009", "cich2009"}) {
        const QString p = QLatin1String(table) == QLatin1String("cich2009") ? "ici" : "owc";
        for (const Line& l : lines) {
            const QString c = QLatin1String(l.cover);
            site.run(QStringLiteral("INSERT INTO %1 (%2_regno, %2_seq, %2_ch_date, %2_chkind, %2_gubun2, %2_gubun3, "
                                    "%2_gubun33, %2_gubun35, %2_gubun36, %2_edi_code, %2_name) "
                                    "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 'as ordered')")
                         .arg(table, p),
                     {l.regno, l.date, l.chkind, l.gubun2, c.mid(0, 1), c.mid(1, 1), c.mid(2, 1), c.mid(3, 1), l.edi});
        }
    }
    for (const char* jong : {"1", "2"}) {
        f.HosJong = jong;
        runBox("chkChgName");
        const QString fresh = QLatin1String(jong) == QLatin1String("1") ? "new ysuga" : "new ysuga2";
        for (const char* table : {"ocswch2009", "cich2009"}) {
            const QString p = QLatin1String(table) == QLatin1String("cich2009") ? "ici" : "owc";
            for (const Line& l : lines)
                EXPECT_EQ(site.value(QStringLiteral("SELECT %1_name FROM %2 WHERE %1_regno = ?").arg(p, table), {l.regno}),
                          l.renamed ? fresh : QStringLiteral("as ordered"))
                    << table << ' ' << l.regno << " HosJong " << jong;
        }
    }
}

// A fee name wider than the line's name column (100 bytes) goes in cut at the width on a
// character boundary (1 byte per ASCII character, 2 per other), and the task log names it.
TEST_F(SelfcdItems, AFeeNameWiderThanTheNameColumnIsCutAndLogged) {
    const struct {
        const char* code;
        QString name;
        QString stored;
    } cases[] = {
        {"L1", QString(60, QChar(0xD55C)), QString(50, QChar(0xD55C))},                         // 120 bytes: 50 characters
        {"L2", QString(99, 'a') + QString(3, QChar(0xD55C)), QString(99, 'a')},                // a character across the end
        {"L3", QString(98, 'a') + QString(3, QChar(0xD55C)), QString(98, 'a') + QChar(0xD55C)},  // one that ends on it
        {"L4", QString(100, 'b'), QString(100, 'b')},                                           // the width: whole, not logged
    };
    int n = 0;
    for (const auto& c : cases) {
        site.run("INSERT INTO ysuga (bys_code, bys_date, bys_name) VALUES (?, '20100101', ?)", {c.code, c.name});
        site.run("INSERT INTO ocswch2009 (owc_regno, owc_seq, owc_ch_date, owc_chkind, owc_gubun2, owc_gubun3, "
                 "owc_edi_code, owc_name) VALUES (?, 1, '20091130', '2', '1', '0', ?, 'as ordered')",
                 {QString::number(++n), c.code});
    }
    QFile::remove(form::errLogPath());
    f.HosJong = "1";
    runBox("chkChgName");
    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(site.value("SELECT owc_name FROM ocswch2009 WHERE owc_regno = ?", {QString::number(++n)}), c.stored)
            << c.code;
    QFile log(form::errLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringDecoder cp949("CP949");
    const QString text = cp949.decode(log.readAll());
    for (const char* code : {"L1", "L2", "L3"})
        EXPECT_TRUE(text.contains(QStringLiteral("- ocswch2009.owc_name %1 200911: 수가 명칭이 100바이트보다 길어 잘라 넣었습니다")
                                      .arg(QLatin1String(code))))
            << code << '\n' << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" L4 "))) << text.toStdString();
}

// Both months of both order tables in one pass each: several fee codes, long and short, a
// newest name that is NULL or short after a long one, a code the lines write in lower case,
// lines of one code in both months and twice in one, lines that are not changed; the long
// codes a statement at a time give the same lines and the same task log.
TEST_F(SelfcdItems, FeeNamesOfBothMonthsInOnePassCutAndLogTheLongOnes) {
    const QString longKo = QString(60, QChar(0xD55C));
    const struct {
        const char* code;
        const char* date;
        QVariant name;
    } fees[] = {
        {"S1", "20080101", "old s1"}, {"S1", "20100101", "new s1"},
        {"L1", "20100101", longKo},
        {"L2", "20080101", "short old"}, {"L2", "20100101", QString(99, 'a') + QString(3, QChar(0xD55C))},
        {"L3", "20100101", QString(98, 'a') + QString(3, QChar(0xD55C))},
        {"M1", "20080101", longKo}, {"M1", "20100101", "m new"},
        {"N1", "20080101", "n old"}, {"N1", "20100101", QVariant()},
    };
    for (const auto& fee : fees)
        site.run("INSERT INTO ysuga (bys_code, bys_date, bys_name) VALUES (?, ?, ?)", {fee.code, fee.date, fee.name});
    const QString cutKo = QString(50, QChar(0xD55C)), cut2 = QString(99, 'a'), cut3 = QString(98, 'a') + QChar(0xD55C);
    const struct {
        const char* table;
        int regno;
        const char* date;
        QVariant chkind;
        const char* cover;
        const char* edi;
        QVariant after;   // the name after the task
    } lines[] = {
        {"ocswch2009", 1, "20091130", "2", "0000", "S1", "new s1"},
        {"ocswch2009", 2, "20091201", "0", "0000", "S1", "new s1"},
        {"ocswch2009", 3, "20091130", "2", "0000", "L1", cutKo},
        {"ocswch2009", 4, "20091215", "8", "0111", "L1", cutKo},
        {"ocswch2009", 5, "20091130", "2", "0000", "L1", cutKo},
        {"ocswch2009", 6, "20091130", "9", "0000", "l2", cut2},
        {"ocswch2009", 7, "20091130", "2", "0000", "M1", "m new"},
        {"ocswch2009", 8, "20091130", "2", "0000", "N1", QVariant()},
        {"ocswch2009", 9, "20091130", QVariant(), "0000", "L1", "as ordered"},
        {"ocswch2009", 10, "20091130", "2", "1111", "L1", "as ordered"},
        {"ocswch2009", 11, "20100105", "2", "0000", "L3", "as ordered"},
        {"ocswch2009", 12, "20091130", "2", "0000", "NOFEE", "as ordered"},
        {"cich2009", 1, "20091202", "2", "1110", "L3", cut3},
        {"cich2009", 2, "20091130", "2", "0000", "S1", "new s1"},
    };
    auto setUp = [&] {
        for (const auto& l : lines) {
            const QString p = QLatin1String(l.table) == QLatin1String("cich2009") ? "ici" : "owc";
            const QString c = QLatin1String(l.cover);
            site.run(QStringLiteral("DELETE FROM %1 WHERE %2_regno = ?").arg(l.table, p), {l.regno});
            site.run(QStringLiteral("INSERT INTO %1 (%2_regno, %2_seq, %2_ch_date, %2_chkind, %2_gubun2, %2_gubun3, "
                                    "%2_gubun33, %2_gubun35, %2_gubun36, %2_edi_code, %2_name) "
                                    "VALUES (?, 1, ?, ?, '1', ?, ?, ?, ?, ?, 'as ordered')")
                         .arg(l.table, p),
                     {l.regno, l.date, l.chkind, c.mid(0, 1), c.mid(1, 1), c.mid(2, 1), c.mid(3, 1), l.edi});
        }
        QFile::remove(form::errLogPath());
    };
    auto log = [] {
        QFile file(form::errLogPath());
        file.open(QIODevice::ReadOnly);
        QStringDecoder cp949("CP949");
        return QString(cp949.decode(file.readAll()));
    };
    f.HosJong = "1";
    QString logged;
    for (const int chunk : {4000, 1}) {
        setUp();
        const int before = refcodes::SetSugaNameChunk(chunk);
        runBox("chkChgName");
        refcodes::SetSugaNameChunk(before);
        for (const auto& l : lines) {
            const QString p = QLatin1String(l.table) == QLatin1String("cich2009") ? "ici" : "owc";
            const QVariant name = site.exec(QStringLiteral("SELECT %1_name FROM %2 WHERE %1_regno = ?").arg(p, l.table),
                                            {l.regno})
                                      .rows.value(0)
                                      .value(0);
            EXPECT_EQ(name.isNull(), l.after.isNull()) << l.table << ' ' << l.regno << " chunk " << chunk;
            EXPECT_EQ(name.toString(), l.after.toString()) << l.table << ' ' << l.regno << " chunk " << chunk;
        }
        if (chunk != 1) {
            logged = log();
            continue;
        }
        EXPECT_EQ(log(), logged);
    }
    const QStringList expected = {
        "- ocswch2009.owc_name L1 200911: ", "- ocswch2009.owc_name L2 200911: ",
        "- ocswch2009.owc_name L1 200912: ", "- cich2009.ici_name L3 200912: "};
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = logged.indexOf(line);
        EXPECT_GE(found, at) << line.toStdString() << '\n' << logged.toStdString();   // in this order
        at = std::max(at, found);
    }
    EXPECT_EQ(logged.count(QStringLiteral("잘라 넣었습니다")), 4) << logged.toStdString();
}

TEST_F(SelfcdItems, MissingOrderTableEndsTheRun) {
    site.run("DROP TABLE cich2009");
    f.setChecked("chkChgName", true);
    EXPECT_THROW(shell::btnAddTable2008Click(f), std::exception);
}

}  // namespace
