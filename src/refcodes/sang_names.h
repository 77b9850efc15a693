// The revised names of 39 disease codes of the M chapter after the 2011 release.
#pragma once

#include <QList>
#include <QString>

namespace form {
class TForm1;
}

namespace refcodes {

struct SangName {
    const char* code;
    const char* name;    // UTF-8
    const char* ename;
};
// The 41 entries of the revision list in the order the box applies them.
QList<SangName> RevisedSangNames2011();

// Sets the Korean and English name of every ysang row of the code. Errors reach the caller;
// a code without rows changes nothing. Also used by the 2011 material-deletion price task.
void Update_SangName(form::TForm1& f, const QString& code, const QString& name, const QString& ename);

// Box chkSangName2011: the 41 entries of the revision list, in order.
void Update_SangName2011(form::TForm1& f);

}  // namespace refcodes
