#include "receiving/RegisterWindows.h"

#include "frame/Module.h"
#include "receiving/TF_RecebimentoGado.h"

namespace receiving {

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_RecebimentoGado"),
                                [](QWidget* owner) { return new TF_RecebimentoGado(owner); });
}

} // namespace receiving
