#include "form/dm_mst.h"

#include "platform/ini_file.h"
#include "form/form1.h"

namespace form {

TDMmst::TDMmst(TForm1& form) : form_(form) {
    for (db::Query* q : queries()) q->setDatabase(&form.bdeCon);
}

std::vector<db::Query*> TDMmst::queries() {
    return {&adoQry_cal, &adoSubQry_cal, &adoTmp_cal, &adoQry,     &adoTmp,    &adoQry_vou,
            &adoSujin,   &adoSongsin,    &adoSongTmp, &adoFam1,    &adoFam2,   &adoFam3,
            &adoFam4,    &adoFam5,       &adoFam6,    &adoSongMed, &Query1,    &adoSongMyu,
            &adoSongSang, &adoSongCh,    &adoSongChdt, &adoSong2w, &adoQry2};
}

void TDMmst::DataModuleCreate() {
    const QString dur = platform::IniFile(QStringLiteral("Vorim2006.ini"))
                            .readString(QStringLiteral("Config"), QStringLiteral("DUR"), QString());
    if (dur == "2") DurClient = std::make_unique<DurClientHolder>();
}

}  // namespace form
