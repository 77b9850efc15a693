// Clean-up of the own fee codes that no order line of 2007 to 2009 uses, after a backup copy of
// both own-code tables.
#pragma once

#include <QString>

namespace db {
class Query;
class Table;
}
namespace form {
class TForm1;
}

namespace refcodes {

// Box chkSelfcdDel. The first run copies both tables whole to bak_selfcd and bak_selfcd_danga
// before anything else (an empty copy counts as none); a later run keeps those copies and adds to them only the rows it is
// about to delete that they lack (by key), with any column they lack. Neither is guarded: a
// failed copy ends the run before anything is deleted. The views and deletes are guarded:
// without one of the five order tables nothing is deleted.
void Del_NotUsedSelfcd(form::TForm1& f);

// Copies the table `table` names (columns, primary key and every row) to newName in the same
// database, filled under the name newName + "_part" and renamed once whole; overwrite replaces
// a table of that name. Restores the component's open state. A failure, or a copy that does
// not hold every row, raises and leaves newName as it was.
// The create text of a table like `source`: its columns in order with their types, nulls and
// defaults as the catalogue holds them, and its primary key. Empty when the catalogue knows no
// such table.
QString CopyCreateText(db::Query& q, const QString& source, const QString& newName);

void Copy_Table(db::Table& table, const QString& newName, bool overwrite);

}  // namespace refcodes
