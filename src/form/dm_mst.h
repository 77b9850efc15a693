// TDMmst: the data module. Its queries run on the connection "bdeCon"; the DUR client of the
// review agency is created when "Vorim2006.ini" asks for it and then only held.
#pragma once

#include "db/database.h"
#include "platform/ui.h"

#include <memory>

namespace form {

class TForm1;

// Stand-in for the agency's DUR client: created and held, never called.
struct DurClientHolder {};

class TDMmst {
public:
    // The queries use the main window's connection "bdeCon".
    explicit TDMmst(TForm1& form);

    // Reads [Config] DUR of "Vorim2006.ini"; exactly "2" creates the DUR client.
    void DataModuleCreate();

    db::Query adoQry_cal, adoSubQry_cal, adoTmp_cal, adoQry, adoTmp, adoQry_vou, adoSujin,
        adoSongsin, adoSongTmp, adoFam1, adoFam2, adoFam3, adoFam4, adoFam5, adoFam6, adoSongMed,
        Query1, adoSongMyu, adoSongSang, adoSongCh, adoSongChdt, adoSong2w, adoQry2;

    std::unique_ptr<DurClientHolder> DurClient;

    // Every query component, for tests that walk them.
    std::vector<db::Query*> queries();

private:
    TForm1& form_;
};

}  // namespace form
