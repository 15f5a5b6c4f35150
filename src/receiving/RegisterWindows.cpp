/*
 * Ties window names to factories, so that a window can be built later from its name and an owner
 * widget. The main list goes in as a module window, the others as child windows. No window is
 * created here: each lambda runs its constructor when it is called and hands the new object to its
 * caller.
 */
#include "receiving/RegisterWindows.h"

#include "frame/Module.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TF_OrdemCompraDetalheNFP.h"
#include "receiving/TF_RecebimentoConferenciaDocumentacao.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhePesagem.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "receiving/TF_RecebimentoGadoFechamento.h"

namespace receiving {

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_RecebimentoGado"),
                                [](QWidget* owner) { return new TF_RecebimentoGado(owner); });
    registerChildWindow(child::kConferenciaDocumentacao,
                        [](QWidget* owner) { return new TF_RecebimentoConferenciaDocumentacao(owner); });
    registerChildWindow(child::kFechamento,
                        [](QWidget* owner) { return new TF_RecebimentoGadoFechamento(owner); });
    registerChildWindow(child::kPesagem,
                        [](QWidget* owner) { return new TF_RecebimentoGadoDetalhePesagem(owner); });
    registerReceiptEntryWindow();
    // This name is spelled out here while the neighbouring calls take theirs from child::
    // constants, so a new spelling must be carried by hand to code that uses it.
    registerChildWindow(QStringLiteral("TF_RecebimentoGadoDetalheRecebimentoPesagem"), [](QWidget* owner) {
        return new TF_RecebimentoGadoDetalheRecebimentoPesagem(owner);
    });
    registerChildWindow(child::kNotaFiscalProdutor,
                        [](QWidget* owner) { return new TF_OrdemCompraDetalheNFP(owner); });
}

} // namespace receiving
