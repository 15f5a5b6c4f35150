#pragma once

#include "db/Connection.h"
#include "integrations/DMQuorvaneAPI.h"
#include "integrations/DataSetJson.h"
#include "integrations/HttpClient.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace integrations {

enum tOperacao { tInsere, tDelete };
enum tModoOperacao { tonline, toffline };

// The result of one call to the maker's integration service.
struct TResultado {
    bool result = false;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    QString situacaoIntegracao;
};

// Reads an answer of the maker's service: accepted when it is a JSON object whose "result"
// is 1; the message is its "status" text, or the whole answer when it has no "result" or
// cannot be read. Never raises, whatever the bytes.
struct RespostaQuorvane {
    bool result = false;
    QString mensagem;
};
RespostaQuorvane lerRespostaQuorvane(const QString& retorno);

// The client of the maker's integration service: sends a purchase order's receipt, a
// date's slaughter schedule and a lot's carcass weighings, or withdraws them, and logs every
// call. A window creates one with its database and keeps it as long as it lives.
//
// A failed online call raises db::Error with the service's message after logging it, so the
// caller can roll back what it did.
class tQuorvaneApi {
public:
    explicit tQuorvaneApi(db::Connection& dataBase);
    ~tQuorvaneApi();
    tQuorvaneApi(const tQuorvaneApi&) = delete;
    tQuorvaneApi& operator=(const tQuorvaneApi&) = delete;

    TResultado integrarRecebimentoGado(int64_t id_ordem_compra_gado, tOperacao operacao);
    TResultado integrarEscalaAbate(const QDate& data_abate, tOperacao operacao);
    TResultado integrarPesagensAbate(int64_t id_lote_abate, const QDate& data_abate, tOperacao operacao);
    // Repeats a logged call online; the new row says "Resolvido" when the service took it.
    TResultado resolverIntegracao(int64_t id_log);

    // Whether a logged call (by its identifier) is one resolverIntegracao repeats, and the
    // identifier of the call that undoes it ("enviarRecebimento ..." and "excluirRecebimento
    // ..."); empty for any other identifier.
    static bool podeRepetir(const QString& identificador);
    static QString operacaoOposta(const QString& identificador);

    // The service address as read from the configuration (for the tools and the tests).
    const QString& host() const { return FHost; }
    int porta() const { return FPorta; }

private:
    void lerConfiguracao();
    bool buscarRecurso(const QString& nome);
    void criarClienteHttp();
    void definirModoOperacao(int64_t modo);
    void buscarContingencia(const db::Value& id_linha_producao);
    void enviarRecebimento(int64_t id_ordem_compra_gado, TResultado& resultado);
    void excluirRecebimento(int64_t id_ordem_compra_gado, TResultado& resultado);
    void enviarEscalaAbate(const QDate& data_abate, TResultado& resultado);
    void excluirEscalaAbate(const QDate& data_abate, TResultado& resultado);
    void enviarPesagensAbate(int64_t id_lote_abate, TResultado& resultado);
    void excluirPesagensAbate(int64_t id_lote_abate, TResultado& resultado);
    QString gerarJson(const Json& json) const;
    QString enviarRequisicao(const Json& json);
    void tratarRetorno(const QString& jsonEnvio, const QString& retorno, TResultado& resultado);
    void gravarLog(const QString& identificador, const QString& chave, const TResultado& resultado);
    // Steps 2 to 6 shared by the six sends and withdrawals.
    void executar(const QByteArray& metodo, const Json& corpo, const QString& identificador,
                  const QString& chave, TResultado& resultado);

    tModoOperacao FModoOperacao = tonline;
    std::optional<HttpRequest> FHttpClient;
    db::Connection& FDataBase;
    QString FHost;
    int FPorta = 0;
    QString FUsuario;
    QString FSenha;
    QString FServico;
    QString FServicoHost;
    int64_t FServicoIdRecurso = 0;
    QString SQLBuscaRecurso;
    bool FResolve = false;
    std::unique_ptr<db::DataSet> QBuscaRecurso;
    db::Value FidQuorvaneAPIContingencia;
    std::unique_ptr<TDMQuorvaneAPI> FDataModule;
};

} // namespace integrations
