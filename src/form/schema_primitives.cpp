// The questions every task asks of the database and the column changes it makes. A refusal
// stops no run: schema statements ignore it, and a test the database refuses gives its fixed
// answer. A failure of the server (db/error_class.h) ends the run.
#include "form/form1.h"
#include "db/error_class.h"
#include "form/task_frame.h"

namespace form {

using form::guarded;
using form::Statement;

namespace {

// Opens Tbl_chk on a table and answers its column names; a table that does not open has none.
QStringList columnsOf(db::Table& t, const QString& table) {
    t.close();
    t.tableName = table;
    try {
        t.open();
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return {};
    }
    return t.fieldNames();
}

bool isNull(const QString& deflt) { return deflt.toUpper() == QLatin1String("NULL"); }

}  // namespace

void TForm1::FillTableList() { TableList = Db2002.tableNames(); }

void TForm1::Chk_Table(const QString& name) {
    TableFound = "N";
    const QString qualified = QStringLiteral("DBA.") + name;
    for (const QString& entry : TableList)
        if (entry == qualified || entry == name) TableFound = "Y";
}

bool TForm1::Chk_TableEmpty(const QString& name) {
    try {
        // One row answers it: a table of millions is never read whole.
        Statement s(qry_Field, QStringLiteral("SELECT TOP 1 * FROM ") + name);
        return s.open().eof();
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return true;   // missing or unreadable: the table tasks then recreate it
    }
}

QStringList TForm1::TableColumns(const QString& table) {
    const QStringList columns = columnsOf(Tbl_chk, table);
    Tbl_chk.close();
    return columns;
}

bool TForm1::Chk_Field(const QString& table, const QString& column) {
    const bool has = columnsOf(Tbl_chk, table).contains(column, Qt::CaseSensitive);
    Tbl_chk.close();
    return has;
}

void TForm1::Add_Field3(const QString& table, const QString& field, const QString& fieldType,
                        const QString& size, const QString& deflt) {
    Tbl_chk.close();
    Tbl_chk.tableName = table;
    try {
        Tbl_chk.open();
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return;
    }

    const QString head = table + "   " + field + "   ";
    QString text, toolText;
    if (fieldType == "char" || fieldType == "varchar") {
        text = head + fieldType + "(" + size + ")";
        toolText = text;
    } else if (fieldType == "long varchar") {
        text = head + "long varchar";
        toolText = head + "long varchar(" + size + ")";
    } else if (fieldType == "integer" || fieldType == "tinyint" || fieldType == "smallint" ||
               fieldType == "time" || fieldType == "datetime") {
        text = head + fieldType;
        toolText = text;
    }
    if (!text.isEmpty()) {
        lbl_info.caption = text;
        lblOneJackup.caption = toolText;
        lblToolJackup.caption = toolText;
    }
    ProcessMessages();

    const bool exists = Tbl_chk.fieldNames().contains(field, Qt::CaseSensitive);
    Tbl_chk.close();
    if (exists) return;

    const QString type = fieldType.toLower();
    const QString alter = "alter table " + table + " add " + field;
    QString sql;
    if (type == "char" || type == "varchar") {
        sql = isNull(deflt) ? alter + " " + type + "(" + size + ") Null"
                            : alter + " " + type + "(" + size + ") default '" + deflt + "'";
    } else if (type == "long varchar") {
        sql = isNull(deflt) ? alter + " long varchar Null" : alter + " long varchar default '" + deflt + "'";
    } else if (type == "integer" || type == "smallint" || type == "tinyint") {
        sql = alter + " " + type + " default '" + deflt + "'";
    } else if (type == "time") {
        sql = alter + " time default " + deflt;   // the caller quotes a literal default itself
    } else if (type == "datetime") {
        sql = alter + " datetime ";
    }
    if (!sql.isEmpty()) guarded(qry_Field, sql);
}

void TForm1::Modify3(const QString& table, const QString& field, const QString& fieldType,
                     const QString& size, const QString& deflt) {
    const QStringList columns = columnsOf(Tbl_chk, table);

    const QString head = table + "   " + field + "   ";
    QString text;
    if (fieldType == "char" || fieldType == "varchar")
        text = head + fieldType + "(" + size + ") 로 수정중";
    else if (fieldType == "long varchar")
        text = head + "long varchar 로 수정중";
    if (!text.isEmpty()) {
        lbl_info.caption = text;
        lblOneJackup.caption = text;
        lblToolJackup.caption = text;
    }
    ProcessMessages();

    char state = 'N';
    if (columns.contains(field, Qt::CaseSensitive)) {
        try {
            const bool v12 = DbVer == "1";
            Statement s(qry_Field, v12 ? std::initializer_list<QString>{
                                             "select * from systabcol a, systable b",
                                             " where a.table_id=b.table_id ",
                                             " and b.table_name = :tname and a.column_name = :cname"}
                                       : std::initializer_list<QString>{
                                             "select * from syscolumns ",
                                             " where tname = :tname and cname = :cname"});
            s.bind(":tname", table).bind(":cname", field);
            db::Query& q = s.open();
            QString type, width, def;
            if (!q.eof()) {
                type = q.str(v12 ? "base_type_str" : "coltype");
                width = q.str(v12 ? "width" : "length");
                def = q.str(v12 ? "default" : "default_value");
            }
            // The catalogue shows a text default as the statement below writes it, quotes
            // included, and the version 12 catalogue's type with its width: a column that has
            // them already is equal, and no statement is sent that would change nothing.
            const bool sameType =
                type == fieldType || (v12 && type == fieldType + QLatin1Char('(') + size + QLatin1Char(')'));
            const bool sameDefault =
                def == deflt || (!isNull(deflt) && def == QLatin1Char('\'') + deflt + QLatin1Char('\''));
            state = (!sameType || width != size || !sameDefault) ? 'Y' : 'O';
        } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
            state = 'Y';
        }
    }
    Tbl_chk.close();
    if (state != 'Y') return;

    const QString alter = "alter table " + table + " modify " + field;
    QString sql;
    if (fieldType == "char" || fieldType == "varchar")
        sql = isNull(deflt) ? alter + " " + fieldType + "(" + size + ") Null"
                            : alter + " " + fieldType + "(" + size + ") default '" + deflt + "'";
    else if (fieldType == "long varchar")
        sql = isNull(deflt) ? alter + " long varchar Null" : alter + " long varchar default '" + deflt + "'";
    if (!sql.isEmpty()) guarded(qry_Field, sql);
}

void TForm1::Rename_Field(const QString& table, const QString& oldName, const QString& newName) {
    const QStringList columns = columnsOf(Tbl_chk, table);
    ProcessMessages();
    Tbl_chk.close();
    if (columns.contains(newName, Qt::CaseSensitive)) return;
    guarded(qry_Field, "alter table " + table + " rename " + oldName + " to " + newName);
}

bool TForm1::Chk_PrimaryKey(const QString& table, const QString& column) {
    try {
        QString tableId;
        {
            Statement s(qry_Field, "select table_id from systable where table_name = :tname");
            s.bind(":tname", table);
            db::Query& q = s.open();
            if (!q.eof()) tableId = q.str("table_id");
        }
        Statement s(qry_Field,
                    "select pkey from syscolumn where table_id = :tid and column_name = :cname");
        s.bind(":tid", tableId).bind(":cname", column);
        db::Query& q = s.open();
        if (q.eof()) return false;
        return q.str("pkey") != "N";
    } catch (const std::exception& e) {
        if (!db::isRefusal(e)) throw;
        return false;
    }
}

void TForm1::Add_Index(const QString& table, const QString& index, const QString& columns,
                       const QString& action) {
    Chk_Table(table);
    if (TableFound == "Y") {
        Tbl_chk.close();
        Tbl_chk.tableName = table;
        Tbl_chk.open();   // a table listed but not openable is the one failure that reaches the caller
        const QStringList indexes = Tbl_chk.indexNames();

        const QString what = index + "(" + columns + ") ";
        QString text;
        if (action == "Add") text = what + "를 추가중...";
        else if (action == "Modify") text = what + "로 수정중...";
        else if (action == "Drop") text = what + "를 삭제중...";
        if (!text.isEmpty()) {
            lbl_info.caption = text;
            lblToolJackup.caption = text;
        }
        ProcessMessages();

        const bool exists = indexes.contains(index, Qt::CaseSensitive);
        Tbl_chk.close();
        const QString create =
            "create index " + index + " on \"dba\".\"" + table + "\"(" + columns + ")";
        if (action == "Add") {
            if (!exists) guarded(qry_Field, create);
        } else if (action == "Modify") {
            if (!exists || guarded(qry_Field, "drop index " + index)) guarded(qry_Field, create);
        } else if (action == "Drop") {
            if (exists) guarded(qry_Field, "drop index " + index);
        }
    }
    gg.addProgress(1);
    ProcessMessages();
}

}  // namespace form
