// Database maintenance before an upgrade run: connections, space, backup.
#pragma once

namespace shell {
class TForm1;
void Drop_Connection(TForm1& f);
void Add_DbSpace(TForm1& f);
void Make_DbBackup(TForm1& f);
}  // namespace shell
