// TFHtml: the e-prescription consent window, shown before the main window for one program
// name. It has its own connection and lists the site's institutions.
#pragma once

#include "db/database.h"
#include "platform/ui.h"
#include "form/form1.h"

#include <QStringList>
#include <vector>

namespace shell {

class TFHtml {
public:
    TFHtml(platform::Ui& ui, form::StartupHooks hooks = form::defaultStartupHooks());

    platform::Ui& ui;
    form::StartupHooks hooks;

    const QString caption = QStringLiteral("전자처방전 서비스 동의");
    const int width = 669, height = 375;

    db::Database DbHtml{"AAA"};
    db::Query adoQry{&DbHtml};

    // One item per institution: code, name, telephone, business number, representative
    // doctor, the doctor's registration number, the doctor's e-mail.
    std::vector<QStringList> ccbHosInfo;
    int itemIndex = -1;              // no item selected at first
    bool chkDongei = false;          // terms accepted; nothing reads it
    bool Representative = false;     // set before the question, cleared by its "No"
    bool Declined = false;           // "No" pressed: the program ends here
    bool Closed = false;

    // Password and connection; a failure has shown its box and throws HaltError.
    void FormCreate();
    // Asks the representative-doctor question when more than one room is in use, then lists
    // the institutions in use. A missing table raises.
    void FormShow();
    void Button1Click() {}           // "Yes" has no effect
    void Button2Click() { Declined = true; Closed = true; }
    void CloseBox() { Closed = true; }
};

// The program names that show the consent window first.
bool needsConsent(const QString& exeName);

}  // namespace shell
