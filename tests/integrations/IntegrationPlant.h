#pragma once

// The integration clients' plant: the temporary plant with a little cattle data, and what
// the tests read back of the integration log.

#include "support/TempPlant.h"

#include <QDate>

class IntegrationPlant : public vorna::test::TempPlant {
protected:
    void SetUp() override;

    // Native statements on the plant file and on the integration file.
    void plant(const QString& sql) { m_conn->executeNative(sql); }
    void registry(const QString& sql) { server::integrationWriter(*m_conn).executeNative(sql); }

    // Every log row, oldest first: id, resource, identificador, key, situacao, json_envio,
    // json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao,
    // id_quorvaneapi_contingencia.
    struct LogRow {
        int64_t id = 0;
        int64_t recurso = 0;
        QString identificador;
        QString chave;
        QString situacao;
        QString jsonEnvio;
        QString jsonRetorno;
        QString mensagemRetorno;
        int resolve = 0;
        int64_t idResolve = 0;
        int64_t contingencia = 0;
    };
    std::vector<LogRow> logRows();

    const QDate m_dataAbate{2026, 12, 15};
};
