#include "receiving/RegisterWindows.h"

#include "frame/Module.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TF_OrdemCompraDetalheNFP.h"
#include "receiving/TF_RecebimentoGado.h"

namespace receiving {

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_RecebimentoGado"),
                                [](QWidget* owner) { return new TF_RecebimentoGado(owner); });
    registerChildWindow(child::kNotaFiscalProdutor,
                        [](QWidget* owner) { return new TF_OrdemCompraDetalheNFP(owner); });
}

} // namespace receiving
