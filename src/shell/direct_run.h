// The direct run (a fixed list of 2009-11 corrections, run at once) and the DUR-list build,
// the two roles that start this one operation at activation.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace form {
class TForm1;
}

namespace shell {


// The work the two roles reach in other parts of the program. An empty entry is work not
// built yet: the operation ends with an error naming it before it changes anything. The
// runner's tasks default to their boxes' tasks.
struct DirectRunServices {
    std::function<void(form::TForm1&)> Update_SugaName, Update_Bohun60, Update_SelfBidanga,
        Add_YearVouTable, Load_Dur, Update_SelfcdDur;
};
DirectRunServices& directRunServices();   // the services in use; tests replace entries

// The institution codes for which the direct run recomputes the veterans' reduction: the
// setting TAVIX_BOHUN60_HOSNUM, codes separated by commas.
QStringList Bohun60Sites();

}  // namespace shell
