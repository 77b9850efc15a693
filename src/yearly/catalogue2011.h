// The 2011 field-addition catalogue.
#pragma once

#include "yearly/catalogue_frame.h"

#include <span>

namespace form { class TForm1; }

namespace yearly {
void SpFieldAdd2011Click(form::TForm1& f);
void Restore_FieldName2011(form::TForm1& f);

// The catalogue's 266 steps, and the whole catalogue as the frame runs it.
std::span<const CatalogueStep> Catalogue2011Steps();
const Catalogue& Catalogue2011();
}  // namespace yearly
