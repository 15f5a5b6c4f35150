#pragma once

#include "integrations/DeDadosParaJSON.h"

namespace integrations {

// The mapping tables of the EcoTrace operations: which column of the caller's data set
// fills which key of the service's JSON, in the order the keys are sent. Built once, on
// first use; entries with the column " " always send their key with its default.
const MapeamentoDados& MapeamentoEscalaAbate();
const MapeamentoDados& MapeamentoNotasFiscaisProdutor();
const MapeamentoDados& MapeamentoClassificacaoAbate();
const MapeamentoDados& MapeamentoPesoResgate();
const MapeamentoDados& MapeamentoAtualizaPeso();
const MapeamentoDados& MapeamentoCancelaPeso();
const MapeamentoDados& MapeamentoCorrelacionamentoAbate();
const MapeamentoDados& MapeamentoCodigoBarras();

} // namespace integrations
