#pragma once

#include <QDate>
#include <QStringList>

// The statements of the receipt entry and of its item window, line by line as the windows
// run them. Values a statement needs are bind parameters; the searches (whose dialog binds
// only the typed text) get numbers and dates written by the program, never a user's text.
namespace receiving::sql::entrada {

// ---- receipt entry
QStringList Q_Item();
QStringList Upd_ItemInsert();
QStringList Upd_ItemModify();
QStringList Upd_ItemDelete();
QStringList Q_Funcionario();
QStringList Q_Ticket();
QStringList Q_PesagemCurral();

QStringList PesquisaPecuarista();
QStringList Pecuarista();
QStringList PesquisaPropriedade(double idEntidade);
QStringList PesquisaPesagemGado(double idOrdemCompra);
QStringList PesagemGado();
QStringList PesquisaTransportadora();
QStringList Transportadora();
QStringList PesquisaFrota();
QStringList Frota();
QStringList PesquisaMotorista();
QStringList Motorista();
QStringList TempoViagem();
QStringList Veiculo();
QStringList PesquisaPesagemBalanca(const QDate& dataAbate);
QStringList PesagemBalanca();
QStringList EspeciesPermitidas();
QStringList InserirItensAutomatico();
QStringList QuantidadeItens();
// What the entry reads of its order as it is stored now (another receipt may have fixed its
// received-from pair since the list was read).
QStringList OrdemCompra();

// ---- item window
QStringList Q_Curral();
QStringList Upd_CurralInsert();
QStringList Upd_CurralModify();
QStringList Upd_CurralDelete();
QStringList PesquisaEspecie();
QStringList Especie();
QStringList PesquisaRaca();
QStringList CarcacaPesadaOrdem();
QStringList PrimeiroLoteOrdem();
QStringList AtualizaNumeroLote();
QStringList SituacaoLote();
QStringList RastreadoOrdem();
QStringList CabecasAlocadas();

} // namespace receiving::sql::entrada
