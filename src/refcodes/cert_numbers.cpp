#include "refcodes/cert_numbers.h"

#include "form/form1.h"
#include "form/task_frame.h"

#include <QRegularExpression>
#include <vector>

namespace refcodes {

namespace {

struct Cert {
    QString version, grade;
    bool dur = false;
};

struct Row {
    Cert cert;
    QString number;
};

// Every number of a task, read before the task sends anything. A number not set is release
// data that did not come: a warning names the settings and the task leaves the site as it is
// (no rows deleted, no version set) and its work undone, answering false.
bool numbers(form::TForm1& f, const std::vector<Cert>& certs, std::vector<Row>& rows) {
    QStringList missing;
    for (const Cert& c : certs) {
        const QString name = CertNumberSetting(c.version, c.grade, c.dur);
        if (qEnvironmentVariable(name.toLatin1().constData()).trimmed().isEmpty()) {
            if (!missing.contains(name)) missing << name;
            continue;
        }
        rows.push_back({c, CertNumber(c.version, c.grade, c.dur)});
    }
    if (missing.isEmpty()) return true;
    f.WarnUndone(QStringLiteral("인증번호가 설정되지 않았습니다(") + missing.join(QStringLiteral(", ")) +
                     QStringLiteral(").\r인증번호 작업을 하지 않습니다."),
                 missing);
    return false;
}

void deleteVersion(form::TForm1& f, const QString& version) {
    form::Statement s(f.qry_tmp, {"DELETE FROM simsaadminno", " WHERE cno_ver = '" + version + "'"});
    s.exec();
}

void deleteGrade(form::TForm1& f, const QString& version, const QString& grade) {
    form::Statement s(f.qry_tmp, {"DELETE FROM simsaadminno", " WHERE cno_ver='" + version + "'",
                                    "   AND cno_grade='" + grade + "'"});
    s.exec();
}

// Version and grade are the program's constants; the number comes from a setting: bound.
void insertRow(form::TForm1& f, const Row& r) {
    form::Statement s(f.qry_tmp, {"INSERT INTO simsaadminno (", " cno_ver,cno_grade,cno_adminno", " ) VALUES ( ",
                                    "'" + r.cert.version + "',", "'" + r.cert.grade + "',", ":adminno", ")"});
    s.bind("adminno", r.number);
    s.exec();
}

void insertRows(form::TForm1& f, const std::vector<Row>& rows, size_t from, size_t to) {
    for (size_t i = from; i < to && i < rows.size(); ++i) insertRow(f, rows[i]);
}

// The versions whose rows and option values later releases write.
const QStringList kVersions = {QStringLiteral("066"), QStringLiteral("068"), QStringLiteral("069"),
                               QStringLiteral("080"), QStringLiteral("081"), QStringLiteral("082")};

QStringList laterThan(const QString& version) {
    QStringList later;
    for (const QString& v : kVersions)
        if (v > version) later << "'" + v + "'";
    return later;
}

// Every optioninfo row, whatever its date, takes the version, unless a later release has set
// a later one: a rerun never takes the site back.
void setOptions(form::TForm1& f, const QStringList& columns, const QString& version) {
    const QStringList later = laterThan(version);
    for (const QString& column : columns) {
        form::Statement s(f.qry_tmp, "UPDATE optioninfo SET " + column + "='" + version + "'");
        if (!later.isEmpty())
            s.query().add(" WHERE " + column + " IS NULL OR " + column + " NOT IN (" + later.join(',') + ")");
        s.exec();
    }
}

std::vector<Cert> grades(const QString& version, std::initializer_list<const char*> list) {
    std::vector<Cert> out;
    for (const char* g : list) out.push_back({version, QString::fromLatin1(g)});
    return out;
}

// The number a row of the site holds; empty when there is no such row.
QString siteNumber(form::TForm1& f, const QString& version, const QString& grade) {
    form::Statement s(f.qry_tmp, {"SELECT cno_adminno FROM simsaadminno", " WHERE cno_ver = :ver AND cno_grade = :grade"});
    s.bind("ver", version).bind("grade", grade);
    db::Query& q = s.open();
    return q.eof() ? QString() : q.str("cno_adminno").trimmed();
}

// 080 and 081: the DRG rows, then the option columns, then the other five grades. The DUR
// numbers that the 2011-04 release wrote into 081/21 and 081/11 are that release's rows: a
// later start of the 081 task keeps them and replaces only its own.
void replaceFullVersion(form::TForm1& f, const QString& version) {
    std::vector<Row> rows;
    if (!numbers(f, grades(version, {"23", "13", "22", "12", "21", "11", "24"}), rows)) return;
    std::vector<Row> own;
    for (const Row& r : rows) {
        if (version == QLatin1String("081")) {
            const QString dur = CertNumberSetting(version, r.cert.grade, true);
            const QString durNumber = qEnvironmentVariable(dur.toLatin1().constData()).trimmed();
            if (!durNumber.isEmpty() && siteNumber(f, version, r.cert.grade) == durNumber) continue;
        }
        own.push_back(r);
    }
    if (own.size() == rows.size()) deleteVersion(f, version);
    else
        for (const Row& r : own) deleteGrade(f, version, r.cert.grade);
    insertRows(f, own, 0, 2);
    setOptions(f, {"xpt_clm34", "xpt_clm35", "xpt_clm36", "xpt_clm38"}, version);
    insertRows(f, own, 2, own.size());
}

}  // namespace

QString CertNumberSetting(const QString& version, const QString& grade, bool dur) {
    QString g = grade;
    if (!dur && version == QLatin1String("069")) {
        if (g == QLatin1String("23")) g = QStringLiteral("21");
        if (g == QLatin1String("13")) g = QStringLiteral("11");
    }
    return QStringLiteral("TAVIX_CERTNO_") + (dur ? QStringLiteral("DUR") : QString()) + version + '_' + g;
}

QString CertNumber(const QString& version, const QString& grade, bool dur) {
    const QString name = CertNumberSetting(version, grade, dur);
    const QString value = qEnvironmentVariable(name.toLatin1().constData()).trimmed();
    if (value.isEmpty())
        throw form::RunError(QStringLiteral("인증번호가 설정되지 않았습니다: ") + name);
    // From version 082 the agency's numbers begin with a capital letter.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{30}$"));
    static const QRegularExpression lettered(QStringLiteral("^[A-Z][0-9]{29}$"));
    const bool lateForm = version.toInt() >= 82;
    if (!(lateForm ? lettered : digits).match(value).hasMatch())
        throw form::RunError(QStringLiteral("인증번호의 형식이 맞지 않습니다: ") + name +
                              (lateForm ? QStringLiteral(" (영문 대문자 1자와 숫자 29자리)")
                                        : QStringLiteral(" (숫자 30자리)")));
    return value;
}

void Add_SimsaAdminNo(form::TForm1& f) {
    std::vector<Row> rows;
    if (!numbers(f, {{"066", "11"}, {"066", "21"}, {"068", "22"}, {"068", "12"}, {"069", "21"}, {"069", "11"},
                     {"069", "23"}, {"069", "13"}, {"069", "24"}},
                 rows))
        return;
    // The rows of its own versions only: the numbers of 080 and later stay.
    form::exec(f.qry_tmp, "DELETE FROM simsaadminno WHERE cno_ver IN ('066','068','069')");
    insertRows(f, rows, 0, rows.size());
}

void Add_Drg080No(form::TForm1& f) {
    std::vector<Row> rows;
    if (!numbers(f, grades("080", {"23", "13"}), rows)) return;
    // Its two DRG rows only: the other grades of 080 are those of the 080 task.
    deleteGrade(f, "080", "23");
    deleteGrade(f, "080", "13");
    insertRows(f, rows, 0, rows.size());
    setOptions(f, {"xpt_clm38"}, "080");
}

void Update_InjungMng080(form::TForm1& f) { replaceFullVersion(f, "080"); }

void Update_InjungMng081(form::TForm1& f) { replaceFullVersion(f, "081"); }

// Only the two DUR rows: the other grades of 081 stay as Update_InjungMng081 wrote them.
void Update_Dur081No(form::TForm1& f) {
    std::vector<Row> rows;
    if (!numbers(f, {{"081", "21", true}, {"081", "11", true}}, rows)) return;
    deleteGrade(f, "081", "21");
    deleteGrade(f, "081", "11");
    insertRows(f, rows, 0, rows.size());
}

// 082 has no DRG rows and leaves xpt_clm38 alone.
void Update_InjungMng082(form::TForm1& f) {
    std::vector<Row> rows;
    if (!numbers(f, grades("082", {"22", "12", "21", "11", "24"}), rows)) return;
    deleteVersion(f, "082");
    setOptions(f, {"xpt_clm34", "xpt_clm35", "xpt_clm36"}, "082");
    insertRows(f, rows, 0, rows.size());
}

void Update_Bfsimsa(form::TForm1& f) {
    f.Modify3("optioninfo", "xpt_clm26", "varchar", "8", "");
    f.gg.addProgress();
    f.ProcessMessages();
    f.g_TableCheck.addProgress();

    // Old pre-review code -> new code; a site on any other code keeps its xpt_clm26.
    static const char* const kCodes[][2] = {
            {"10100001", "10100002"}, {"10100021", "10100022"}, {"10100031", "10100032"},
            {"10100041", "10100042"}, {"10100051", "10100052"}, {"10100061", "10100062"},
            {"10100071", "10100072"},
    };
    for (const auto& c : kCodes) {
        form::Statement s(f.Query1, {QStringLiteral("UPDATE optioninfo SET xpt_clm26='%1'").arg(QLatin1String(c[1])),
                                       QStringLiteral(" WHERE xpt_clm29='%1'").arg(QLatin1String(c[0]))});
        s.exec();
    }
}

}  // namespace refcodes
