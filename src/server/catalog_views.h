// The catalogue views the tool reads (systable, syscolumn, syscolumns, systabcol,
// sysindexes, sysforeignkeys), made as TEMP views on each handle so that they never show as tables.
#pragma once

struct sqlite3;

namespace server {

void createCatalogViews(sqlite3* db);

}  // namespace server
