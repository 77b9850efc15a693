#include "prices/drug_codes2011.h"

#include "platform/drive.h"
#include "form/common_routines.h"
#include "form/form1.h"

#include <QFile>
#include <QFileInfo>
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
    } catch (const std::exception&) {
        return false;
    }
}

// Blanks and control characters at either end go, as the line reader of the release trims.
QString trimControls(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

QString unquote(const QString& s) {
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        return s.mid(1, s.size() - 2);
    return s;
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

// A decimal number as the order line holds it; anything else ends the run.
double readNumber(const QString& text, const QString& what, bool whole) {
    bool ok = false;
    const QString t = text.trimmed();
    const double v = whole ? double(t.toInt(&ok)) : t.toDouble(&ok);
    if (!ok) throw shell::RunError(QStringLiteral("%1 '%2'은(는) 올바른 숫자가 아닙니다.").arg(what, text));
    return v;
}

struct OrderTable {
    const char* table;
    const char* prefix;
    QStringList keys;   // the columns that identify one line
};

void repriceLines(shell::TForm1& f, const OrderTable& t, const QString& code, const QString& ordinary,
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
            const double dose = readNumber(f.qry_Field.str(p + "dose"), p + "dose", false);
            const double days = readNumber(f.qry_Field.str(p + "day"), p + "day", true);
            line.amount = shell::Round_Int(double(price) * dose * days);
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

}  // namespace

QList<CodeText> ReadReleaseList(shell::TForm1& f, const QString& fileName, const QString& what) {
    QList<CodeText> rows;
    QFile file(platform::mapPath(kDataFolder + fileName));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
        f.ui.messageBox(platform::MsgType::Warning,
                        QStringLiteral("%1 파일(%2)이 없습니다.").arg(what, fileName),
                        platform::Buttons::Ok);
        return rows;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = trimControls(raw);
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0) continue;
        CodeText row{unquote(trimControls(line.left(comma))), unquote(trimControls(line.mid(comma + 1)))};
        if (row.code.isEmpty() || row.text.isEmpty()) continue;
        rows << row;
    }
    return rows;
}

void Del_SilgeoraeYaka(shell::TForm1& f) {
    const QList<CodeText> drugs =
        ReadReleaseList(f, QString::fromLatin1(kDeletedDrugsFile), QStringLiteral("실거래 삭제약가"));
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

void Add_JungsinYaka(shell::TForm1& f) {
    f.Add_Field3("yyaka", "byy_jungsin", "varchar", "1", "");
    f.Add_Field3("yyaka_tmp", "byy_pack", "varchar", "1", "");
    f.Add_Field3("yyaka_tmp", "byy_jungsin", "varchar", "1", "");

    const QList<CodeText> drugs = ReadReleaseList(f, QString::fromLatin1(kPsychotropicDrugsFile),
                                                  QStringLiteral("향정신성 의약품"));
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

void Update_Pojang201107(shell::TForm1& f) {
    f.DataFile = kDataFolder + QStringLiteral("Pojang201107.dat");
    const QString path = platform::mapPath(f.DataFile);
    if (!QFileInfo(path).isFile()) {
        f.ui.messageBox(platform::MsgType::Warning, QStringLiteral("포장단위 파일(Pojang201107.dat)이 없습니다."),
                        platform::Buttons::Ok);
        return;
    }
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        // Only the first 24 lines of the release file are read.
        for (int i = 0; i < 24; ++i) {
            const QString line = trimControls(QString::fromUtf8(file.readLine()));
            f.ProcessMessages();
            if (line.isEmpty()) continue;
            exec(f.DqSelf, {"UPDATE selfcd SET bsc_pack = 'Y'", " WHERE bsc_edi = :code"}, {{"code", line}});
            exec(f.DqSelf, {"UPDATE yyaka SET byy_pack = 'Y'", " WHERE byy_code = :code"}, {{"code", line}});
        }
    } catch (const std::exception&) {
        // The remaining lines are not applied.
    }
}

void Add_DangnyoYaka(shell::TForm1& f) {
    guarded(f.qry_Field, {"DELETE FROM yyakaadd WHERE bya_gubun='J'"});
    guarded(f.qry_Field,
            {"create table \"DBA\".\"yyakaadd\" (",
             "\"bya_code\" varchar(10) NOT NULL,",
             "\"bya_date\" char(8) NOT NULL,",
             "\"bya_name\" varchar(120) NOT NULL,",
             "\"bya_danga\" integer NOT NULL,",
             "\"bya_gubun\" varchar(2) NULL,",
             "PRIMARY KEY (\"bya_code\", \"bya_date\"))"});

    const QList<CodeText> names = ReadReleaseList(f, QString::fromLatin1(kDiabetesNamesFile),
                                                  QStringLiteral("당뇨병용제 명칭"));
    for (const DiabetesRow& row : kDiabetes) {
        const QString code = QString::fromLatin1(row.code);
        QString name = code == QLatin1String(kKnownNameCode) ? QString::fromUtf8(kKnownName) : QString();
        for (const CodeText& n : names)
            if (n.code == code) name = n.text;
        guarded(f.qry_Field,
                {"INSERT INTO yyakaadd (bya_code,bya_date,bya_name,bya_danga,bya_gubun)",
                 " VALUES (:code, '20110701', :name, :danga, 'J')"},
                {{"code", code}, {"name", name}, {"danga", row.price}});
    }
}

void Update_YakaAddDanga(shell::TForm1& f) {
    struct Row {
        QString code;
        int price;
    };
    QList<Row> rows;
    {
        Borrowed b(f.DqSelf, {"SELECT * FROM yyakaadd", " WHERE bya_gubun = 'J'"}, {});
        f.DqSelf.open();
        for (f.DqSelf.first(); !f.DqSelf.eof(); f.DqSelf.next())
            rows << Row{f.DqSelf.str("bya_code"),
                        int(readNumber(f.DqSelf.str("bya_danga"), QStringLiteral("bya_danga"), true))};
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
