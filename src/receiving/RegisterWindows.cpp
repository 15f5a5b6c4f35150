#include "receiving/RegisterWindows.h"

#include "frame/Module.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"

namespace receiving {

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_RecebimentoGado"),
                                [](QWidget* owner) { return new TF_RecebimentoGado(owner); });
    registerReceiptEntryWindow();
}

} // namespace receiving
