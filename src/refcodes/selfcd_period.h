// A new validity period of the own fee codes billed under one claim code. Also called by the
// tariff tasks of the price side.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// Every own fee code (bsc_gubun2 "1") billed under ediCode whose open row (bsc_tdate
// "99991231") began on or before fromDate, unless it already has a row beginning on fromDate:
// a copy of the open row begins on fromDate, open, with the five coverage flags "1" (not
// covered), and the old row then ends on the day before, both in one transaction. Nothing is
// guarded; an invalid fromDate is a conversion error.
void Add_SelfcdFdate(form::TForm1& f, const QString& ediCode, const QString& fromDate);

}  // namespace refcodes
