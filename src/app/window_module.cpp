// The window module (libvix_window.so): the program with its window. The program opens it only
// when it shows a window; the start-up and everything below the window are the program's own,
// found in the executable.
#include "app/program_start.h"
#include "gui/consent_window.h"
#include "gui/main_window.h"
#include "gui/qt_ui.h"
#include "platform/exe_name.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace {

int runWindow(gui::QtUi& ui, const QString& exeName, const QStringList& args) {
    int code = 0;
    app::Started s = app::startProgram(ui, gui::showConsentWindow, exeName, args, &code);
    if (!s.form) return code;
    gui::MainWindow w(*s.form, ui);
    ui.windowShown(s.form->caption, s.form->width, s.form->height);
    w.show();
    const int loop = QApplication::exec();
    return loop != 0 ? loop : s.form->ReportExit();
}

QByteArray programName;
QtMessageHandler qtHandler = nullptr;

// Qt ends a program that cannot reach its display (a DISPLAY that answers no more, a missing
// platform plugin) with an abort; this ends it with the documented code and what to set.
void noDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg &&
        (message.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive) ||
         message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive))) {
        // Qt's advice to reinstall does not fit here: the cause is the display, not the program.
        QString cause = message.simplified();
        cause.remove(QRegularExpression(QStringLiteral(" ?Reinstalling the application may fix this problem\\.")));
        std::fprintf(stderr, "%s: %s (%s)\n", programName.constData(), app::kNoDisplayText,
                     cause.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(form::kExitNoDisplay);
    }
    if (qtHandler) qtHandler(type, context, message);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int vixWindowMain(int* argc, char** argv) {
    programName = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit();
    qtHandler = qInstallMessageHandler(noDisplayHandler);
    QApplication app(*argc, argv);
    gui::installKoreanTranslations();
    gui::QtUi ui;
    const QString exeName = platform::exeNameFromArgv0(QString::fromLocal8Bit(argv[0]));
    try {
        return runWindow(ui, exeName, app.arguments().mid(1));
    } catch (const form::HaltError& h) {
        return h.exitCode();
    }
}
static_assert(std::is_same_v<decltype(&vixWindowMain), app::WindowEntry>);
