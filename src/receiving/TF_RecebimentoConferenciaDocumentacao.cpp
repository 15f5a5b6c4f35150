/*
 * Decides whether an order may get a receipt, by checking the producer's papers when the order's
 * destination demands it. ConferirAssinatura reads the destination, the producer and his card,
 * appends a prefilled record and shows the window modally. Confirming validates the record, asks
 * for a login and stores the check; cancelling throws the record away. The outcome travels in the
 * public fields, which are reset at the start of each call and read by the caller after it
 * returns.
 */
#include "receiving/TF_RecebimentoConferenciaDocumentacao.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "frame/TCheckCPF.h"
#include "frame/Text.h"
#include "framework/FormSupport.h"
#include "framework/SqlClauses.h"
#include "receiving/TF_LoginOrdemCompra.h"
#include "services/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace receiving {

namespace {

bool editing(const db::DataSet& q) {
    return q.state() == db::DataSet::State::Edit || q.state() == db::DataSet::State::Insert;
}

// Closing first makes the query run afresh, so rows read for an earlier order do not linger in a
// data set that lives as long as the window.
void reopen(db::DataSet& q, std::initializer_list<std::pair<QString, db::Value>> params = {}) {
    q.close();
    db::useConnection(q);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.open();
}

[[noreturn]] void refuse(QWidget* focus) {
    if (focus) focus->setFocus();
    throw db::Abort();
}

} // namespace

TF_RecebimentoConferenciaDocumentacao::TF_RecebimentoConferenciaDocumentacao(QWidget* parent)
    : TCF_RecebimentoConferenciaDocumentacao(parent) {
    connect(SpeedButton1, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton3Click(); }));
    connect(DBCheckBox_Recusar, &QCheckBox::clicked, this,
            vorna::guarded(this, [this] { DBCheckBox_RecusarClick(); }));
}

void TF_RecebimentoConferenciaDocumentacao::ConferirAssinatura(double id_ordem_compra) {
    // Reset before the first query: the object may serve one order after another, and a query that
    // throws must not leave the previous order's outcome in the public fields.
    id_recebimento_gado_assinatura = db::Value();
    documentacao_aceita = conferencia_cancelada = conferencia_exigida = inserir_recebimento = false;
    m_idOrdemCompra = id_ordem_compra;
    m_idPecuarista = db::Value();

    reopen(*Q_Procedencia, {{QStringLiteral("ID_ORDEM_COMPRA"), id_ordem_compra}});
    reopen(*Q_MotivoRecusa);
    // An order without a destination row is treated as one that asks for no check: no downgrade,
    // priority 0, and the receipt allowed just below.
    const bool destino = !Q_Procedencia->isEmpty();
    m_rebaixaProcedencia =
        destino && Q_Procedencia->value(QStringLiteral("REBAIXA_PROCEDENCIA_LOTE_AUT")).toInt() == 1;
    m_prioridade = destino ? Q_Procedencia->value(QStringLiteral("PRIORIDADE")).toDouble() : 0;

    conferencia_exigida =
        destino && Q_Procedencia->value(QStringLiteral("EXIGE_CONFERENCIA_ASSINATURA")).toInt() == 1;
    // documentacao_aceita stays false on this path, since nothing was checked; inserir_recebimento
    // is the field that lets the receipt through.
    if (!conferencia_exigida) {
        inserir_recebimento = true;
        return;
    }

    reopen(*Q_Pecuarista, {{QStringLiteral("ID_ORDEM_COMPRA"), id_ordem_compra}});
    QString fornecedor;
    if (!Q_Pecuarista->isEmpty()) {
        fornecedor = Q_Pecuarista->value(QStringLiteral("CODIGO_FORNECEDOR")).toString() +
                     QStringLiteral("-") + Q_Pecuarista->value(QStringLiteral("NOME_FORNECEDOR")).toString();
        m_idPecuarista = Q_Pecuarista->value(QStringLiteral("ID_PECUARISTA"));
    }
    reopen(*Q_CartaoAssinatura, {{QStringLiteral("ID_PECUARISTA"), m_idPecuarista}});
    // Without a card there is nothing to compare with, so the window is not shown. The call ends
    // with conferencia_exigida true and inserir_recebimento false, which holds the receipt back.
    if (Q_CartaoAssinatura->isEmpty()) {
        vorna::dialogs().warning(
            QStringLiteral("O fornecedor ") + fornecedor +
            QStringLiteral(" não possui Cartão de Assinatura Vigente! Verifique o Cadastro "
                           "de Entidades - Pecuarista!"));
        return;
    }

    db::DataSet& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    reopen(q, {{QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA"), db::Value()}});
    q.fieldByName(QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF"))
        .setEditMask(QStringLiteral("999.999.999-99;1;_"));
    // The record begins as accepted and without its key, which SpeedButton1Click draws from the
    // sequence only after the login, so a cancelled check uses up no number. The user set here is
    // also provisional and is written again at that point.
    q.append();
    auto set = [&q](const char16_t* field, const db::Value& v) {
        q.fieldByName(QString::fromUtf16(field)).setValue(v);
    };
    set(u"ID_PECUARISTA_ASSINATURA", Q_CartaoAssinatura->value(QStringLiteral("ID_PECUARISTA_ASSINATURA")));
    set(u"ID Ordem Compra", id_ordem_compra);
    set(u"DATA_CONFERENCIA", db::Value::dateTime(vorna::GetServerDateTime()));
    set(u"USUARIO_CONFERENCIA", vorna::GetDatabaseUser());
    set(u"DOCUMENTACAO_ACEITA", 1);
    set(u"PECUARISTA", fornecedor);
    set(u"CARTAO_ASSINATURA_NOME", Q_CartaoAssinatura->value(QStringLiteral("CARTAO_ASSINATURA_NOME")));

    framework::showModalWindow(this);
    atualizaInserirRecebimento();
}

void TF_RecebimentoConferenciaDocumentacao::atualizaInserirRecebimento() {
    // A check that was required opens the way only through documentacao_aceita: a refusal, a
    // cancel or a window closed without confirming gives false.
    inserir_recebimento = !conferencia_exigida || documentacao_aceita;
}

void TF_RecebimentoConferenciaDocumentacao::showEvent(QShowEvent* event) {
    TCF_RecebimentoConferenciaDocumentacao::showEvent(event);
    // Qt does not support exceptions leaving an event handler, hence the guard. The checkbox
    // handler is called by hand so that the reason panel matches the record from the start.
    vorna::runGuarded(this, [this] {
        DBCheckBox_RecusarClick();
        DBEdit_Nome->setFocus();
    });
}

void TF_RecebimentoConferenciaDocumentacao::closeEvent(QCloseEvent* event) {
    atualizaInserirRecebimento();
    TCF_RecebimentoConferenciaDocumentacao::closeEvent(event);
}

void TF_RecebimentoConferenciaDocumentacao::DBCheckBox_RecusarClick() {
    // Unchecking locks the panel but leaves a chosen reason in the record; SpeedButton1Click
    // clears it on confirming.
    vorna::SetControlsEditable(Panel_Motivo, DBCheckBox_Recusar->isChecked());
}

void TF_RecebimentoConferenciaDocumentacao::ValidaCPF() {
    // Expects a CPF with digits in it: the caller deals with the empty one first, with a message
    // of its own. A failed check leaves through refuse, so returning means the number passed.
    CheckCPF1->setCPF(
        Q_RECEBIMENTO_GADO_ASSINATURA->value(QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF")).toString());
    if (!CheckCPF1->Valid()) {
        vorna::dialogs().error(QStringLiteral("CPF inválido !"));
        refuse(DBEdit_CPF);
    }
}

void TF_RecebimentoConferenciaDocumentacao::SpeedButton1Click() {
    const auto login = std::make_unique<TF_LoginOrdemCompra>(this);
    db::DataSet& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    if (!q.active() || q.isEmpty()) return;
    // A failed try may have left the record posted, so it is put back in edit if needed. Focus is
    // removed before the tests so that text still in an editor reaches the record they read.
    if (!editing(q)) q.edit();
    framework::removeFocus(this);

    if (vorna::TrimSpaces(q.value(QStringLiteral("RESPONSAVEL_PROPRIEDADE_NOME")).toString()).isEmpty()) {
        vorna::dialogs().warning(QStringLiteral("Informe o Nome do Responsável Legal!"));
        refuse(DBEdit_Nome);
    }
    // The mask keeps its dots and dash in an emptied editor: without a digit there is no CPF.
    if (vorna::DigitsOnly(q.value(QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF")).toString()).isEmpty()) {
        vorna::dialogs().warning(QStringLiteral("Informe o CPF do Responsável Legal!"));
        refuse(DBEdit_CPF);
    }
    ValidaCPF();
    const bool recusada = q.value(QStringLiteral("DOCUMENTACAO_ACEITA")).toInt() == 0;
    if (recusada && q.value(QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO")).isNull()) {
        vorna::dialogs().warning(QStringLiteral("Informe o motivo da recusa!"));
        refuse(DBLookupComboBox_Motivo);
    }
    // A reason chosen and then the refusal undone: an accepted check carries no reason.
    if (!recusada) q.fieldByName(QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO")).clear();

    framework::showModalWindow(login.get());
    // Without a login the window stays open and the record stays in edit, ready to be confirmed
    // again.
    if (!login->conectou) return;

    try {
        q.fieldByName(QStringLiteral("USUARIO_CONFERENCIA")).setValue(vorna::GetDatabaseUser());
        // A sequence does not take a number back, so a failed try leaves a gap and the next one
        // draws a new key.
        id_recebimento_gado_assinatura = db::Value(
            int64_t(vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_recebimento_gado_assinatura"))));
        q.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA"))
            .setValue(id_recebimento_gado_assinatura);
        documentacao_aceita = q.value(QStringLiteral("DOCUMENTACAO_ACEITA")).toInt() == 1;

        // Here the public field and the record part ways. With DOCUMENTACAO_ACEITA 0, the
        // downgrade allowed and a destination found, the lots move and documentacao_aceita becomes
        // true, so the receipt may go on, yet the stored record still says 0. With no destination
        // found it stays false and only the refusal is stored. A later try searches again from the
        // m_prioridade read at the start.
        if (!documentacao_aceita && m_rebaixaProcedencia) {
            reopen(*Q_ProximaProcedencia, {{QStringLiteral("PRIORIDADE"), m_prioridade}});
            if (!Q_ProximaProcedencia->isEmpty()) {
                // At once, outside the storing below: the lots stay moved whatever happens to it.
                db::connection().execute(
                    rebaixaProcedenciaSql().join(u'\n'),
                    db::Params{{QStringLiteral("ID_DESTINO_ABATE"),
                                Q_ProximaProcedencia->value(QStringLiteral("ID_DESTINO_ABATE"))},
                               {QStringLiteral("ID_ORDEM_COMPRA_GADO"), m_idOrdemCompra}});
                documentacao_aceita = true;
            }
        }
        gravaConferencia();
    } catch (...) {
        // Nothing was stored: the public fields say so, and the check stays in edit for another try.
        id_recebimento_gado_assinatura = db::Value();
        documentacao_aceita = false;
        if (q.active() && !q.isEmpty() && !editing(q)) {
            // An error in going back to edit is swallowed so that the one rethrown below is the
            // error that stopped the storing.
            try {
                q.edit();
            } catch (...) {
            }
        }
        throw;
    }
    // Reached only once gravaConferencia has returned, so an Ok result stands for a stored check.
    framework::endModal(this, vorna::Dialogs::ModalResult::Ok);
    close();
}

void TF_RecebimentoConferenciaDocumentacao::gravaConferencia() {
    db::DataSet& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    db::Connection& conn = db::connection();
    db::Transaction tx(conn);
    conn.execute(excluiConferenciasAnterioresSql().join(u'\n'),
                 db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), m_idOrdemCompra}});
    if (editing(q)) q.post();
    q.applyUpdates();
    tx.commit();
    // The cached change is marked as done only after the database has committed; were it done
    // earlier, a failing commit would leave nothing pending to send again.
    q.commitUpdates();
}

void TF_RecebimentoConferenciaDocumentacao::SpeedButton2Click() {
    id_recebimento_gado_assinatura = db::Value();
    conferencia_cancelada = true;
    db::DataSet& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    if (q.active()) {
        // Two states to undo: cancel drops a record still being edited, cancelUpdates one that an
        // earlier try had posted to the cache without storing it.
        if (editing(q)) q.cancel();
        if (q.updatesPending()) q.cancelUpdates();
    }
    framework::endModal(this, vorna::Dialogs::ModalResult::Cancel);
    close();
}

void TF_RecebimentoConferenciaDocumentacao::SpeedButton3Click() {
    ExibeCartaoAssinatura();
}

QString TF_RecebimentoConferenciaDocumentacao::pastaCartaoAssinatura() {
    // The module's work folder: "QUORVANE" in the user's temporary folder.
    return vorna::GetWorkFolder();
}

// For example "C:\docs\a:b?.pdf" becomes "C:/docs/a:b?.pdf", then "a:b?.pdf", then "a_b_.pdf". A
// name ending in a separator, or made of dots alone, comes out empty and takes the fixed name.
QString TF_RecebimentoConferenciaDocumentacao::nomeArquivoSeguro(const QString& nome) {
    // The last component of the name, whichever separator the office's system used.
    QString n = nome;
    n.replace(u'\\', u'/');
    n = n.section(u'/', -1).trimmed();
    QString seguro;
    for (const QChar c : n) {
        const bool reservado = c.unicode() < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' ||
                               c == u'|' || c == u'?' || c == u'*' || c.unicode() == 0x7F;
        seguro.append(reservado ? QChar(u'_') : c);
    }
    // Names the system gives a meaning of its own.
    while (seguro.startsWith(u'.'))
        seguro.remove(0, 1);
    if (seguro.isEmpty()) seguro = QStringLiteral("cartao-assinatura");
    return seguro.left(200);
}

void TF_RecebimentoConferenciaDocumentacao::ExibeCartaoAssinatura() {
    const db::QueryResult r =
        db::connection().query(cartaoAssinaturaArquivoSql().join(u'\n'),
                               db::Params{{QStringLiteral("ID_PECUARISTA"), m_idPecuarista}});
    const QString nome =
        r.empty() ? QString() : r.value(0, QStringLiteral("CARTAO_ASSINATURA_NOME")).toString();
    if (vorna::TrimSpaces(nome).isEmpty()) {
        vorna::dialogs().information(QStringLiteral("Cartão de Assinatura não anexado! Verifique."));
        return;
    }
    const QByteArray bytes = r.value(0, QStringLiteral("CARTAO_ASSINATURA_ARQUIVO")).toBlob();
    const QString pasta = pastaCartaoAssinatura();
    // No separator is put in between, so the folder must come with its trailing one.
    const QString caminho = pasta + nomeArquivoSeguro(nome);
    // Written under a temporary name and renamed over the old file: an older card of the same
    // name is replaced, and a link left in its place is replaced rather than followed.
    QSaveFile arquivo(caminho);
    // The chain stops at the first failure, so commit runs only after all the bytes were written;
    // without it QSaveFile leaves an existing card untouched.
    const bool gravado = QDir().mkpath(pasta) && arquivo.open(QIODevice::WriteOnly) &&
                         arquivo.write(bytes) == bytes.size() && arquivo.commit();
    if (!gravado) throw db::Error(QStringLiteral("Erro ao Abrir o Cartão de Assinatura!"));
    // A desktop without a program for the file says nothing, as the shell does.
    vorna::dialogs().openWithDefaultProgram(caminho);
}

} // namespace receiving
