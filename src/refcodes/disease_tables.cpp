#include "refcodes/disease_tables.h"

#include "form/task_frame.h"

namespace refcodes {

QString Shape::createTextAs(const QString& name) const {
    return QStringLiteral("CREATE TABLE \"DBA\".\"") + name + QStringLiteral("\" (\n") + body + QStringLiteral("\n)");
}

namespace {

const char* const kYsangColumns =
    " \"byb_seq\" integer NOT NULL DEFAULT autoincrement,\n"
    " \"byb_code\" varchar(7) NOT NULL,\n"
    " \"byb_kwa\" char(3) NOT NULL,\n"
    " \"byb_lkind\" char(2) NULL,\n"
    " \"byb_mkind\" varchar(2) NULL,\n"
    " \"byb_name\" varchar(80) NULL DEFAULT '',\n"
    " \"byb_ename\" varchar(80) NULL,\n"
    " \"byb_vcode\" varchar(5) NULL,\n"
    " \"byb_sex\" varchar(1) NULL,\n"
    " \"byb_perfect\" varchar(1) NULL,\n"
    " \"byb_perdate1\" varchar(8) NULL,\n"
    " \"byb_perdate2\" varchar(8) NULL,\n"
    " \"byb_deldate\" varchar(8) NULL,\n"
    " \"byb_daecode\" varchar(7) NULL,\n"
    " \"byb_chkvcode\" varchar(1) NULL,\n";

const char* const kYsangIndex = "CREATE INDEX \"ysang_idx1\" ON \"DBA\".\"ysang\" ( \"byb_code\" ASC )";

QString vcodeBody(const char* seq, const char* bound, bool sdate) {
    return QStringLiteral(" \"bvc_seq\" smallint NOT NULL") + QLatin1String(seq) +
           QStringLiteral(",\n"
                          " \"bvc_code\" varchar(5) NOT NULL,\n"
                          " \"bvc_name\" varchar(140) NULL,\n"
                          " \"bvc_rate\" varchar(3) NULL,\n"
                          " \"bvc_s1\" varchar(") + QLatin1String(bound) + QStringLiteral(") NULL,\n"
                          " \"bvc_e1\" varchar(") + QLatin1String(bound) + QStringLiteral(") NULL,\n") +
           (sdate ? QStringLiteral(" \"bvc_sdate\" varchar(8) NULL,\n") : QString()) +
           QStringLiteral(" PRIMARY KEY (\"bvc_seq\")");
}

QString nanchiBody(bool gubun) {
    return QStringLiteral(" \"bns_seq\" integer NOT NULL DEFAULT autoincrement,\n"
                          " \"bns_code\" varchar(6) NOT NULL,\n"
                          " \"bns_sdate\" varchar(8) NOT NULL,\n") +
           (gubun ? QStringLiteral(" \"bns_gubun\" varchar(2) NULL,\n") : QString()) +
           QStringLiteral(" PRIMARY KEY (\"bns_seq\")");
}

}  // namespace

const Shape& ysang2009Shape() {
    static const Shape s{"ysang", QLatin1String(kYsangColumns) + QStringLiteral(" PRIMARY KEY (\"byb_seq\")"),
                         {QLatin1String(kYsangIndex)}};
    return s;
}

const Shape& ysang2011Shape() {
    static const Shape s{"ysang",
                         QLatin1String(kYsangColumns) +
                             QStringLiteral(" \"byb_nanchi\" varchar(1) NULL DEFAULT '',\n"
                                            " \"byb_jeonyeom\" varchar(20) NULL,\n"
                                            " PRIMARY KEY (\"byb_seq\")"),
                         {QLatin1String(kYsangIndex)}};
    return s;
}

const Shape& vcode2009Shape() {
    static const Shape s{"vcode", vcodeBody("", "5", true)};
    return s;
}

const Shape& vcode2010Shape() {
    static const Shape s{"vcode", vcodeBody(" DEFAULT autoincrement", "4", false)};
    return s;
}

const Shape& vcode2011Shape() {
    static const Shape s{"vcode", vcodeBody(" DEFAULT autoincrement", "7", false)};
    return s;
}

const Shape& sangvcodeShape() {
    static const Shape s{"sangvcode",
                         " \"bsv_seq\" integer NOT NULL DEFAULT autoincrement,\n"
                         " \"bsv_code\" varchar(5) NOT NULL,\n"
                         " \"bsv_name\" varchar(80) NOT NULL,\n"
                         " \"bsv_vcode\" varchar(5) NULL,\n"
                         " PRIMARY KEY (\"bsv_seq\")"};
    return s;
}

const Shape& nanchisang2010Shape() {
    static const Shape s{"nanchisang", nanchiBody(false)};
    return s;
}

const Shape& nanchisang2011Shape() {
    static const Shape s{"nanchisang", nanchiBody(true)};
    return s;
}

bool reloadTable(form::TForm1& f, db::Query& q, const Shape& shape, const QString& fileName,
                 const QString& missingText, const ReloadOptions& options) {
    form::TrialReload r{shape.table, fileName, missingText,
                          [&shape](const QString& trial) { return shape.createTextAs(trial); }};
    r.replace = [&] {
        for (const QString& step : options.beforeDrop) form::guarded(q, step);
        form::guarded(q, shape.dropText());
        form::guarded(q, shape.createText());
        if (!options.indexesAfterLoad)
            for (const QString& index : shape.indexes) form::guarded(q, index);
    };
    r.afterLoad = [&] {
        if (options.indexesAfterLoad)
            for (const QString& index : shape.indexes) form::guarded(q, index);
    };
    return form::reloadThroughTrial(f, q, r);
}

}  // namespace refcodes
