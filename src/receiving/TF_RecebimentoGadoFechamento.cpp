#include "receiving/TF_RecebimentoGadoFechamento.h"

#include "db/Connection.h"
#include "frame/Routines.h"
#include "integrations/QuorvaneApi.h"
#include "integrations/RecebimentoAnimais.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "services/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>

namespace receiving {

namespace {

Q_LOGGING_CATEGORY(lcFechamento, "vorna.receiving.fechamento")

using vorna::Dialogs;

const QString kFechar = QStringLiteral("&Fechar");

QString textoOrdem(double ordem) {
    return QString::number(qint64(ordem));
}

// The newest row of the integration log before the action: what the services log after it
// belongs to this action.
int64_t ultimoRegistroLog(db::Connection& c) {
    const db::Value v =
        c.scalar(QStringLiteral("SELECT NVL(MAX(ID_INTEGRACAO_LOG), 0) FROM VORNA_MAT.INTEGRACAO_LOG"));
    return v.isNull() ? 0 : v.toInt();
}

// The calls this action logged for the order stay in the log, but no longer wait for a
// repetition: the closing or reopening they announced was taken back. Written by the log's
// own session, whatever happens to the module's transaction; a failure here must not hide the
// error that took the action back, so it is only logged.
void descartarPendencias(db::Connection& c, double ordem, int64_t desde, const QString& operacao) {
    try {
        c.execute(QStringLiteral(
                      "BEGIN\n"
                      "  VORNA_PEC.PKG_RECEBIMENTO_GADO.DESCARTAR_INTEGRACAO_DESFEITA(:ID_ORDEM_COMPRA_GADO, "
                      ":ID_INTEGRACAO_LOG, :OPERACAO);\n"
                      "END;"),
                  db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), db::Value(ordem)},
                             {QStringLiteral("ID_INTEGRACAO_LOG"), db::Value(desde)},
                             {QStringLiteral("OPERACAO"), operacao}});
    } catch (const std::exception& e) {
        qCWarning(lcFechamento).noquote()
            << "As chamadas pendentes da ordem" << textoOrdem(ordem)
            << "não foram liberadas do log de integração:" << QString::fromUtf8(e.what());
    }
}

} // namespace

TF_RecebimentoGadoFechamento::TF_RecebimentoGadoFechamento(QWidget* owner) : QObject(owner) {
    setObjectName(child::kFechamento);
}

void TF_RecebimentoGadoFechamento::B_FecharRecebimentoClick(TF_RecebimentoGadoDetalhe& d) {
    if (!d.B_FecharRecebimento->isEnabled()) return;
    const bool fechando = d.B_FecharRecebimento->text() == kFechar;
    const QString pergunta = fechando ? QStringLiteral("Confirma o Fechamento do Recebimento Gado?")
                                      : QStringLiteral("Confirma a Reabertura do Recebimento Gado?");
    if (vorna::dialogs().message(pergunta, Dialogs::Icon::Confirmation, Dialogs::Yes | Dialogs::No) ==
        Dialogs::Yes) {
        // The services may take their time (the maker's waits up to two minutes for an
        // answer): the cursor says the window is working until the action ends.
        struct BusyCursor {
            BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~BusyCursor() { QApplication::restoreOverrideCursor(); }
        } busy;
        // Touch the connection before the transaction, as every action of the module does.
        d.Q_Transacao->close();
        d.Q_Transacao->open();
        db::Connection* c = d.Q_Transacao->connection();
        if (!c)
            throw db::Error(QStringLiteral("A janela de recebimento não tem conexão com o banco de dados."));
        if (fechando)
            fechar(d, *c);
        else
            reabrir(d, *c);
    }
    // The final state comes from the closing date as stored.
    d.Q_Recebimento->refresh();
}

void TF_RecebimentoGadoFechamento::fechar(TF_RecebimentoGadoDetalhe& d, db::Connection& c) {
    const double ordem = double(d.numeroOrdemCompra());
    const int64_t desde = ultimoRegistroLog(c);
    db::Transaction tx(c);
    try {
        // A refused outside ERP (its notifier has said why) leaves the receipts open, and then
        // nobody else is told of a closing that did not happen.
        bool recusado = false;
        if (vorna::IsProtheusIntegrationActive()) {
            const db::Value principal = d.Q_Recebimento->value(QStringLiteral("ID_RECEBIMENTO_PRINCIPAL"));
            recusado = !vorna::NotifyProtheusIntegration(
                vorna::riRECEBIMENTOANIMAIS,
                principal.isNull() ? QString() : textoOrdem(principal.toDouble()), 0);
        }
        if (!recusado) {
            d.FecharReabrirRecebimento(ordem, QStringLiteral("F"));
            d.quorvaneAPI->integrarRecebimentoGado(d.numeroOrdemCompra(), integrations::tInsere);
            NotificaWebhookRecebimento(c, textoOrdem(ordem), QStringLiteral("I"));
        }
        // A commit that fails takes the closing back like any other failure.
        tx.commit();
    } catch (...) {
        if (tx.owner() && c.inTransaction()) c.rollback();
        d.HabilitaRecebimentoAberto(true);
        descartarPendencias(c, ordem, desde, QStringLiteral("F"));
        throw;
    }
}

void TF_RecebimentoGadoFechamento::reabrir(TF_RecebimentoGadoDetalhe& d, db::Connection& c) {
    const double ordem = double(d.numeroOrdemCompra());
    const int64_t desde = ultimoRegistroLog(c);
    db::Transaction tx(c);
    // Receipts that came from the integration API are never reopened (a message, then a
    // silent abort; nothing has been changed).
    d.ValidaRecebimentoIntegracao(ordem);
    try {
        d.FecharReabrirRecebimento(ordem, QStringLiteral("R"));
    } catch (const db::Abort&) {
        throw;
    } catch (const db::Error& e) {
        // Shown at once; whatever the procedure had done before failing is taken back, and
        // the receipts stay closed: nobody is told of a reopening that did not happen.
        if (tx.owner() && c.inTransaction()) c.rollback();
        vorna::dialogs().message(e.message(), Dialogs::Icon::Error, Dialogs::Ok);
        return;
    }
    try {
        if (vorna::IsProtheusIntegrationActive()) {
            const db::Value principal = d.Q_Recebimento->value(QStringLiteral("ID_RECEBIMENTO_PRINCIPAL"));
            // Its answer changes nothing here: the notifier shows its own failures.
            (void)vorna::NotifyProtheusIntegration(
                vorna::riRECEBIMENTOANIMAIS,
                principal.isNull() ? QString() : textoOrdem(principal.toDouble()), 2);
        }
        d.quorvaneAPI->integrarRecebimentoGado(d.numeroOrdemCompra(), integrations::tDelete);
        NotificaWebhookRecebimento(c, textoOrdem(ordem), QStringLiteral("D"));
        tx.commit();
    } catch (...) {
        if (tx.owner() && c.inTransaction()) c.rollback();
        d.HabilitaRecebimentoAberto(false);
        descartarPendencias(c, ordem, desde, QStringLiteral("R"));
        throw;
    }
}

void TF_RecebimentoGadoFechamento::NotificaWebhookRecebimento(db::Connection& dataBase,
                                                              const QString& idOrdemCompraGado,
                                                              const QString& operacao) {
    const auto falha = [](const QString& causa) {
        return db::Error(QStringLiteral("Erro ao comunicar com o WebHooks ") + u'\r' + causa);
    };
    QString resposta;
    try {
        if (!vorna::IsIntegrationResourceActive(QStringLiteral("QuorvaneWebhooks"),
                                                QStringLiteral("RecebimentoAnimais")))
            return;
        integrations::TRecebimentoAnimais recebimentoAnimais(dataBase);
        resposta =
            recebimentoAnimais.Post_RecebimentoAnimais(idOrdemCompraGado, operacao, QStringLiteral("N"));
    } catch (const db::Error& e) {
        throw falha(e.message());
    } catch (const std::exception& e) {
        throw falha(QString::fromUtf8(e.what()));
    }
    if (resposta != u"OK") throw falha(resposta);
}

} // namespace receiving
