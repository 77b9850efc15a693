// A task that writes a column later releases brought (a flag of the drug list, a column of the
// own codes) checks first that the site has it: a site that lacks it is told so, instead of a
// task that ends without a word and a run that is recorded as done.
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

namespace form { class TForm1; }

namespace prices {

// True when every (table, column) is there. Otherwise the first one missing is named in a
// warning box ("<what> 작업에 필요한 <table> 테이블의 <column> 컬럼이 없습니다.\r작업을 하지 않았습니다.") and left
// undone as "<table>.<column>", so that the run that started the task is repeated.
bool HasNeededColumns(form::TForm1& f, const QString& what,
                      std::initializer_list<std::pair<const char*, const char*>> columns);

}  // namespace prices
