#include "receiving/RegisterWindows.h"

#include "frame/Module.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoFechamento.h"

namespace receiving {

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_RecebimentoGado"),
                                [](QWidget* owner) { return new TF_RecebimentoGado(owner); });
    registerChildWindow(child::kFechamento,
                        [](QWidget* owner) { return new TF_RecebimentoGadoFechamento(owner); });
}

} // namespace receiving
