// The price rows of the January 2010 release that a site's lists lacked: drug rows, new fee
// rows of both fee tables with the fee conversion over them, and treatment-material rows.
// Their values come with the release in three checked data files.
#pragma once

namespace form { class TForm1; }

namespace prices {

// Box chkTool20104 (the tool run 201001_04 ticks it and runs the runner). Nothing is guarded:
// a failing put ends the run, the rows put before it stay. A missing or refused file shows its
// warning and its rows are not put; the rest goes on.
void Run_Tool20104(form::TForm1& f);

}  // namespace prices
