#pragma once

#include "db/Value.h"

#include <QString>

// The rule that ties the slaughter destination ("procedência") of an order's lots to the
// documentation check of its receipts: a destination that requires the producer's signature
// card to be checked may not be given while the order has receipts and none of them carries
// an accepted check. The receiving windows store the checks; the schedule applies the rule
// when a lot takes a destination. See docs/receiving.md, "Documentation check".
namespace vorna {

// True when the destination (VORNA_PEC.DESTINO_ABATE) requires the documentation check.
// A null or unknown destination requires nothing.
bool ProcedenciaExigeConferenciaAssinatura(const db::Value& idDestinoAbate);

// True when the order has receipts and none of them refers to a check that accepted the
// documentation. An order without receipts has nothing to refuse.
bool RecebimentoSemConferenciaAceita(const db::Value& idOrdemCompraGado);

// Empty when a lot of the order may take the destination; otherwise the warning to show
// ("Atenção! Não é permitido informar a Procedência ..."). `sigla` is the destination's code
// as the user sees it.
QString ValidaProcedenciaAssinatura(const db::Value& idDestinoAbate, const QString& sigla,
                                    const db::Value& idOrdemCompraGado);

} // namespace vorna
