#pragma once

#include "db/Connection.h"
#include "integrations/DataSetJson.h"
#include "integrations/HttpClient.h"

#include <QString>
#include <memory>
#include <optional>

namespace integrations {

// The webhook connection: an HTTP client and a database connection of its own to the same
// plant, on which it reads the integration registry and writes the integration log at once,
// whatever happens to the caller's transaction.
//
// The second connection is the log's own session (db::integration_log): in the embedded
// plant a connection on the integration file, so its writes never wait for the module's open
// transaction and never join it.
class TConexao {
public:
    // DataModuleCreate: opens the second connection from the main connection's parameters.
    explicit TConexao(db::Connection& mainDatabase);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    static QString RetornaOperacao(const QString& AOperacao);
    // Sends AJson with the verb of AOperacao (I POST, U PUT, G GET, D DELETE, other PATCH) to
    // the API's URL + "/" + AServico, logs the outcome under the log operation AMetodoLog and
    // the key Aid_integracao, and returns "OK", the service's answer or an error JSON.
    // Raises the service's "message" when it refused the message (status not "OK").
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const QString& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    // Logs a message that was not sent because the sending stopped before it (the service
    // down, or an earlier message refused): pending under AStatusCode's outcome, with an
    // error JSON carrying AMotivo, so that it can be sent again.
    void RegistraNaoEnviada(const QString& ANomeApi, const QString& AServico, const QString& Aid_integracao,
                            const QString& AJson, int AStatusCode, const QString& AMetodoLog,
                            const QString& AMotivo);

    db::Connection& Conexao() { return *m_conexao; }

    // Texts of the log (public for the tools that list it).
    static QString situacaoPorCodigo(int statusCode);
    static QString RetornaIndiceOperacao(const QString& AOperacao);
    // The invoice a message is about (its "id_integracao"); empty when it names none. Rows
    // of one order supersede each other per invoice.
    static QString idIntegracaoDaMensagem(const QString& json);

private:
    void ConexaoAfterConnect();
    void GravaLogIntegracao(int statusCode, const QString& metodoLog, const QString& nomeApi,
                            const QString& servico, const QString& chave, const QString& jsonEnvio,
                            const QString& resposta, const QString& erro = QString());
    static QString RetornaJsonErro(const QString& mensagem);
    QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);
    int64_t RetornaProximoValorSequencia(const QString& sequencia);

    db::Connection& m_main;
    std::unique_ptr<db::Connection> m_conexao;
};

} // namespace integrations
