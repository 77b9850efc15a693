// The clinical-support keys for the ward program: ward numbers and time columns on the work
// lists and order lines, primary keys widened by order date, department, room and time, and
// the order lines' foreign keys rebuilt on the wider keys.
#pragma once

namespace form {
class TForm1;
}

namespace tables {

// Fifteen steps over tables that other tasks create; every table keeps its rows. A failed key
// shows its box and the task goes on; a failed fill ends the run with the server's error.
void Update_JiwonKey(form::TForm1& f);

}  // namespace tables
