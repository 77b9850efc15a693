// The rename block of the 2011 order tables on its own: the 2011 catalogue's steps 154 to 173,
// with the catalogue's head but without its gauge maximum, run log or end box.
#include "yearly/catalogue2011.h"

#include "form/form1.h"

#include <algorithm>

namespace yearly {

namespace {
constexpr int kFirst = 154;
constexpr int kLast = 173;
}  // namespace

void Restore_FieldName2011(form::TForm1& f) {
    DeleteResultFile();
    const auto all = Catalogue2011Steps();
    const auto begin = std::find_if(all.begin(), all.end(),
                                    [](const CatalogueStep& s) { return s.number == kFirst; });
    const auto end = std::find_if(all.begin(), all.end(),
                                  [](const CatalogueStep& s) { return s.number > kLast; });
    RunSteps(f, std::span<const CatalogueStep>(begin, end), {});
}

}  // namespace yearly
