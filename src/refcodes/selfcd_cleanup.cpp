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

    // Made and filled under a work name and renamed once whole: a run stopped half-way leaves
    // no copy under newName that a later run could take for the whole one.
    const QString work = newName + QStringLiteral("_part");
    form::guarded(q, QStringLiteral("DROP TABLE ") + work);
    form::exec(q, CopyCreateText(q, source, work));
    form::exec(q, QStringLiteral("INSERT INTO ") + work + QStringLiteral(" SELECT * FROM ") + source);
    // The copy is the only way back once the clean-up has run: it must hold every row.
    if (rowCount(q, work) != rowCount(q, source))
        throw form::RunError(newName + QStringLiteral(": 복사본의 행 수가 ") + source + QStringLiteral("와 다릅니다."));
    if (overwrite) form::guarded(q, QStringLiteral("DROP TABLE ") + newName);
    form::exec(q, QStringLiteral("ALTER TABLE ") + work + QStringLiteral(" RENAME ") + newName);
    if (!wasActive) table.close();
}

namespace {

using yearly::CatalogueColumn;
using Columns = std::vector<CatalogueColumn>;

bool hasColumn(const Columns& columns, const QString& name) {
    for (const CatalogueColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The rows of each own-code table that the deletes below remove (the table's alias is cd).
const char* const kDeletedDanga =
    "EXISTS (SELECT 1 FROM selfcode_use_view2 vw WHERE vw.bsc_gubun2='1' AND cd.bcd_code=vw.bsc_code"
    " AND cd.bcd_edi=vw.bsc_edi)";
const char* const kDeletedSelfcd =
    "cd.bsc_gubun2='1' AND EXISTS (SELECT 1 FROM selfcode_use_view2 vw WHERE cd.bsc_code=vw.bsc_code"
    " AND cd.bsc_edi=vw.bsc_edi)";

// A backup kept from an earlier run gains the rows this run is about to delete and it lacks,
// matched by the table's key (by every column they share where the table has none). Columns
// the table has and the backup lacks are added to the backup first, empty on its old rows, so
// that no value of a row it gains is lost. Nothing changes when there is no row to add.
void addToBackup(db::Query& q, const QString& source, const QString& backup, const QString& deleted) {
    const Columns from = yearly::readColumns(q, source), to = yearly::readColumns(q, backup);
    QStringList match, columns;
    for (const CatalogueColumn& c : from)
        if (c.inKey == QLatin1String("Y") && hasColumn(to, c.name))
            match << QStringLiteral("b.%1 = cd.%1").arg(c.name);
    if (match.isEmpty())
        for (const CatalogueColumn& c : from)
            if (hasColumn(to, c.name))
                match << QStringLiteral("(b.%1 = cd.%1 OR (b.%1 IS NULL AND cd.%1 IS NULL))").arg(c.name);
    for (const CatalogueColumn& c : from) columns << c.name;
    const QString missing = QStringLiteral(" FROM %1 cd WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 b WHERE %4)")
                                .arg(source, deleted, backup, match.join(QStringLiteral(" AND ")));
    const auto lacking = [&] {
        form::Statement s(q, QStringLiteral("SELECT COUNT(*) AS cnt") + missing);
        return s.open().field(QStringLiteral("cnt")).toLongLong();
    };
    if (lacking() == 0) return;
    for (const CatalogueColumn& c : from)
        if (!hasColumn(to, c.name))
            form::exec(q, QStringLiteral("ALTER TABLE %1 ADD %2 %3 NULL")
                                .arg(backup, c.name, yearly::yearColumnType(c.coltype, c.length, c.scale)));
    form::exec(q, QStringLiteral("INSERT INTO %1 (%2) SELECT cd.%3").arg(backup, columns.join(','),
                                                                        columns.join(QStringLiteral(",cd."))) +
                      missing);
    // Nothing is deleted that the backup does not hold.
    if (lacking() != 0)
        throw form::RunError(backup + QStringLiteral(": 지울 행을 복사본에 모두 넣지 못했습니다."));
}

}  // namespace

void Del_NotUsedSelfcd(form::TForm1& f) {
    // The copies of the first run are the only way back to the codes as they were before the
    // first clean-up: a later run keeps them and adds only what it deletes.
    // An empty copy is none: an older run stopped between making it and filling it, and a
    // whole copy made now loses nothing it held.
    auto kept = [&f](const QString& table) {
        return !yearly::readColumns(f.qry_Field, table).empty() && rowCount(f.qry_Field, table) > 0;
    };
    const bool keptSelfcd = kept(QStringLiteral("bak_selfcd"));
    const bool keptDanga = kept(QStringLiteral("bak_selfcd_danga"));
    if (!keptSelfcd) {
        f.Tbl_chk.tableName = QStringLiteral("selfcd");
        Copy_Table(f.Tbl_chk, QStringLiteral("bak_selfcd"), true);
    }
    if (!keptDanga) {
        f.Tbl_chk.tableName = QStringLiteral("selfcd_danga");
        Copy_Table(f.Tbl_chk, QStringLiteral("bak_selfcd_danga"), true);
    }

    // Each step guarded: a missing order table leaves the views uncreated and nothing deleted.
    auto step = [&f](const QStringList& lines) { return form::guarded(f.qry_Field, lines.join('\n')); };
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
    // Without the view the deletes below do nothing, so there is nothing to keep.
    if ((keptSelfcd || keptDanga) && step({"SELECT COUNT(*) FROM selfcode_use_view2"})) {
        if (keptSelfcd)
            addToBackup(f.qry_Field, QStringLiteral("selfcd"), QStringLiteral("bak_selfcd"),
                        QLatin1String(kDeletedSelfcd));
        if (keptDanga)
            addToBackup(f.qry_Field, QStringLiteral("selfcd_danga"), QStringLiteral("bak_selfcd_danga"),
                        QLatin1String(kDeletedDanga));
    }
    // The price rows first: once the own codes are gone, the view no longer lists them.
    step({"delete selfcd_danga cd", " from selfcode_use_view2 vw", "where bsc_gubun2='1'",
          "  and cd.bcd_code=vw.bsc_code", "  and cd.bcd_edi=vw.bsc_edi"});
    step({"delete selfcd cd", " from selfcode_use_view2 vw", "where cd.bsc_gubun2='1'", "  and cd.bsc_code=vw.bsc_code",
          "  and cd.bsc_edi=vw.bsc_edi"});
    step({"DROP view selfcode_use_view"});
    step({"DROP view selfcode_use_view2"});
}

}  // namespace refcodes
