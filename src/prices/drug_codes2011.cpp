#include "prices/drug_codes2011.h"

#include "db/error_class.h"
#include "platform/drive.h"
#include "form/common_routines.h"
#include "form/form1.h"
#include "form/release_data.h"
#include "form/task_frame.h"
#include "platform/decimal.h"
#include "prices/needed_columns.h"

#include <QHash>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace prices {

const char* const kDeletedDrugsFile = "deldrug_20110228.dat";
const char* const kPsychotropicDrugsFile = "jungsin_20110901.dat";
const char* const kDiabetesNamesFile = "dangnyo_20110701.dat";

namespace {

const QString kDataFolder = QStringLiteral("c:\\tavix\\db\\data\\");

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// Borrows a query component for one statement and gives it back closed and cleared.
struct Borrowed {
    db::Query& q;
    Borrowed(db::Query& query, const QStringList& lines, Params params) : q(query) {
        q.close();
        q.clear();
        for (const QString& l : lines) q.add(l);
        for (const auto& [name, value] : params) q.setParam(QString::fromLatin1(name), value);
    }
    ~Borrowed() { q.clear(); q.close(); }
};

void exec(db::Query& q, const QStringList& lines, Params params = {}) {
    Borrowed b(q, lines, params);
    q.execSQL();
}

bool guarded(db::Query& q, const QStringList& lines, Params params = {}) {
    try {
        exec(q, lines, params);
        return true;
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return false;
    }
}

// The 11 diabetes rows of 2011-07-01, prices as published; names come from the release file.
struct DiabetesRow {
    const char* code;
    int price;
};
constexpr DiabetesRow kDiabetes[] = {
    {"65560008J", 94}, {"64350084J", 94}, {"64250162J", 94},  {"64810032J", 94},
    {"66890002J", 94}, {"64360103J", 94}, {"66170011J", 94},  {"64160036J", 94},
    {"65560345J", 118}, {"66170058J", 141}, {"64160464J", 141},
};
// The one name the release notice states.
const char* const kKnownName = "글루코다운오알서방정750mg";
const char* const kKnownNameCode = "65560345J";

struct OrderTable {
    const char* table;
    const char* prefix;
    QStringList keys;   // the columns that identify one line
};

void repriceLines(form::TForm1& f, const OrderTable& t, const QString& code, const QString& ordinary,
                  int price) {
    const QString p = QString::fromLatin1(t.prefix);
    const QString table = QString::fromLatin1(t.table);
    struct Line {
        QVariantList key;
        int amount;
    };
    QList<Line> lines;
    {
        Borrowed b(f.qry_Field,
                   {QStringLiteral("SELECT * FROM %1").arg(table),
                    QStringLiteral(" WHERE %1ch_date >= '20110729'").arg(p),
                    QStringLiteral("   AND %1edi_code = :code").arg(p),
                    QStringLiteral("   AND %1excp <> ''").arg(p),
                    QStringLiteral("   AND %1cancel_date IS NULL").arg(p)},
                   {{"code", ordinary}});
        f.qry_Field.open();
        for (f.qry_Field.first(); !f.qry_Field.eof(); f.qry_Field.next()) {
            Line line;
            for (const QString& k : t.keys) line.key << f.qry_Field.field(p + k);
            const platform::Decimal dose = form::OrderLineNumber(f.qry_Field.str(p + "dose"), p + "dose", false);
            const platform::Decimal days = form::OrderLineNumber(f.qry_Field.str(p + "day"), p + "day", true);
            line.amount = form::Round_Int(platform::Decimal::fromInteger(price) * dose * days);
            lines << line;
        }
    }
    QString where;
    for (int i = 0; i < t.keys.size(); ++i)
        where += (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + p + t.keys[i] +
                 QStringLiteral(" = :k%1").arg(i);
    for (const Line& line : lines) {
        Borrowed b(f.qry_tmp,
                   {QStringLiteral("UPDATE %1 SET %2edi_code = :code, %2dan = :dan, %2kum = :kum")
                        .arg(table, p),
                    where},
                   {{"code", code}, {"dan", price}, {"kum", line.amount}});
        for (int i = 0; i < line.key.size(); ++i) f.qry_tmp.setParam(QStringLiteral("k%1").arg(i), line.key[i]);
        f.qry_tmp.execSQL();
    }
}

form::ReleaseList deletedDrugsList() {
    form::ReleaseList l;
    l.fileName = QString::fromLatin1(kDeletedDrugsFile);
    l.what = QStringLiteral("실거래 삭제약가");
    l.codePattern = QStringLiteral("[0-9]{9}");
    l.kinds = {QStringLiteral("삭제"), QStringLiteral("급여정지")};
    l.count = 121;
    l.kindCounts = {{QStringLiteral("급여정지"), 1}};
    l.telling = {{1, QStringLiteral("641600710")},
                 {41, QStringLiteral("649800780"), QStringLiteral("급여정지")},
                 {0, QStringLiteral("698001070")}};
    return l;
}

form::ReleaseList psychotropicDrugsList() {
    form::ReleaseList l;
    l.fileName = QString::fromLatin1(kPsychotropicDrugsFile);
    l.what = QStringLiteral("향정신성 의약품");
    l.codePattern = QStringLiteral("[0-9]{8}0");
    l.count = 56;
    l.maxTextWidth = 120;   // yyakaadd.bya_name
    l.telling = {{1, QStringLiteral("645303420"), QStringLiteral("한림알프라졸람정0.5mg")},
                 {-1, QStringLiteral("642702340"), QStringLiteral("알작스정0.25mg")},
                 {0, QStringLiteral("641702540"), QStringLiteral("피나팜캅셀2.5mg")}};
    return l;
}

form::ReleaseList diabetesNamesList() {
    form::ReleaseList l;
    l.fileName = QString::fromLatin1(kDiabetesNamesFile);
    l.what = QStringLiteral("당뇨병용제 명칭");
    l.codePattern = QStringLiteral("[0-9]{8}J");
    for (const DiabetesRow& r : kDiabetes) l.codes << QString::fromLatin1(r.code);
    l.maxCount = 11;
    l.maxTextWidth = 120;   // yyakaadd.bya_name
    l.telling = {{-1, QString::fromLatin1(kKnownNameCode), QString::fromUtf8(kKnownName)}};
    return l;
}

form::ReleaseList packageCodesList() {
    form::ReleaseList l;
    l.fileName = QStringLiteral("Pojang201107.dat");
    l.what = QStringLiteral("포장단위");
    l.codePattern = QStringLiteral("[0-9]{9}");
    l.hasText = false;
    l.linesRead = 24;
    return l;
}

QList<CodeText> rowsOf(const QList<form::ReleaseRow>& rows) {
    QList<CodeText> out;
    for (const form::ReleaseRow& r : rows) out << CodeText{r.code, r.text};
    return out;
}

}  // namespace

QList<CodeText> ReadReleaseList(form::TForm1& f, const QString& fileName, const QString& what) {
    form::ReleaseList l;
    l.fileName = fileName;
    l.what = what;
    l.codePattern = QStringLiteral("[^\\s,\"]+");
    return rowsOf(form::ReadReleaseData(f, l));
}

void Del_SilgeoraeYaka(form::TForm1& f) {
    const QList<CodeText> drugs = rowsOf(form::ReadReleaseData(f, deletedDrugsList()));
    for (const CodeText& d : drugs)
        guarded(f.adoQry,
                {"UPDATE yyaka SET byy_kind = :kind, byy_danga = 0",
                 " WHERE byy_code = :code AND byy_date = '20110228'"},
                {{"kind", d.text}, {"code", d.code}});
    for (const CodeText& d : drugs)
        exec(f.adoQry,
             {"UPDATE selfcd_danga SET bcd_kind = :kind, bcd_danga = 0, bcd_idanga = 0,",
              " bcd_outkum = 0, bcd_maxdan = 0",
              " WHERE bcd_edi = :code AND bcd_date = '20110228'"},
             {{"kind", d.text}, {"code", d.code}});
}

void Add_JungsinYaka(form::TForm1& f) {
    f.Add_Field3("yyaka", "byy_jungsin", "varchar", "1", "");
    f.Add_Field3("yyaka_tmp", "byy_pack", "varchar", "1", "");
    f.Add_Field3("yyaka_tmp", "byy_jungsin", "varchar", "1", "");

    const QList<CodeText> drugs = rowsOf(form::ReadReleaseData(f, psychotropicDrugsList()));
    for (const CodeText& d : drugs)
        exec(f.adoQry, {"UPDATE yyaka SET byy_jungsin = 'Y'", " WHERE byy_code = :code"}, {{"code", d.code}});
    for (const CodeText& d : drugs)
        exec(f.adoQry, {"UPDATE selfcd SET bsc_gubun4 = 'Y'", " WHERE bsc_edi = :code"}, {{"code", d.code}});
    // Rows already there keep what they were first written with.
    for (const CodeText& d : drugs)
        guarded(f.adoQry,
                {"INSERT INTO yyakaadd (bya_code,bya_date,bya_name,bya_danga,bya_gubun)",
                 " VALUES (:code, '20110901', :name, 0, 'H')"},
                {{"code", d.code}, {"name", d.text}});
}

void Update_Pojang201107(form::TForm1& f) {
    const form::ReleaseList list = packageCodesList();
    f.DataFile = kDataFolder + list.fileName;
    // Only the first 24 lines of the release file are read; the file is checked before a
    // code is applied.
    const QList<form::ReleaseRow> codes = form::ReadReleaseData(f, list);
    if (codes.isEmpty()) return;
    if (!HasNeededColumns(f, QStringLiteral("포장단위 의약품"), {{"selfcd", "bsc_pack"}, {"yyaka", "byy_pack"}})) return;
    // A refused update is named and leaves the run undone, so that its next start marks the
    // code; the list goes on. A failure of the server ends the run.
    for (const form::ReleaseRow& c : codes) {
        f.ProcessMessages();
        form::RowStep(f, QStringLiteral("selfcd ") + c.code, [&] {
            exec(f.DqSelf, {"UPDATE selfcd SET bsc_pack = 'Y'", " WHERE bsc_edi = :code"}, {{"code", c.code}});
        });
        form::RowStep(f, QStringLiteral("yyaka ") + c.code, [&] {
            exec(f.DqSelf, {"UPDATE yyaka SET byy_pack = 'Y'", " WHERE byy_code = :code"}, {{"code", c.code}});
        });
    }
}

void Add_DangnyoYaka(form::TForm1& f) {
    guarded(f.qry_Field,
            {"create table \"DBA\".\"yyakaadd\" (",
             "\"bya_code\" varchar(10) NOT NULL,",
             "\"bya_date\" char(8) NOT NULL,",
             "\"bya_name\" varchar(120) NOT NULL,",
             "\"bya_danga\" integer NOT NULL,",
             "\"bya_gubun\" varchar(2) NULL,",
             "PRIMARY KEY (\"bya_code\", \"bya_date\"))"});

    // The names are read before a row is touched: without the list the rows stay as they are.
    const int mark = f.UndoneMark();
    const QList<CodeText> names = rowsOf(form::ReadReleaseData(f, diabetesNamesList()));
    if (f.UndoneMark() != mark) return;
    // A row keeps the name it has where the list gives none.
    QHash<QString, QString> held;
    {
        Borrowed b(f.qry_Field, {"SELECT bya_code, bya_name FROM yyakaadd", " WHERE bya_gubun = 'J' AND bya_date = '20110701'"}, {});
        f.qry_Field.open();
        for (f.qry_Field.first(); !f.qry_Field.eof(); f.qry_Field.next())
            held.insert(f.qry_Field.str("bya_code"), f.qry_Field.str("bya_name"));
    }

    guarded(f.qry_Field, {"DELETE FROM yyakaadd WHERE bya_gubun='J'"});
    for (const DiabetesRow& row : kDiabetes) {
        const QString code = QString::fromLatin1(row.code);
        QString name = code == QLatin1String(kKnownNameCode) ? QString::fromUtf8(kKnownName) : held.value(code);
        for (const CodeText& n : names)
            if (n.code == code) name = n.text;
        guarded(f.qry_Field,
                {"INSERT INTO yyakaadd (bya_code,bya_date,bya_name,bya_danga,bya_gubun)",
                 " VALUES (:code, '20110701', :name, :danga, 'J')"},
                {{"code", code}, {"name", name}, {"danga", row.price}});
    }
}

void Update_YakaAddDanga(form::TForm1& f) {
    struct Row {
        QString code;
        int price;
    };
    QList<Row> rows;
    {
        Borrowed b(f.DqSelf, {"SELECT * FROM yyakaadd", " WHERE bya_gubun = 'J'"}, {});
        f.DqSelf.open();
        for (f.DqSelf.first(); !f.DqSelf.eof(); f.DqSelf.next()) {
            const QString price = f.DqSelf.str("bya_danga");
            bool ok = false;
            const int p = price.trimmed().toInt(&ok);
            if (!ok) throw form::RunError(QStringLiteral("bya_danga '%1'은(는) 올바른 숫자가 아닙니다.").arg(price));
            rows << Row{f.DqSelf.str("bya_code"), p};
        }
    }
    const OrderTable outpatient{"ocswch2011", "owc_", {"regno", "seq"}};
    const OrderTable inpatient{"cich2011", "ici_", {"regno", "kind", "ch_date", "seq"}};
    for (const Row& r : rows) {
        const QString ordinary = r.code.left(8) + QLatin1Char('0');
        repriceLines(f, outpatient, r.code, ordinary, r.price);
        repriceLines(f, inpatient, r.code, ordinary, r.price);
    }
}

}  // namespace prices
