#include "prices/needed_columns.h"

#include "form/form1.h"
#include "platform/ui.h"

namespace prices {

bool HasNeededColumns(form::TForm1& f, const QString& what,
                      std::initializer_list<std::pair<const char*, const char*>> columns) {
    for (const auto& [table, column] : columns) {
        if (f.Chk_Field(QLatin1String(table), QLatin1String(column))) continue;
        f.WarnUndone(QStringLiteral("%1 작업에 필요한 %2 테이블의 %3 컬럼이 없습니다.\r"
                                    "작업을 하지 않았습니다.")
                         .arg(what, QLatin1String(table), QLatin1String(column)),
                     QLatin1String(table) + QLatin1Char('.') + QLatin1String(column));
        return false;
    }
    return true;
}

}  // namespace prices
