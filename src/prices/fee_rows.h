// Whole fee rows that the tariff tasks put into the fee lists: rows given in full in code, and
// rows whose names, points and prices come with the release in a checked data file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace form { class TForm1; }

namespace prices {

// A fee row as the tariff tasks write it: the fourteen values of the fee lists in table order,
// the last three (bys_bo100, bys_adrggu, bys_state) empty.
struct FeeRow {
    const char* code;
    const char* date;
    const char* hang;
    const char* mok;
    const char* gubun1;
    const char* gubun2;
    const char* name;
    const char* price;
    const char* points;
    const char* susul;
    const char* useend;
    QStringList values() const;
};

// A fee row with a clinic price for ysuga and a hospital price for ysuga2.
struct TwoPriceRow {
    QString code, date, hang, mok, gubun1, gubun2, name, clinicPrice, hospitalPrice, points, susul, useend;
    QStringList clinic() const;
    QStringList hospital() const;
};

// What the program knows of a fee row of a release file: everything but its name, points and
// prices.
struct FeeRowShape {
    const char* code;
    const char* hang;
    const char* susul;
};

// A row the release notice quotes; a null name is not quoted.
struct FeeTelling {
    const char* code;
    const char* points;
    const char* clinicPrice;
    const char* hospitalPrice;
    const char* name;
};

// A release file of fee rows: one row a line, "code,points,clinic price,hospital price,name"
// (the name, last, may hold commas). The file must hold exactly the codes of `shapes`, each
// once, with the values the release notice quotes (`telling`). A missing or refused file shows
// its warning and gives no rows. The rows come back in the order of `shapes`, with the date,
// sub-item (01), flags (2, 1) and end of use (99991231) the tasks give them.
struct FeeRowFile {
    const char* fileName;
    const char* what;
    const char* date;
    QList<FeeRowShape> shapes;
    QList<FeeTelling> telling;
};
QList<TwoPriceRow> ReadFeeRowFile(form::TForm1& f, const FeeRowFile& file);

// The 31 fee rows of 2010-04-01 that replace the nursing-hospital grade-8 fees
// (release file yoyangsuga_20100401.dat).
extern const FeeRowFile kNursingHospitalRows;

}  // namespace prices
