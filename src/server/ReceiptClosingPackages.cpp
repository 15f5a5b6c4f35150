#include "server/ReceiptClosingPackages.h"

#include "db/IntegrationLog.h"
#include "server/Server.h"

namespace server {

namespace {

namespace il = db::integration_log;

void descartarIntegracaoDesfeita(db::Connection& conn, db::CallArgs& a) {
    if (a.size() != 3)
        throw db::DatabaseError(QStringLiteral(
            "PLS-00306: número ou tipos de argumentos errados na chamada a DESCARTAR_INTEGRACAO_DESFEITA"));
    if (a.at(0).isNull() || a.at(1).isNull())
        throw db::DatabaseError(QStringLiteral(
            "Ordem de compra e registro do log são obrigatórios para descartar as integrações."));
    const QString operacao = a.at(2).toString().trimmed().toUpper();
    QString nota;
    if (operacao == u"F")
        nota = QStringLiteral(
            "Não será repetida: o fechamento do recebimento da ordem de compra %1 foi desfeito.");
    else if (operacao == u"R")
        nota = QStringLiteral(
            "Não será repetida: a reabertura do recebimento da ordem de compra %1 foi desfeita.");
    else
        throw db::DatabaseError(
            QStringLiteral("Operação de recebimento inválida: \"%1\" (use F ou R).").arg(operacao));
    const QString ordem = QString::number(a.at(0).toInt());
    nota = nota.arg(ordem);
    db::Connection& writer = integrationWriter(conn);
    db::Transaction t(writer);
    writer.execute(
        QStringLiteral(
            "UPDATE vorna_mat.integracao_log\n"
            "   SET resolve_integracao = :fechada,\n"
            "       mensagem_retorno = CASE WHEN mensagem_retorno IS NULL THEN :nota\n"
            "                               ELSE mensagem_retorno || CHR(10) || :nota END\n"
            " WHERE id_integracao_log > :desde\n"
            "   AND resolve_integracao = :pendente\n"
            "   AND NVL(chave_caracter, chave) = :chave\n"
            "   AND id_integracao_recurso IN (\n"
            "       SELECT r.id_integracao_recurso\n"
            "         FROM vorna_mat.integracao_recurso r\n"
            "         JOIN vorna_mat.integracao_api i ON i.id_integracao_api = r.id_integracao_api\n"
            "        WHERE (UPPER(i.nome) = 'QUORVANEAPI' AND r.nome_recurso = 'Recebimento')\n"
            "           OR (UPPER(i.nome) LIKE '%QUORVANEWEBHOOKS%'\n"
            "               AND UPPER(r.nome_recurso) = 'RECEBIMENTOANIMAIS'))"),
        db::Params{{QStringLiteral("fechada"), db::Value(il::kFechada)},
                   {QStringLiteral("pendente"), db::Value(il::kPendente)},
                   {QStringLiteral("nota"), nota},
                   {QStringLiteral("desde"), db::Value(a.at(1).toInt())},
                   {QStringLiteral("chave"), ordem}});
    t.commit();
}

} // namespace

void registerReceiptClosingPackages(db::Connection& conn) {
    conn.registerProcedure(QStringLiteral("vorna_pec.pkg_recebimento_gado.descartar_integracao_desfeita"),
                           descartarIntegracaoDesfeita);
}

} // namespace server
