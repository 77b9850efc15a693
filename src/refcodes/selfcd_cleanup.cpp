#include "refcodes/selfcd_cleanup.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "yearly/year_copy.h"

#include <QStringList>

namespace refcodes {

namespace {

qint64 rowCount(db::Query& q, const QString& table) {
    form::Statement s(q, QStringLiteral("SELECT COUNT(*) AS cnt FROM ") + table);
    return s.open().field(QStringLiteral("cnt")).toLongLong();
}

}  // namespace

QString CopyCreateText(db::Query& q, const QString& source, const QString& newName) {
    form::Statement s(q, QStringLiteral("select * from syscolumns where tname = :tname order by colno"));
    s.bind(QStringLiteral("tname"), source);
    QStringList columns, key;
    for (db::Query& r = s.open(); !r.eof(); r.next()) {
        QString c = r.str("cname") + ' ' + yearly::yearColumnType(r.str("coltype"), r.str("length"), r.str("syslength"));
        c += r.str("nulls") == QLatin1String("N") ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        if (!r.str("default_value").isEmpty()) c += QStringLiteral(" default ") + r.str("default_value");
        columns << c;
        if (r.str("in_primary_key") == QLatin1String("Y")) key << r.str("cname");
    }
    if (columns.isEmpty()) return {};
    if (!key.isEmpty()) columns << QStringLiteral("PRIMARY KEY (") + key.join(',') + ')';
    return QStringLiteral("CREATE TABLE ") + newName + '(' + columns.join(',') + ')';
}

void Copy_Table(db::Table& table, const QString& newName, bool overwrite) {
    const bool wasActive = table.active();
    table.open();   // a missing table raises here
    db::Query q(table.database());
    QString source = table.tableName;
    source = source.mid(source.lastIndexOf('.') + 1).remove('"');

    if (overwrite) form::guarded(q, QStringLiteral("DROP TABLE ") + newName);
    form::exec(q, CopyCreateText(q, source, newName));
    form::exec(q, QStringLiteral("INSERT INTO ") + newName + QStringLiteral(" SELECT * FROM ") + source);
    // The copy is the only way back once the clean-up has run: it must hold every row.
    if (rowCount(q, newName) != rowCount(q, source))
        throw form::RunError(newName + QStringLiteral(": 복사본의 행 수가 ") + source + QStringLiteral("와 다릅니다."));
    if (!wasActive) table.close();
}

void Del_NotUsedSelfcd(form::TForm1& f) {
    form::guarded(f.qry_Field, QStringLiteral("DROP TABLE bak_selfcd"));
    form::guarded(f.qry_Field, QStringLiteral("DROP TABLE bak_selfcd_danga"));

    f.Tbl_chk.tableName = QStringLiteral("selfcd");
    Copy_Table(f.Tbl_chk, QStringLiteral("bak_selfcd"), true);
    f.Tbl_chk.tableName = QStringLiteral("selfcd_danga");
    Copy_Table(f.Tbl_chk, QStringLiteral("bak_selfcd_danga"), true);

    // Each step guarded: a missing order table leaves the views uncreated and nothing deleted.
    auto step = [&f](const QStringList& lines) { form::guarded(f.qry_Field, lines.join('\n')); };
    step({"CREATE VIEW dba.selfcode_use_view as",
          "  select distinct(upper(owc_code)) as code,owc_edi_code as edi from dba.ocswch2009 where",
          "    owc_gubun2 = '1' union",
          "  select distinct(upper(owc_code)) as code,owc_edi_code as edi from dba.ocswch2008 where",
          "    owc_gubun2 = '1' union",
          "  select distinct(upper(owc_code)) as code,owc_edi_code as edi from dba.ocswch2007 where",
          "    owc_gubun2 = '1' union",
          "  select distinct(upper(ici_code)) as code,ici_edi_code as edi from dba.cich2009 where",
          "    ici_gubun2 = '1' union",
          "  select distinct(upper(ici_code)) as code,ici_edi_code as edi from dba.cich2008 where",
          "    ici_gubun2 = '1'"});
    step({"CREATE VIEW selfcode_use_view2 as",
          "  select  bsc_code, bsc_edi,bsc_gubun2,",
          "    (select code from selfcode_use_view  where bsc_code=code  and bsc_edi=edi) as view_code",
          "  from selfcd",
          " where view_code is null",
          "   and bsc_gubun2='1'"});
    // The price rows first: once the own codes are gone, the view no longer lists them.
    step({"delete selfcd_danga cd", " from selfcode_use_view2 vw", "where bsc_gubun2='1'",
          "  and cd.bcd_code=vw.bsc_code", "  and cd.bcd_edi=vw.bsc_edi"});
    step({"delete selfcd cd", " from selfcode_use_view2 vw", "where cd.bsc_gubun2='1'", "  and cd.bsc_code=vw.bsc_code",
          "  and cd.bsc_edi=vw.bsc_edi"});
    step({"DROP view selfcode_use_view"});
    step({"DROP view selfcode_use_view2"});
}

}  // namespace refcodes
