#include "framework/RegisterWindows.h"

#include "frame/Module.h"
#include "framework/TF_PesquisaGlobal5.h"

namespace framework {

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_PesquisaGlobal"),
                                [](QWidget* owner) { return new TF_PesquisaGlobal(owner); });
    vorna::registerModuleWindow(QStringLiteral("TF_PesquisaGlobal2"),
                                [](QWidget* owner) { return new TF_PesquisaGlobal2(owner); });
    vorna::registerModuleWindow(QStringLiteral("TF_PesquisaGlobal5"),
                                [](QWidget* owner) { return new TF_PesquisaGlobal5(owner); });
    vorna::registerModuleWindow(QStringLiteral("TF_PesquisaGlobal5Report"),
                                [](QWidget* owner) { return new TF_PesquisaGlobal5Report(owner); });
}

} // namespace framework
