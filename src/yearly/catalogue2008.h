// The 2008 field-addition catalogue.
#pragma once

#include "yearly/catalogue_frame.h"

#include <span>

namespace form { class TForm1; }

namespace yearly {
void SpFieldAdd2008Click(form::TForm1& f);

// The catalogue's 503 steps, and the whole catalogue as the frame runs it.
std::span<const CatalogueStep> Catalogue2008Steps();
const Catalogue& Catalogue2008();
}  // namespace yearly
