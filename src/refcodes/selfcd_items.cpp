#include "refcodes/selfcd_items.h"

#include "form/common_routines.h"
#include "form/err_log.h"
#include "form/form1.h"
#include "form/task_frame.h"

#include "prices/batch_writes.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <utility>

namespace refcodes {

namespace {

// One update: the claim-code prefixes and the four item columns; nullptr leaves a column.
struct ItemChange {
    const char* prefixes;   // blank-separated
    const char* hang;
    const char* mok;
    const char* hangsan;
    const char* moksan;
};

const ItemChange kItemChanges[] = {
    {"AA1", "01", "01", "01", "01"},
    {"AA2", "01", "02", "01", "02"},
    {"AA9", "01", "02", "01", "02"},
    {"AL5 AL6 AL7 AL8", "01", "03", "01", "03"},
    {"KK", "04", "04", "04", "04"},
    {"KK010", "04", "01", "04", "01"},
    {"KK020", "04", "02", "04", "02"},
    {"KK05", "04", "03", "04", "03"},
    {"J", "03", "01", "03", "01"},
    {"T0", nullptr, nullptr, "54", "01"},
    {"T1", nullptr, nullptr, "54", "01"},
    {"Z", nullptr, nullptr, "54", "01"},
    {"Y", nullptr, nullptr, "54", "01"},
};

QString itemUpdate(const ItemChange& c) {
    QStringList sets;
    const std::pair<const char*, const char*> cols[] = {
        {"bsc_hang", c.hang}, {"bsc_mok", c.mok}, {"bsc_hangsan", c.hangsan}, {"bsc_moksan", c.moksan}};
    for (const auto& [col, value] : cols)
        if (value) sets << QStringLiteral("%1 = '%2'").arg(QLatin1String(col), QLatin1String(value));
    QStringList likes;
    for (const QString& p : QString::fromLatin1(c.prefixes).split(' '))
        likes << QStringLiteral("bsc_edi LIKE '") + p + QStringLiteral("%'");
    return QStringLiteral("UPDATE selfcd SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral("\n WHERE (") +
           likes.join(QStringLiteral(" OR ")) + QStringLiteral(")\n   AND bsc_gubun3 = '0'");
}

// The covered fee lines of November and December 2009 of an order table, by the column prefix
// of that table.
QString coveredLines(const QString& p) {
    return QStringLiteral(" WHERE (%1_ch_date LIKE '200911%' OR %1_ch_date LIKE '200912%')\n"
                          "   AND %1_chkind IN ('0','2','8','9')\n"
                          "   AND %1_gubun2 = '1'\n"
                          "   AND (%1_gubun3 = '0' OR %1_gubun33 = '0' OR %1_gubun35 = '0' OR %1_gubun36 = '0')")
        .arg(p);
}

// The name of the newest fee-table row of a line's claim code.
QString newestName(const QString& p, const QString& feeTable) {
    return QStringLiteral("(SELECT bys_name FROM %2 WHERE bys_code = %1_edi_code"
                          " AND bys_date = (SELECT MAX(bys_date) FROM %2 WHERE bys_code = %1_edi_code))")
        .arg(p, feeTable);
}

// The most long-named codes one statement names: each is a bound value.
int sugaNameChunk = 4000;

struct LongName {
    QString code, name;
};

// The fee codes whose newest name is wider than `width` (1 per ASCII character, 2 per other).
QList<LongName> longNames(form::TForm1& f, const QString& feeTable, int width) {
    QList<LongName> out;
    if (width <= 0) return out;
    form::Statement s(f.Query1, QStringLiteral("SELECT bys_code, bys_name FROM %1 a\n"
                                               " WHERE bys_date = (SELECT MAX(bys_date) FROM %1 WHERE bys_code = a.bys_code)")
                                    .arg(feeTable));
    for (db::Query& q = s.open(); !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("bys_name"));
        if (form::TextWidth(name) > width) out << LongName{q.str(QStringLiteral("bys_code")), name};
    }
    return out;
}

}  // namespace

void Update_Hangchg(form::TForm1& f) {
    for (const ItemChange& c : kItemChanges) form::exec(f.qry_Field, itemUpdate(c));
}

void Update_SugaName(form::TForm1& f) {
    const QString fee = f.HosJong == QLatin1String("1") ? QStringLiteral("ysuga") : QStringLiteral("ysuga2");
    const QString months[] = {QStringLiteral("200911"), QStringLiteral("200912")};
    for (const auto& [table, prefix] : {std::pair{"ocswch2009", "owc"}, std::pair{"cich2009", "ici"}}) {
        const QString t = QLatin1String(table), p = QLatin1String(prefix);
        // A name wider than the line's name column goes in cut at the column's width, on a
        // character boundary, and the task log names it: the site's longer names never stop the run.
        const QString column = p + QStringLiteral("_name");
        const int width = form::ColumnWidth(f, t, column);
        const QList<LongName> cut = longNames(f, fee, width);
        const QString name = newestName(p, fee);
        const QString code = p + QStringLiteral("_edi_code");
        // Each statement goes once through the table (a statement a code read it once for each).
        // The long codes go a bounded number at a time; the first statement takes every other line.
        const int chunks = cut.isEmpty() ? 1 : int((cut.size() + sugaNameChunk - 1) / sugaNameChunk);
        QSet<QByteArray> logged;   // month and folded code of the cut codes' lines
        for (int c = 0; c < chunks; ++c) {
            const int from = c * sugaNameChunk, to = std::min<int>(int(cut.size()), from + sugaNameChunk);
            auto params = [&](const QList<int>& at) {
                QStringList out;
                for (int i : at) out << QStringLiteral(":long%1").arg(i);
                return out.join(QStringLiteral(", "));
            };
            // A cut name is the first characters of the newest name: the codes by how many.
            std::map<int, QList<int>> byLength;
            QList<int> all;
            for (int i = from; i < to; ++i) {
                byLength[int(form::Copy_Hangul(cut[i].name, 1, width).toUcs4().size())] << i;
                all << i;
            }
            QString set = name;
            if (!byLength.empty()) {
                set = QStringLiteral("CASE");
                for (const auto& [chars, at] : byLength)
                    set += QStringLiteral("\n    WHEN %1 IN (%2) THEN SUBSTR(%3, 1, %4)").arg(code, params(at), name).arg(chars);
                set += QStringLiteral("\n    ELSE %1 END").arg(name);
            }
            QString which = QStringLiteral("\n   AND EXISTS (SELECT 1 FROM %1 WHERE bys_code = %2)").arg(fee, code);
            if (c > 0)
                which += QStringLiteral("\n   AND %1 IN (%2)").arg(code, params(all));
            else if (chunks > 1)   // the lines of the later statements' codes are left to them
                which += QStringLiteral("\n   AND (%1 IN (%2) OR COALESCE(BYTE_LENGTH(%3), 0) <= %4)")
                             .arg(code, params(all), name)
                             .arg(width);
            auto bindCodes = [&](form::Statement& s) {
                for (int i : all) s.bind(QStringLiteral("long%1").arg(i), cut[i].code);
            };
            if (!all.isEmpty()) {
                form::Statement read(f.Query1, QStringLiteral("SELECT DISTINCT %1_ch_date, %1_edi_code FROM %2\n").arg(p, t) +
                                                   coveredLines(p) + QStringLiteral("\n   AND %1 IN (%2)").arg(code, params(all)));
                bindCodes(read);
                for (db::Query& q = read.open(); !q.eof(); q.next())
                    logged.insert(q.fieldAt(0).toString().left(6).toUtf8() + ' ' + prices::ServerFolded(q.fieldAt(1).toString()));
            }
            form::Statement s(f.Query1, QStringLiteral("UPDATE %1\n   SET %2 = %3\n").arg(t, column, set) + coveredLines(p) + which);
            bindCodes(s);
            s.exec();
        }
        for (const QString& month : months)
            for (const LongName& n : cut)
                if (logged.contains(month.toUtf8() + ' ' + prices::ServerFolded(n.code)))
                    form::appendErrLog(QStringLiteral("- %1.%2 %3 %4: 수가 명칭이 %5바이트보다 길어 잘라 넣었습니다 ('%6').")
                                           .arg(t, column, n.code, month)
                                           .arg(width)
                                           .arg(n.name));
    }
}

int SetSugaNameChunk(int codes) { return std::exchange(sugaNameChunk, std::max(1, codes)); }

}  // namespace refcodes
