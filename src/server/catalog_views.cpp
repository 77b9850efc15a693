#include "server/catalog_views.h"

#include "server/engine.h"

#include <sqlite3.h>

namespace server {

namespace {

// "a IS x,b IS y" from the child's and the parent's comma-separated column lists, as the
// server's sysforeignkeys shows a key's columns.
void fkColumns(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto text = [](sqlite3_value* v) {
        const unsigned char* t = sqlite3_value_text(v);
        return QString::fromUtf8(t ? reinterpret_cast<const char*>(t) : "");
    };
    const QStringList child = text(argv[0]).split(',');
    const QStringList parent = text(argv[1]).split(',');
    QStringList pairs;
    for (int i = 0; i < child.size(); ++i) pairs << child[i] + QStringLiteral(" IS ") + parent.value(i);
    const QByteArray out = pairs.join(',').toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

void createCatalogViews(sqlite3* db) {
    sqlite3_create_function_v2(db, "__vix_fk_columns", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fkColumns,
                               nullptr, nullptr, nullptr);
    // creator 1 is the user DBA, as in the server's own catalogue.
    execSql(db, QStringLiteral(
        "CREATE TEMP VIEW IF NOT EXISTS systable AS SELECT t.table_id AS table_id, 0 AS file_id,"
        " 0 AS count, 0 AS first_page, 0 AS last_page, 0 AS primary_root, 1 AS creator,"
        " t.table_name AS table_name, t.table_type AS table_type,"
        " CASE WHEN t.table_type = 'VIEW' THEN (SELECT m.value FROM main.__vix_meta m"
        " WHERE m.key = 'view_def:' || t.table_id) END AS view_def, NULL AS remarks,"
        " 'N' AS replicate, NULL AS existing_obj, NULL AS remote_location, NULL AS remote_objtype,"
        " NULL AS srvid FROM main.__vix_table t"
        // dbo.RowGenerator, which every database has (served by the query translator): a base
        // table of the user dbo (3), numbered below the database's own tables.
        " UNION ALL SELECT 0, 0, 255, 0, 0, 0, 3, 'RowGenerator', 'BASE', NULL, NULL, 'N', NULL, NULL, NULL, NULL;"

        "CREATE TEMP VIEW IF NOT EXISTS syscolumn AS SELECT c.table_id AS table_id,"
        " c.column_id AS column_id, c.pkey AS pkey, c.domain_id AS domain_id, c.nulls AS nulls,"
        " c.width AS width, c.scale AS scale, 0 AS estimate, NULL AS max_identity,"
        " c.column_name AS column_name, NULL AS remarks, c.default_text AS \"default\","
        " NULL AS \"check\", NULL AS user_type, NULL AS format_str, 'R' AS column_type,"
        " NULL AS remote_name, NULL AS remote_type FROM main.__vix_column c;"

        "CREATE TEMP VIEW IF NOT EXISTS systabcol AS SELECT c.table_id AS table_id,"
        " c.column_id AS column_id, c.domain_id AS domain_id, c.nulls AS nulls, c.width AS width,"
        " c.scale AS scale, NULL AS object_id, NULL AS max_identity, c.column_name AS column_name,"
        " c.default_text AS \"default\", NULL AS user_type, 'R' AS column_type, 0 AS compressed,"
        " 1 AS collect_stats, NULL AS inline_max, NULL AS inline_long, NULL AS lob_index,"
        " c.base_type_str AS base_type_str FROM main.__vix_column c;"

        "CREATE TEMP VIEW IF NOT EXISTS syscolumns AS SELECT 'DBA' AS creator,"
        " c.column_name AS cname, t.table_name AS tname, c.coltype AS coltype, c.nulls AS nulls,"
        " c.width AS length, c.scale AS syslength, c.pkey AS in_primary_key, c.column_id AS colno,"
        " c.default_text AS default_value, 'R' AS column_kind, NULL AS remarks"
        " FROM main.__vix_column c JOIN main.__vix_table t ON t.table_id = c.table_id;"

        "CREATE TEMP VIEW IF NOT EXISTS sysindexes AS SELECT 'DBA' AS icreator,"
        " i.index_name AS iname, 'system' AS fname, 'DBA' AS creator, t.table_name AS tname,"
        " CASE i.kind WHEN 'U' THEN 'Unique' ELSE 'Non-unique' END AS indextype,"
        " i.colnames AS colnames, 0 AS interval, 0 AS level_num"
        " FROM main.__vix_index i JOIN main.__vix_table t ON t.table_id = i.table_id"
        " WHERE i.kind IN ('I','U');"

        // The server has one user to log in as, DBA; its password is not shown. dbo (3), the
        // owner of RowGenerator, is a group no one logs in as.
        "CREATE TEMP VIEW IF NOT EXISTS sysuserperm AS SELECT 1 AS user_id, 'DBA' AS user_name,"
        " NULL AS password, 'Y' AS resourceauth, 'Y' AS dbaauth, 'N' AS scheduleauth, 'N' AS publishauth,"
        " 'N' AS remotedbaauth, 'N' AS user_group, NULL AS remarks"
        " UNION ALL SELECT 3, 'dbo', NULL, 'Y', 'Y', 'N', 'N', 'N', 'Y', NULL;"

        "CREATE TEMP VIEW IF NOT EXISTS sysuserperms AS SELECT user_id, user_name, resourceauth, dbaauth,"
        " scheduleauth, user_group, publishauth, remotedbaauth, remarks FROM sysuserperm;"

        "CREATE TEMP VIEW IF NOT EXISTS sysforeignkeys AS SELECT 'DBA' AS foreign_creator,"
        " t.table_name AS foreign_tname, 'DBA' AS primary_creator, f.parent_table AS primary_tname,"
        " f.role AS role, __vix_fk_columns(f.columns, f.parent_columns) AS columns"
        " FROM main.__vix_fkey f JOIN main.__vix_table t ON t.table_id = f.table_id;"

        // The triggers made with CREATE TRIGGER; the definition is the server's own translation,
        // naming the same tables.
        "CREATE TEMP VIEW IF NOT EXISTS systrigger AS SELECT t.table_id AS table_id,"
        " s.name AS trigger_name, s.sql AS trigger_defn, NULL AS remarks"
        " FROM main.sqlite_schema s JOIN main.__vix_table t ON t.table_name = s.tbl_name COLLATE NOCASE"
        " WHERE s.type = 'trigger' AND s.name NOT LIKE '\\_\\_vix\\_%' ESCAPE '\\'"));
}

}  // namespace server
