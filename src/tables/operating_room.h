// The operating-room module's tables: its work list and nine code tables, two of them with
// fixed rows.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// (Re)creates each of the ten tables that is missing or empty. The anaesthesia kinds come with
// their table (and kind "12" is restored later); the positions are offered on every run.
void Add_OpTable(form::TForm1& f);

}  // namespace tables
