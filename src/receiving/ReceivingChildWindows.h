#pragma once

#include "db/DataSet.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The windows the receiving detail opens for one action each (documentation check, receipt
// entry, truck weighing, producer invoice) and the closing of an order's receipts. Each is
// made through a factory registered under its class name, so that a window's own file
// registers it and the detail never names its class. Until a window is written, a stand-in
// registered under the same name takes its place; a real registration always wins over it,
// whichever comes first. See docs/receiving.md, "Child windows".
namespace receiving {

class TF_RecebimentoGadoDetalhe;

namespace child {
inline const QString kConferenciaDocumentacao = QStringLiteral("TF_RecebimentoConferenciaDocumentacao");
inline const QString kRecebimento = QStringLiteral("TF_RecebimentoGadoDetalheRecebimento");
inline const QString kPesagem = QStringLiteral("TF_RecebimentoGadoDetalhePesagem");
inline const QString kNotaFiscalProdutor = QStringLiteral("TF_OrdemCompraDetalheNFP");
inline const QString kFechamento = QStringLiteral("TF_RecebimentoGadoFechamento");
} // namespace child

// The documentation check before a new receipt. The detail calls ConferirAssinatura with the
// order and then reads inserir_recebimento.
class IConferenciaDocumentacao {
public:
    virtual ~IConferenciaDocumentacao() = default;
    virtual void ConferirAssinatura(double id_ordem_compra) = 0;

    bool conferencia_exigida = false;
    bool documentacao_aceita = false;
    bool conferencia_cancelada = false;
    db::Value id_recebimento_gado_assinatura;
    bool inserir_recebimento = false;
};

// The receipt entry window, a framework::TF_DetailGrid5 whose MainTable is the detail's
// Q_Recebimento. The receipt checks of the detail judge some fields by the window's editors
// and put the focus on them when they refuse.
class IRecebimentoEntrada {
public:
    enum class Editor {
        Pecuarista,       // "Código Pecuarista"
        PropriedadeRural, // "Código Propriedade Rural"
        DataEmissao,      // "Data Emissão"
        DataEmbarque,     // "Data Embarque"
        Chegada,          // "Chegada"
        Tempo,            // TEMPO (shown when the trucks are weighed apart)
        TempoViagem,      // TEMPO_VIAGEM
    };
    virtual ~IRecebimentoEntrada() = default;
    // The editor, or null when the window has none for it.
    virtual QWidget* editor(Editor which) const = 0;
};

// The producer invoice window, a framework::TF_DetailGrid5 on its own Q_NotaFiscal (one
// invoice by the parameter ID_NOTA_FISCAL_PRODUTOR). The detail gives it the order's data
// through the setters, then runs the base's insert, change or delete call on Q_NotaFiscal.
class INotaFiscalProdutor {
public:
    virtual ~INotaFiscalProdutor() = default;
    virtual void SetId_Nota_Fiscal_Produtor(double value) = 0;
    virtual void SetCodigo_Empresa(double value) = 0;
    virtual void SetId_Ordem_Compra_Gado(double value) = 0;
    virtual void SetCodigo_Pecuarista(double value) = 0;
    virtual void SetId_Propriedade_Rural(double value) = 0;
    virtual void SetData_Emissao(const db::Value& value) = 0;
    virtual void SetUf_Propriedade(const QString& value) = 0;
    virtual void SetId_Recebimento_Gado(double value) = 0;

    // The window's own invoice query; the window creates it.
    db::DataSet* Q_NotaFiscal = nullptr;
};

// Closing and reopening the order's receipts ("&Fechar" / "&Reabrir" of the detail): the
// whole action, run on the detail (its state, its receipts, the outside parties).
class IFechamentoRecebimento {
public:
    virtual ~IFechamentoRecebimento() = default;
    virtual void B_FecharRecebimentoClick(TF_RecebimentoGadoDetalhe& detalhe) = 0;
};

// Makes one child for one action; the detail owns and releases it. `owner` is the detail.
using ChildWindowFactory = std::function<QObject*(QWidget* owner)>;

// The real window's registration: replaces the stand-in of the same name.
void registerChildWindow(const QString& className, ChildWindowFactory factory);
// A stand-in's registration: ignored once a real window is registered under the name.
void registerStandInChildWindow(const QString& className, ChildWindowFactory factory);
bool isStandInChildWindow(const QString& className);
// A new child; raises db::Error when nothing is registered under the name.
std::unique_ptr<QObject> createChildWindow(const QString& className, QWidget* owner);

// Registers the stand-ins of the windows not written yet (done on the first creation).
void registerStandInChildWindows();

// The order's newest documentation check (greatest data_conferencia), or Null.
db::Value UltimaConferenciaAssinatura(double id_ordem_compra_gado);

} // namespace receiving
