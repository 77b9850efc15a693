// Disease codes deleted by the 2011 releases: replacement codes and added national codes of
// the 2011 deletion (under its own run-log row), the closing of the M083 codes on 2011-10-07,
// and the April 2011 correction.
#pragma once

#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

// Inserts one national code row (the row number from the autoincrement default); a refusal
// is ignored.
void Add_Ysang(form::TForm1& f, const QString& code, const QString& kwa, const QString& lkind,
               const QString& mkind, const QString& name, const QString& ename, const QString& vcode,
               const QString& sex, const QString& perfect, const QString& perdate1, const QString& perdate2,
               const QString& deldate);
// Records the replacement code of a deleted code in ysang and in the own codes linked to it.
void Update_Daecode(form::TForm1& f, const QString& oldCode, const QString& newCode);

void Del_Sang2011(form::TForm1& f);         // box chkDelDaecode; run-log row (20110210, "90")
// Box chkDelsang20111007, and the first step of every unit-price conversion: the 2011 flags
// of the M codes, the M083 codes closed on 2011-10-07, the 2011 V-codes. Errors reach the caller.
void Del_Sang20111007(form::TForm1& f);
void Update_Sang20110420(form::TForm1& f);  // box chkSang20110420

}  // namespace refcodes
