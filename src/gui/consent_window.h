// The consent window drawn from TFHtml, shown modally before the main window.
#pragma once

#include "shell/consent.h"

#include <QDialog>

namespace gui {

class ConsentWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConsentWindow(shell::TFHtml& model, QWidget* parent = nullptr);

private:
    shell::TFHtml& model_;
};

// Shows the window modally until it is closed; the model tells whether "No" was pressed.
void showConsentWindow(shell::TFHtml& model);

}  // namespace gui
