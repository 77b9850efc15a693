#include "tables/inpatient_order_columns.h"

#include "form/form1.h"

namespace tables {

void Add_CichJiwonField(form::TForm1& f) {
    static const char* const kColumns[][4] = {
        {"ici_jiwon_class", "varchar", "4", ""},   {"ici_jiwon_kind", "varchar", "10", ""},
        {"ici_jiwon_code", "varchar", "10", ""},   {"ici_jiwon_detail", "varchar", "120", ""},
        {"ici_ord_seq", "smallint", "", "0"},      {"ici_via_time", "varchar", "10", ""},
    };
    // The years are fixed: these are the releases whose order lines the ward program reads.
    for (const char* family : {"cich", "bakcich"})
        for (int year = 2011; year >= 2003; --year)
            for (const auto& c : kColumns)
                f.Add_Field3(QString::fromUtf8(family) + QString::number(year), QString::fromUtf8(c[0]),
                             QString::fromUtf8(c[1]), QString::fromUtf8(c[2]), QString::fromUtf8(c[3]));
}

}  // namespace tables
