// The library's main unit: the four exports and the start-up and release that run when the
// host loads and unloads libvornapec.so.
#include "frame/ModuleExports.h"

#include "frame/Module.h"
#include "frame/WidgetDialogs.h"
#include "framework/RegisterWindows.h"
#include "receiving/RegisterWindows.h"
#include "services/Dialogs.h"
#if VORNA_WITH_SCHEDULE
#include "schedule/RegisterWindows.h"
#endif

#include <QApplication>

namespace {

// The window layers linked into this library, in order: each registers its windows with the
// frame before the start-up creates any. A layer is in the module when it is called here.
void registerWindowLayers() {
    framework::registerWindows();
    receiving::registerWindows();
#if VORNA_WITH_SCHEDULE
    schedule::registerWindows();
#endif
}

void ensureStarted() {
    // Widgets need the host's application object, which every host has by its first call.
    if (!vorna::VornaModule::instance().started() &&
        qobject_cast<QApplication*>(QCoreApplication::instance())) {
        registerWindowLayers();
        vorna::VornaModule::instance().startUp();
    }
}

// The start-up proper waits for the host's first call: this constructor runs among the static
// initialisers of the library's own objects, some of which may not be made yet.
__attribute__((constructor)) void vornapecLoad() {
    vorna::installDialogs(std::make_unique<vorna::WidgetDialogs>());
}

// Runs at dlclose, before the library's statics go; but also when a host exits without
// unloading the library, after the exit has destroyed them: then there is nothing left to free.
__attribute__((destructor)) void vornapecUnload() {
    if (!QCoreApplication::instance()) return;
    if (vorna::VornaModule* module = vorna::VornaModule::existing()) module->unload();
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
