#include "prices/tool_run_four2010.h"

#include "form/form1.h"
#include "prices/drug_lists.h"
#include "prices/fee_conversion.h"
#include "prices/fee_lists.h"
#include "prices/fee_rows.h"
#include "prices/material_prices.h"
#include "prices/release_rows.h"

#include <QMap>

namespace prices {

namespace {

// ---- Drug rows ------------------------------------------------------------------------------

struct DrugShape {
    const char* code;
    const char* date;
    const char* mok;
};
const DrugShape kDrugs[] = {
    {"640901430", "20081101", "01"}, {"65000026J", "20090821", "02"}, {"64500046J", "20090821", "02"},
    {"64500073J", "20090821", "01"}, {"64500074J", "20090821", "01"}, {"65000156J", "20090110", "01"},
    {"64220027J", "20090110", "01"}, {"64220026J", "20090110", "01"}, {"65870009J", "20090110", "01"},
    {"65870010J", "20090110", "01"}, {"65870011J", "20090110", "01"},
};

// What a release row must hold: a column's value on every row (code nullptr) or on one code's row.
struct Expect {
    const char* code;
    const char* column;
    const char* value;
};
const Expect kDrugExpects[] = {
    {nullptr, "byy_hang", "03"},    {nullptr, "byy_gubun1", "1"},   {nullptr, "byy_gubun2", "3"},
    {nullptr, "byy_kind", "급여"},  {nullptr, "byy_outkum", "0"},   {nullptr, "byy_drug_sw", "2"},
    {"65000026J", "byy_danga", "0"}, {"64500046J", "byy_danga", "0"}, {"64500073J", "byy_danga", "0"},
    {"64500074J", "byy_danga", "0"},
    {"640901430", "byy_danga", "13964"},      {"640901430", "byy_standard", "1"},
    {"640901430", "byy_state", "629"},        {"640901430", "byy_sungbun", "157202ATR"},
    {"640901430", "byy_gosidate", "20081021"}, {"640901430", "byy_edicode", "A06552971"},
    {"65000156J", "byy_danga", "3323"},       {"65000156J", "byy_state", "391"},
    {"65000156J", "byy_sungbun", "457501ATB"}, {"65000156J", "byy_edicode", "J00891901"},
    {"65870009J", "byy_danga", "332"},        {"65870009J", "byy_unit", "ml"},
};

// ---- Fee rows -------------------------------------------------------------------------------

QList<FeeRowShape> feeShapes() {
    QList<FeeRowShape> shapes = {{"N0424", "08", "9"}};
    for (const char* v : {"N0424001", "N0424002", "N0424003", "N0424010", "N0424011", "N0424012", "N0424013",
                          "N0424050", "N0424051", "N0424052", "N0424053"})
        shapes << FeeRowShape{v, "08", "9"};
    shapes << FeeRowShape{"E7031", "09", "0"} << FeeRowShape{"E7041", "09", "0"};
    return shapes;
}

const FeeRowFile kFeeRows = {
    "tool4suga_20100101.dat",
    "2010툴작업4 수가",
    "20100101",
    feeShapes(),
    {{"N0424", "1511", "98640", "97130", "악골내 골신장기구 제거술"},
     {"E7031", "509", "33250", "32740", "식도임피던스내압검사"},
     {"E7041", "509", "33220", "32710", nullptr}},
};

// ---- Material rows ----------------------------------------------------------------------------

struct MaterialShape {
    QString code;
    const char* date;
};
QList<MaterialShape> materialShapes() {
    QList<MaterialShape> shapes = {{"N0001001", "20080801"}, {"N0011001", "20010101"}};
    for (int i = 1; i <= 3; ++i) shapes << MaterialShape{QStringLiteral("N003100%1").arg(i), "20060601"};
    for (int i = 1; i <= 4; ++i) shapes << MaterialShape{QStringLiteral("N004100%1").arg(i), "20100101"};
    for (int i = 1; i <= 20; ++i) shapes << MaterialShape{QStringLiteral("N00510%1").arg(i, 2, 10, QLatin1Char('0')), "20100101"};
    shapes << MaterialShape{"N0061001", "20100101"} << MaterialShape{"N0071001", "20091101"};
    for (int i = 1; i <= 3; ++i) shapes << MaterialShape{QStringLiteral("N008100%1").arg(i), "20091201"};
    return shapes;
}
// The codes without end of use and coverage flag.
const QStringList kOpenMaterials = {"N0011001", "N0031001", "N0031002", "N0031003"};
const Expect kMaterialExpects[] = {
    {nullptr, "byj_mok", "01"},       {nullptr, "byj_gubun1", "1"},    {nullptr, "byj_gubun2", "5"},
    {"N0041001", "byj_unit", "EA"},   {"N0041002", "byj_unit", "EA"},  {"N0041003", "byj_unit", "EA"},
    {"N0041004", "byj_unit", "EA"},
    {"N0001001", "byj_name", "INTER KIT"},   {"N0001001", "byj_danga", "24000"},
    {"N0041001", "byj_name", "ARGON PROBE"}, {"N0041001", "byj_danga", "64660"},
    {"N0061001", "byj_name", "NI-TI FILE"},  {"N0061001", "byj_danga", "12000"},
};

// ---- Checking whole rows against their list ------------------------------------------------------

int columnIndex(const ListTable& t, const char* column) {
    for (int i = 0; i < int(t.columns.size()); ++i)
        if (QLatin1String(t.columns[i].name) == QLatin1String(column)) return i;
    return -1;
}

// A value fits its column: a whole number in an integer column, at most its width in bytes in a
// text column, and not empty where the column is NOT NULL.
QString fitsColumn(const ListColumn& c, const QString& value) {
    const QString type = QLatin1String(c.type);
    if (value.isEmpty()) return c.notNull ? QStringLiteral("%1이(가) 비어 있습니다").arg(QLatin1String(c.name)) : QString();
    if (c.number()) return WholeNumber(value, c.name);
    const qsizetype open = type.indexOf(QLatin1Char('('));
    const int width = open < 0 ? 0 : type.mid(open + 1, type.size() - open - 2).toInt();
    return width > 0 ? FitsWidth(value, width, c.name) : QString();
}

QString expectMismatch(const ListTable& t, const QStringList& values, const char* column, const QString& value) {
    const int i = columnIndex(t, column);
    const QString have = i >= 0 && i < values.size() ? values[i] : QString();
    if (have == value) return {};
    return QStringLiteral("%1은(는) '%2'이어야 합니다 ('%3')").arg(QLatin1String(column), value, have);
}

// Reads a release file of whole list rows (the code, then the table's other columns in order)
// and checks each row against the table and the expectations; `more` adds per-row checks.
QMap<QString, QStringList> readWholeRows(form::TForm1& f, const ListTable& t, int valueCount, const char* file,
                                         const char* what, const QString& codePattern, const QStringList& codes,
                                         const std::function<QString(const QStringList&)>& more) {
    form::ReleaseList list;
    list.fileName = QLatin1String(file);
    list.what = QString::fromUtf8(what);
    list.codePattern = codePattern;
    list.codes = codes;
    list.count = int(codes.size());
    QMap<QString, QStringList> out;
    const QList<FieldRow> rows = ReadFieldRows(f, list, valueCount - 1, false, [&](const FieldRow& r) {
        const QStringList values = QStringList{r.code} + r.fields;
        for (int i = 0; i < valueCount; ++i) {
            const QString why = fitsColumn(t.columns[i], values[i]);
            if (!why.isEmpty()) return why;
        }
        return more(values);
    });
    for (const FieldRow& r : rows) out.insert(r.code, QStringList{r.code} + r.fields);
    return out;
}

QString checkExpects(const ListTable& t, const QStringList& values, const Expect* begin, const Expect* end) {
    for (const Expect* e = begin; e != end; ++e) {
        if (e->code && values[0] != QLatin1String(e->code)) continue;
        const QString why = expectMismatch(t, values, e->column, QString::fromUtf8(e->value));
        if (!why.isEmpty()) return why;
    }
    return {};
}

void putDrugs(form::TForm1& f) {
    const ListTable& t = YyakaTable();
    QStringList codes;
    for (const DrugShape& d : kDrugs) codes << QLatin1String(d.code);
    const auto rows = readWholeRows(f, t, 28, "tool4yaka_20100101.dat", "2010툴작업4 약가",
                                    QStringLiteral("[0-9]{8}[0-9J]"), codes, [&t](const QStringList& v) {
        for (const DrugShape& d : kDrugs) {
            if (v[0] != QLatin1String(d.code)) continue;
            QString why = expectMismatch(t, v, "byy_date", QLatin1String(d.date));
            if (why.isEmpty()) why = expectMismatch(t, v, "byy_mok", QLatin1String(d.mok));
            const bool twice = v[0] == QLatin1String("64500046J") || v[0] == QLatin1String("64220026J");
            if (why.isEmpty()) why = expectMismatch(t, v, "byy_chkdouble", twice ? "Y" : "");
            if (why.isEmpty() && v[0] != QLatin1String("640901430")) why = expectMismatch(t, v, "byy_gosidate", "");
            if (why.isEmpty() && v[columnIndex(t, "byy_edicode")].isEmpty())
                why = QStringLiteral("byy_edicode가 비어 있습니다");
            if (!why.isEmpty()) return why;
        }
        return checkExpects(t, v, std::begin(kDrugExpects), std::end(kDrugExpects));
    });
    for (const DrugShape& d : kDrugs)
        if (rows.contains(QLatin1String(d.code))) Put_YyakaRow(f, rows.value(QLatin1String(d.code)));
}

void putFees(form::TForm1& f) {
    const QList<TwoPriceRow> rows = ReadFeeRowFile(f, kFeeRows);
    for (const TwoPriceRow& r : rows) Put_YsugaRow(f, r.clinic());
    for (const TwoPriceRow& r : rows) Put_Ysuga2Row(f, r.hospital());
}

void putMaterials(form::TForm1& f) {
    const ListTable& t = YjaeryoTable();
    const QList<MaterialShape> shapes = materialShapes();
    QStringList codes;
    for (const MaterialShape& m : shapes) codes << m.code;
    const auto rows = readWholeRows(f, t, 15, "tool4jaeryo_20100101.dat", "2010툴작업4 재료대",
                                    QStringLiteral("[A-Z][0-9]{7}"), codes, [&t, &shapes](const QStringList& v) {
        for (const MaterialShape& m : shapes) {
            if (v[0] != m.code) continue;
            QString why = expectMismatch(t, v, "byj_date", QLatin1String(m.date));
            if (why.isEmpty()) why = expectMismatch(t, v, "byj_hang", v[0] == QLatin1String("N0061001") ? "18" : "08");
            const bool open = kOpenMaterials.contains(v[0]);
            if (why.isEmpty()) why = expectMismatch(t, v, "byj_useend", open ? "" : "99991231");
            if (why.isEmpty()) why = expectMismatch(t, v, "byj_bo100", open ? "" : "N");
            if (!why.isEmpty()) return why;
        }
        return checkExpects(t, v, std::begin(kMaterialExpects), std::end(kMaterialExpects));
    });
    for (const MaterialShape& m : shapes)
        if (rows.contains(m.code)) Put_YjaeryoRow(f, rows.value(m.code));
}

}  // namespace

void Run_Tool20104(form::TForm1& f) {
    putDrugs(f);
    putFees(f);
    // The conversion takes the general-price settings the last price run of this program left.
    Danchg_Suga(f);
    putMaterials(f);
}

}  // namespace prices
