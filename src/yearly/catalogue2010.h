// The 2010 field-addition catalogue.
#pragma once

#include "yearly/catalogue_frame.h"

#include <span>

namespace form { class TForm1; }

namespace yearly {
void SpFieldAdd2010Click(form::TForm1& f);

// The catalogue's 268 steps, and the whole catalogue as the frame runs it.
std::span<const CatalogueStep> Catalogue2010Steps();
const Catalogue& Catalogue2010();
}  // namespace yearly
