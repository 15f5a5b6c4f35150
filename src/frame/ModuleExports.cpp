// The library's main unit: the four exports and the start-up and release that run when the
// host loads and unloads libvornapec.so.
#include "frame/ModuleExports.h"

#include "frame/Module.h"
#include "frame/WidgetDialogs.h"
#include "services/Dialogs.h"

#include <QApplication>

namespace {

void ensureStarted() {
    // Widgets need the host's application object, which every host has by its first call.
    if (!vorna::VornaModule::instance().started() &&
        qobject_cast<QApplication*>(QCoreApplication::instance()))
        vorna::VornaModule::instance().startUp();
}

// The start-up proper waits for the host's first call: this constructor runs before the
// static initialisers of the window layers linked into the library (its object comes first),
// so the windows those layers register would not exist yet.
__attribute__((constructor)) void vornapecLoad() {
    vorna::installDialogs(std::make_unique<vorna::WidgetDialogs>());
}

__attribute__((destructor)) void vornapecUnload() {
    if (QCoreApplication::instance()) vorna::VornaModule::instance().unload();
}

} // namespace

extern "C" {

void DBSync(void* /*application*/, sqlite3* handle) {
    ensureStarted();
    vorna::VornaModule::instance().DBSync(handle);
}

void Ex_F_RecebimentoGado(void* /*application*/, bool modal) {
    ensureStarted();
    vorna::VornaModule::instance().Ex_F_RecebimentoGado(modal);
}

void Ex_F_AlteraEscalaAbate(void* /*application*/, bool modal) {
    ensureStarted();
    vorna::VornaModule::instance().Ex_F_AlteraEscalaAbate(modal);
}

void LibExit() {
    vorna::VornaModule::instance().LibExit();
}

} // extern "C"
