/*
 * Turns fee rows into the fourteen-value lists the fee tables take. It also reads a release file
 * of fee rows against what the program already knows of that file. FeeRow and TwoPriceRow fill the
 * columns in table order. ReadFeeRowFile hands the file to ReadFieldRows with a per-row check,
 * then joins the accepted rows with their FeeRowShape to build TwoPriceRow values.
 * kNursingHospitalRows describes the one release file in use.
 */
#include "prices/fee_rows.h"

#include "prices/release_rows.h"

namespace prices {

// Only the name is read as UTF-8, since it holds non-ASCII text; the other values are read as
// Latin-1. The last three columns stay empty.
QStringList FeeRow::values() const {
    return {QLatin1String(code),   QLatin1String(date),  QLatin1String(hang),      QLatin1String(mok),
            QLatin1String(gubun1), QLatin1String(gubun2), QString::fromUtf8(name), QLatin1String(price),
            QLatin1String(points), QLatin1String(susul), QLatin1String(useend),   QString(),
            QString(),             QString()};
}

// Same as hospital() except for the eighth value, the price.
QStringList TwoPriceRow::clinic() const {
    return {code, date, hang, mok, gubun1, gubun2, name, clinicPrice, points, susul, useend, {}, {}, {}};
}

QStringList TwoPriceRow::hospital() const {
    return {code, date, hang, mok, gubun1, gubun2, name, hospitalPrice, points, susul, useend, {}, {}, {}};
}

QList<TwoPriceRow> ReadFeeRowFile(form::TForm1& f, const FeeRowFile& file) {
    form::ReleaseList list;
    list.fileName = QLatin1String(file.fileName);
    list.what = QString::fromUtf8(file.what);
    // A code is one or two capital letters followed by three to eight digits, so both B1541 and
    // Q2893001 fit.
    list.codePattern = QStringLiteral("[A-Z]{1,2}[0-9]{3,8}");
    for (const FeeRowShape& s : file.shapes) list.codes << QLatin1String(s.code);
    list.count = int(file.shapes.size());

    // Each row comes with its code and four fields. The check returns an empty string to accept
    // the row, or the reason it is refused. Later tests are skipped once a reason is set.
    const QList<FieldRow> rows = ReadFieldRows(f, list, 4, true, [&file](const FieldRow& r) {
        QString why = DecimalNumber(r.fields[0], "점수");
        if (why.isEmpty()) why = WholeNumber(r.fields[1], "의원 단가");
        if (why.isEmpty()) why = WholeNumber(r.fields[2], "병원 단가");
        if (why.isEmpty()) why = FitsWidth(r.fields[3], 150, "명칭");
        // Quoted rows are compared as a whole. For B1541 the fields must read 29.24, 1910, 1880
        // and the quoted name. A hospital price of 1890 gives a reason listing all four expected
        // values. A null quoted name is replaced by the row's own name, so only the numbers count.
        for (const FeeTelling& t : file.telling) {
            if (!why.isEmpty() || r.code != QLatin1String(t.code)) continue;
            const QStringList quoted = {QLatin1String(t.points), QLatin1String(t.clinicPrice),
                                        QLatin1String(t.hospitalPrice), t.name ? QString::fromUtf8(t.name) : r.fields[3]};
            if (r.fields != quoted)
                why = QStringLiteral("%1은(는) '%2'이어야 합니다").arg(r.code, quoted.join(QLatin1Char(',')));
        }
        return why;
    });
    QList<TwoPriceRow> out;
    // Any refusal leaves rows empty here, so the caller gets no rows at all.
    if (rows.isEmpty()) return out;
    // Shapes drive the outer loop, so the output follows their order, not the file's.
    for (const FeeRowShape& s : file.shapes)
        for (const FieldRow& r : rows)
            if (r.code == QLatin1String(s.code))
                out << TwoPriceRow{r.code,        QLatin1String(file.date), QLatin1String(s.hang), QStringLiteral("01"),
                                   QStringLiteral("2"), QStringLiteral("1"), r.fields[3], r.fields[1],
                                   r.fields[2],   r.fields[0],              QLatin1String(s.susul),
                                   QStringLiteral("99991231")};
    return out;
}

namespace {

// Eight base shapes plus 23 Q2893 variants give the 31 rows. Every variant takes Q2893's item
// class 08 and surgery flag 9.
QList<FeeRowShape> nursingHospitalShapes() {
    QList<FeeRowShape> shapes = {{"B1541", "09", "0"},    {"C5943", "09", "0"}, {"C5943009", "09", "0"},
                                 {"C5944", "09", "0"},    {"C5944009", "09", "0"}, {"MM420", "06", "0"},
                                 {"MM430", "06", "0"},    {"Q2893", "08", "9"}};
    static const char* const variants[] = {"Q2893001", "Q2893002", "Q2893003", "Q2893010", "Q2893011", "Q2893012",
                                           "Q2893013", "Q2893050", "Q2893051", "Q2893052", "Q2893053", "Q2893100",
                                           "Q2893101", "Q2893102", "Q2893103", "Q2893110", "Q2893111", "Q2893112",
                                           "Q2893113", "Q2893150", "Q2893151", "Q2893152", "Q2893153"};
    for (const char* v : variants) shapes << FeeRowShape{v, "08", "9"};
    return shapes;
}

}  // namespace

const FeeRowFile kNursingHospitalRows = {
    "yoyangsuga_20100401.dat",
    "요양병원 수가",
    "20100401",
    nursingHospitalShapes(),
    {{"B1541", "29.24", "1910", "1880", "프로트롬빈시간[현장검사]"},
     {"Q2893", "4402.13", "287460", "283060", "직장종양절제술(경항문내시경적미세수술)"}},
};

}  // namespace prices
