#pragma once

#include "db/Connection.h"
#include "integrations/HttpClient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace integrations {

class TDMQuorvaneAPI;
struct TResultado;

enum class tMetodo { POST, GET, PUT };

struct TAutenticacao {
    QString status;
    QString smessage;
    QString token;
    QString jsonEnviado; // the password masked
    QString jsonRetorno;
};

struct TPecuarista {
    QString idPecuarista;
    QString status;
};

struct TPropriedade {
    QString idPropriedade;
    TPecuarista pecuarista;
    QString idVinculo;
    QString status;
    QString jsonEnvio;
    QString jsonRetorno;
};

// The state of a monitoring request and, once answered, the monitoring verdict. Dates the
// service sent unreadable stay invalid.
struct TMonitoramento {
    QString idSolicitacao;
    QDateTime data_solicitacao;
    QString observacoes;
    QString parecer;
    QString status_solicitacao;
    QString status_solicitacao_descricao;
    QDateTime data_conclusao;
    QString status_compra;
    QString status_servico;
    QString status_monitoramento;
    QString status_monitoramento_descricao;
    QString smessage;
    QString monitoramento;
    QString bioma;
    QString latitude;
    QString longitude;
    QString coordenadas_alteradas;
    QString tipo_monitoramento;
    QDateTime data_monitoramento;
    QString analista;
    QString anotacoes;
    QString status;
    QString latitudeDecimal;
    QString longitudeDecimal;
    QString id_smba;
    QString nao_teve_comercializacao;
    QDateTime data_cadastro_partida;
    QString user_alteracao_partida;
    QString blockChainHash;
    QString analise_cartografica_complemento;
    QString analise_cartografica_parecer;
    QString pdf;
};

// The client of the NicePlanet socio-environmental monitoring service (system "SMGEO" of
// the integration registry): files a monitoring request for the rural property of a purchase
// order, and reads the state of a request and its verdict. One client per action of the
// schedule window; the token is fetched anew for every request.
class tNicePlanetAPI {
public:
    explicit tNicePlanetAPI(db::Connection& dataBase);
    ~tNicePlanetAPI();
    tNicePlanetAPI(const tNicePlanetAPI&) = delete;
    tNicePlanetAPI& operator=(const tNicePlanetAPI&) = delete;

    // Without `idSolicitacao` files a new request; with it reads that request's state and
    // monitoring. Never raises: failures end in the result (smessage, status_servico) and in
    // the integration log.
    TMonitoramento obterMonitoramento(const QString& car, const QString& unidade_origem,
                                      const QString& id_ordem_compra_gado, const QString& idSolicitacao,
                                      bool exibirMensagem, const QString& prioridade,
                                      const QString& observacao, const QString& id_propriedade_rural);

    // Raises "Autenticação SMGEO - <motivo>" when the answer cannot be read.
    TAutenticacao autenticacao(const QString& chave, const QString& prefixo);
    TPropriedade listarPropriedadeOffline(const QString& id_ordem_compra_gado,
                                          const QString& id_propriedade_rural);
    TPecuarista listarPecuaristaOffline(const QString& id_ordem_compra_gado,
                                        const QString& id_propriedade_rural);

    // "2026-12-14 08:30:15" -> "14/12/2026 08:30:15"; blank stays empty.
    static QString formatarData(const QString& texto);

    const QString& host() const { return FHost; }
    const QString& porta() const { return FPorta; }
    const QString& servicoHost() const { return FServicoHost; }
    int64_t servicoIdRecurso() const { return FServicoIdRecurso; }

private:
    void carregarConfiguracao(int64_t id);
    bool buscarRecurso(const QString& nome);
    QString executarRequisicao(const QString& url, const QString& body, tMetodo method, const QString& token);
    void gravarLog(const QString& chave, const QString& identificador, const TResultado& resultado,
                   int64_t idRecurso);

    db::Connection& FDataBase;
    QString FHost;
    QString FPorta;
    QString FUsuario;
    QString FSenha;
    QString FDominio;
    QString FServico;
    QString FServicoHost;
    int64_t FServicoIdRecurso = 0;
    QStringList SQLBuscaRecurso;
    int FResolve = 0;
    std::unique_ptr<TDMQuorvaneAPI> FDataModule;
    HttpClient FHttp;
    HttpCookieJar FCookies;
};

} // namespace integrations
