#pragma once

// A plant file in a temporary folder with the server installed, a little cattle data, and
// the integration registry pointing at a loopback service.

#include "db/Connection.h"
#include "server/Server.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class IntegrationPlant : public ::testing::Test {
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

    bool translatorReady();

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
    const QDate m_dataAbate{2026, 12, 15};
};

#define REQUIRE_TRANSLATOR()                                                                                 \
    do {                                                                                                     \
        if (!translatorReady()) GTEST_SKIP() << "the Oracle dialect translator is not there yet";            \
    } while (0)
