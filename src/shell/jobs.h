// The jobs that activation and the window's buttons start, in one table. A job whose work
// has not landed ends with an error box that names it.
#pragma once

#include "form/form1.h"

#include <QString>

namespace shell {

void btnBaroClick(form::TForm1& f);     // direct run and DUR-list build
void btn_ToolClick(form::TForm1& f);    // tool dispatcher
void btnDanchgClick(form::TForm1& f);   // unit-price conversion
void btnViewChgClick(form::TForm1& f);  // its preview with the review grids

using JobFn = void (*)(form::TForm1&);

// The operation bound to a button of the main window, by the button's name; nullptr when the
// button has none.
JobFn buttonJob(const QString& buttonName);

// Binds every button of the main window to its operation.
void WireButtons(form::TForm1& f);

// The main window's model with its buttons bound to their jobs: what the program shows.
class AppForm : public form::TForm1 {
public:
    explicit AppForm(platform::Ui& ui) : form::TForm1(ui) { WireButtons(*this); }
};

}  // namespace shell

namespace yearly {
void SpFieldAdd2010Click(form::TForm1& f);
void SpFieldAdd2008Click(form::TForm1& f);
}  // namespace yearly
