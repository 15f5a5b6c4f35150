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
// In the embedded plant the registry and the log live in a file of their own; the second
// connection opens that file (with the plant attached read-only), so its writes never wait
// for the module's open transaction and never join it.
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

    db::Connection& Conexao() { return *m_conexao; }

    // Texts of the log (public for the tools that list it).
    static QString situacaoPorCodigo(int statusCode);
    static QString RetornaIndiceOperacao(const QString& AOperacao);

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
