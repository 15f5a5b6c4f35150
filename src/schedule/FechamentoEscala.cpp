/*
 * Closes a day's slaughter schedule, reopens it, requests monitoring for the farms of its lots and
 * exports it, working on the day, company and line chosen in the window. Closing and reopening
 * follow the same path: confirmation, checks, a statement inside a transaction, a call to the
 * outside service, the window's buttons, then the commit. If something raises between the
 * statement and the commit, the window's state is put back and a Notificacao tells the service the
 * opposite of what it was sent. The data sets, the edit lock and the button's caption belong to
 * the window and are shared by these functions, so the order in which they are changed matters.
 */
#include "schedule/FechamentoEscala.h"

#include "db/ConnectionRegistry.h"
#include "db/IntegrationLog.h"
#include "db/UpdateSql.h"
#include "frame/Routines.h"
#include "integrations/FMXAutenticacao.h"
#include "integrations/FMXEcoTrace.h"
#include "integrations/NicePlanetAPI.h"
#include "integrations/QuorvaneApi.h"
#include "schedule/FechamentoEscalaSql.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "services/Dialogs.h"

#include <QAction>
#include <cmath>

namespace schedule {

namespace {

// Shown as a warning that does not stop the closing, unlike the next two messages, which are
// followed by db::Abort.
const QString kAbatidos = QStringLiteral(
    "ATENÇAO: A Escala será fechada, mas a sequencia de número de lotes não será refeita porque já possui "
    "cabeças abatidas!");
const QString kLotesForaDeSequencia =
    QStringLiteral("ATENÇÃO: É necessário que os lotes de mesmo número fiquem na sequência! ");
const QString kOrigemIntegracao = QStringLiteral(
    "Atenção! Não é possível reabrir a Escala de Abate pois a mesma foi originada da API de Integração.");
// How the maker's service client names the schedule's calls in the log.
const QString kIdEnviarEscala = QStringLiteral("enviarEscalaAbate (Data Abate)");
const QString kIdExcluirEscala = QStringLiteral("excluirEscalaAbate (Data Abate)");
const QString kFalhaEcoTrace = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha "
                                              "na comunicação! Por favor, contacte o Setor "
                                              "de TI!");

db::Connection& conexao() {
    return db::connection();
}

QString dateText(const TF_AlteraEscalaAbate& w) {
    return w.dataAbate().toString(QStringLiteral("dd/MM/yyyy"));
}

// A window without a valid date gives Null, so the statements receive a Null parameter and not an
// invalid date.
db::Value dayValue(const TF_AlteraEscalaAbate& w) {
    const QDate day = w.dataAbate();
    return day.isValid() ? db::Value(day) : db::Value();
}

// The day, company and line of the window, as the closing's statements name them.
db::Params dayParams(const TF_AlteraEscalaAbate& w) {
    return db::Params{{QStringLiteral("DATA_ABATE"), dayValue(w)},
                      {QStringLiteral("CODIGO_EMPRESA"), db::Value(double(w.companyCode()))},
                      {QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(double(w.lineCode()))}};
}

// Parameters are matched by name. A name the statement does not use is passed over, and a
// statement parameter missing from `params` keeps the value it had. The data set is closed first
// so that open() runs the statement again with the new values.
void reopen(db::DataSet& q, const db::Params& params) {
    db::useConnection(q);
    q.close();
    for (db::Param& p : q.params())
        if (const db::Value* v = params.find(p.name())) p.setValue(*v);
    q.open();
}

// The day's weighed carcasses, read again.
int64_t abatidos(TF_AlteraEscalaAbate& w) {
    // The count is not the sole purpose: the closing and the reopening also call this and ignore
    // the result, to leave the window's Q_CarcacaPesagem freshly read.
    reopen(*w.Q_CarcacaPesagem, dayParams(w));
    return w.Q_CarcacaPesagem->isEmpty() ? 0 : w.Q_CarcacaPesagem->value(QStringLiteral("abatidos")).toInt();
}

bool hasRows(const TF_AlteraEscalaAbate& w) {
    // active() is tested first, so isEmpty() is asked of an open list and a list not yet opened
    // counts as having no rows.
    return w.MainTable->active() && !w.MainTable->isEmpty();
}

// A code as a text without decimals ("12", not "12.0"); empty for Null.
QString codeText(const db::Value& v) {
    if (v.isNull()) return QString();
    const double d = v.toDouble();
    // A whole number such as 12.0 takes the integer path and gives "12"; a value with a fraction,
    // such as 12.5, fails the floor test and keeps its own text, trimmed.
    return d == std::floor(d) ? QString::number(int64_t(d)) : v.toString().trimmed();
}

// Step D of the window, back on the lot that was current.
void refresh(TF_AlteraEscalaAbate& w) {
    // The lot's id is kept before the search runs, because the search reloads the list and the
    // current row would be lost. With no rows there is nothing to go back to, and the list stays
    // where the search leaves it.
    const db::Value lot = hasRows(w) ? w.MainTable->value(QStringLiteral("ID_LOTE_ABATE")) : db::Value();
    w.B_LocalizaClick();
    if (!lot.isNull()) w.MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), lot);
}

// Repeated lot numbers must stand next to each other in the day's order.
bool lotesContiguos(TF_AlteraEscalaAbate& w) {
    // Q_Lotes supplies the lot numbers to check, and the sequences come from the list in the
    // window, read by index so that the user's current row does not move.
    reopen(*w.Q_Lotes, dayParams(w));
    db::DataSet& list = *w.MainTable;
    // Without an open list there is nothing to compare, and the check passes.
    if (!list.active()) return true;
    const int numero = list.fieldByName(QStringLiteral("NUMERO_LOTE")).index();
    const int sequencia = list.fieldByName(QStringLiteral("SEQUENCIA")).index();
    for (w.Q_Lotes->first(); !w.Q_Lotes->eof(); w.Q_Lotes->next()) {
        const QString repetido = w.Q_Lotes->value(QStringLiteral("numero_lote")).toString();
        // Starts again at 0 for each number, meaning that no earlier row of that lot has been met,
        // so the first one found is not compared.
        int64_t anterior = 0;
        for (int row = 0; row < list.recordCount(); ++row) {
            const db::Value n = list.valueAt(row, numero);
            if (n.isNull() || n.toString() != repetido) continue;
            const int64_t s = list.valueAt(row, sequencia).toInt();
            // Lot 7 at sequences 3 and 4 passes, since 4 - 3 = 1. At 3 and 5 the difference is 2,
            // so another position lies between them and the closing is refused.
            if (anterior > 0 && s - anterior > 1) return false;
            anterior = s;
        }
    }
    return true;
}

// A call of the maker's integration service made inside a closing or an undo. When the work
// does not finish, the service is told the opposite, so that it does not keep a state the plant
// rolled back; when that call fails too, the client has logged it pending for
// `vorna-db log replay`.
class Notificacao {
public:
    // Must be built before the work starts: it notes the last log id at that moment, and
    // falhaRegistrada() later looks only at entries above it, so failures of earlier attempts on
    // the same day are not mistaken for this one.
    Notificacao(TF_AlteraEscalaAbate& w, integrations::tOperacao operacao)
        : m_w(w), m_operacao(operacao), m_logAntes(ultimoLog()) {}

    void enviar() {
        if (!m_w.quorvaneAPI) return;
        // Set before the call, while m_concluida is set after it. If the call raises, the pair
        // reads true and false, which tells desfazer() to consult the log instead of the result.
        m_tentada = true;
        m_resultado = m_w.quorvaneAPI->integrarEscalaAbate(m_w.dataAbate(), m_operacao);
        m_concluida = true;
    }

    // After the rollback. A call that raised may still have reached the service (its answer
    // taken, the failure came after it): only a call the log records as failed did not.
    void desfazer() {
        if (!m_tentada) return;
        // A call that returned counts as delivered when its result holds the JSON that was sent;
        // an empty one means there is nothing to take back. A call that raised counts as delivered
        // unless the log shows its failure.
        const bool chegou = m_concluida ? !m_resultado.jsonEnvio.isEmpty() : !falhaRegistrada();
        if (!chegou) return;
        try {
            // The opposite operation for the same day: an insert is withdrawn by a delete, and a
            // delete by a new insert. An exception here is swallowed so that the caller can
            // rethrow the error that caused the rollback.
            m_w.quorvaneAPI->integrarEscalaAbate(m_w.dataAbate(), m_operacao == integrations::tInsere
                                                                      ? integrations::tDelete
                                                                      : integrations::tInsere);
        } catch (const std::exception&) {
        }
    }

private:
    static int64_t ultimoLog() {
        // NVL turns an empty log into 0. A Null id would make the later comparison by id match no
        // row, and a logged failure would go unseen.
        const db::Value v = conexao().scalar(
            QStringLiteral("SELECT NVL(MAX(ID_INTEGRACAO_LOG), 0) FROM VORNA_MAT.INTEGRACAO_LOG"));
        return v.isNull() ? 0 : v.toInt();
    }
    // Looks for a failed entry of this operation and day, newer than m_logAntes. The identifier
    // and the dd/MM/yyyy key must be written exactly as the service client logs them, otherwise no
    // failure is found and the call is taken as delivered.
    bool falhaRegistrada() const {
        try {
            return conexao()
                       .scalar(QStringLiteral(
                                   "SELECT COUNT(1) FROM VORNA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > "
                                   ":ID AND IDENTIFICADOR = :IDENTIFICADOR AND CHAVE_CARACTER = :CHAVE "
                                   "AND SITUACAO = :SITUACAO"),
                               db::Params{
                                   {QStringLiteral("ID"), db::Value(m_logAntes)},
                                   {QStringLiteral("IDENTIFICADOR"),
                                    m_operacao == integrations::tInsere ? kIdEnviarEscala : kIdExcluirEscala},
                                   {QStringLiteral("CHAVE"), dateText(m_w)},
                                   {QStringLiteral("SITUACAO"),
                                    db::integration_log::kFalhaNaExecucao.toString()}})
                       .toInt() > 0;
        } catch (const std::exception&) {
            // With the log unreadable the failure counts as not recorded, so desfazer() still
            // sends the opposite call.
            return false;
        }
    }

    TF_AlteraEscalaAbate& m_w;
    integrations::tOperacao m_operacao;
    int64_t m_logAntes;
    bool m_tentada = false;
    bool m_concluida = false;
    integrations::TResultado m_resultado;
};

// With cached updates a post alone stays in memory. This handler writes each posted row at once
// and then clears it from the cache, so that the next post does not apply it again.
void applyAfterPost(db::DataSet& q) {
    q.events().afterPost = [](db::DataSet& ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };
}

// Empty answers are stored as Null. On an edited row this also clears the text left by an earlier
// answer.
db::Value textOrNull(const QString& s) {
    return s.isEmpty() ? db::Value() : db::Value(s);
}

db::Value dateOrNull(const QDateTime& d) {
    return d.isValid() ? db::Value(d) : db::Value();
}

} // namespace

void FechamentoEscalaClick(TF_AlteraEscalaAbate& w) {
    // Tested here as well, because the handler can be called without a click on the button.
    if (!w.SpeedButton4->isEnabled()) return;
    if (w.escalaFechada())
        DesfazFechamentoEscala(w);
    else
        FecharEscala(w);
}

// The steps go from those that change nothing to those hardest to take back: confirmation, checks,
// renumbering, then the closing with its outside calls. Declining just reads the list again; a
// failed contiguity check ends in db::Abort before any statement has changed data.
void FecharEscala(TF_AlteraEscalaAbate& w) {
    vorna::Dialogs& dialogs = vorna::dialogs();
    if (!dialogs.confirm(QStringLiteral("Deseja fechar a escala de abate de ") + dateText(w) +
                         QStringLiteral(" ?"))) {
        refresh(w);
        return;
    }
    db::Connection& conn = conexao();
    // One weighed carcass is enough to leave the lot numbers alone. Both the contiguity check and
    // the renumbering are then skipped, and the closing goes on after the warning.
    if (abatidos(w) > 0) {
        dialogs.message(kAbatidos, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok);
    } else {
        if (!lotesContiguos(w)) {
            dialogs.message(kLotesForaDeSequencia, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok);
            throw db::Abort();
        }
        // The renumbering commits by itself: a closing that fails later keeps it.
        conn.execute(sql::Q_RefazerSequencia().join(u'\n'), dayParams(w));
    }

    reopen(*w.Q_ParametroOrdemCompra,
           {{QStringLiteral("CODIGO_EMPRESA"), db::Value(double(w.companyCode()))}});
    const db::Field* previsao =
        w.Q_ParametroOrdemCompra->isEmpty()
            ? nullptr
            : w.Q_ParametroOrdemCompra->findField(QStringLiteral("UTILIZA_FECHAMENTO_PREVISAO"));
    // No parameter row, no such column or a Null all count as 0, so the closing statement receives
    // a number in each case.
    const int utilizaPrevisao = previsao && !previsao->isNull() ? int(previsao->asInteger()) : 0;

    // Declared outside the try block because the handler below needs it, and ahead of the
    // transaction so that its log mark precedes the work.
    Notificacao notificacao(w, integrations::tInsere);
    try {
        // Lives inside the try block, so that leaving by an exception destroys it, and with it the
        // uncommitted work, before the handler runs.
        db::Transaction tx(conn);
        db::Params p = dayParams(w);
        p.set(QStringLiteral("UTILIZA_FECHAMENTO_PREVISAO"), db::Value(utilizaPrevisao));
        conn.execute(sql::FecharEscala().join(u'\n'), p);
        // Sent after the closing statement has succeeded and before the commit: a statement that
        // fails never reaches the service, and a later failure is answered by desfazer().
        notificacao.enviar();
        w.setEditSetEnabled(false);
        abatidos(w);
        // Opened just when it is not active yet; an open one is used as it stands. Having at least
        // one row is what turns the traceability call on.
        if (!w.Q_TestaMetodo->active()) reopen(*w.Q_TestaMetodo, {});
        if (!w.Q_TestaMetodo->isEmpty()) EnviaEscalaEcoTrace(w);
        w.SpeedButton4->setEnabled(hasRows(w));
        w.SpeedButton4->setText(kCaptionDesfazerFechar);
        // The commit comes last so that a refusal by the traceability service, which arrives as
        // db::Abort, still takes the closing stamp back.
        tx.commit();
    } catch (...) {
        // Rolled back by now: the window shows the schedule open again, and the maker's
        // service hears that the closing it was sent did not happen.
        w.SpeedButton4->setText(kCaptionFechar);
        w.SpeedButton4->setEnabled(hasRows(w));
        w.setEditSetEnabled(true);
        notificacao.desfazer();
        throw;
    }
    // Stands outside the try block: once committed, an error while reading the list must not
    // withdraw the closing from the service.
    refresh(w);
}

void DesfazFechamentoEscala(TF_AlteraEscalaAbate& w) {
    vorna::Dialogs& dialogs = vorna::dialogs();
    if (!dialogs.confirm(QStringLiteral("Deseja desfazer o fechamento da escala de abate de ") + dateText(w) +
                         QStringLiteral(" ?"))) {
        refresh(w);
        return;
    }
    db::Connection& conn = conexao();
    // Any lot of the date will do: a day that came from the integration API came whole.
    const db::QueryResult lotes = conn.query(sql::VerificaReaberturaEscala().join(u'\n'),
                                             db::Params{{QStringLiteral("DATA"), dayValue(w)}});
    // The refusal needs a row whose first column is filled. No row, or a Null there, lets the
    // reopening go on. The check runs before the Notificacao exists, so a refusal sends nothing.
    if (!lotes.empty() && !lotes.rows.front().front().isNull()) {
        dialogs.message(kOrigemIntegracao, vorna::Dialogs::Icon::Error, vorna::Dialogs::Ok);
        throw db::Abort();
    }

    Notificacao notificacao(w, integrations::tDelete);
    try {
        db::Transaction tx(conn);
        conn.execute(sql::DesfazFechamentoEscala().join(u'\n'), dayParams(w));
        // As in the closing, the service is told between the statement and the commit, here with a
        // delete that desfazer() would answer with an insert.
        notificacao.enviar();
        // The caption goes first: the edit set stays locked while the schedule reads closed.
        w.SpeedButton4->setText(kCaptionFechar);
        w.setEditSetEnabled(true);
        abatidos(w);
        w.SpeedButton4->setEnabled(hasRows(w));
        tx.commit();
    } catch (...) {
        // Puts the window back to closed: the caption that offers the undo and a locked edit set,
        // matching the rows as the rollback left them.
        w.SpeedButton4->setText(kCaptionDesfazerFechar);
        w.SpeedButton4->setEnabled(hasRows(w));
        w.setEditSetEnabled(false);
        notificacao.desfazer();
        throw;
    }
    refresh(w);
}

// Runs inside the transaction of FecharEscala, so whatever it raises undoes the closing. It reads
// the lots through the same connection, after the closing statement has run.
void EnviaEscalaEcoTrace(TF_AlteraEscalaAbate& w) {
    const int empresa = int(w.companyCode());
    const integrations::TFMXAutenticacao autenticacao(QStringLiteral("Data_base"), 0,
                                                      QStringLiteral("ECOTRACE"), empresa);
    bool numero = false;
    const int porta = autenticacao.PORTA().trimmed().toInt(&numero);
    // Text such as "abc" or an empty port fails the conversion, while 0 and 70000 convert but fall
    // outside 1 to 65535. Spaces around the number are trimmed first and do no harm.
    if (!numero || porta <= 0 || porta > 65535)
        throw db::ValidationError(
            QStringLiteral(
                "A porta \"%1\" do endereço da API ECOTRACE não é um número: a escala de abate não foi "
                "enviada. Informe o endereço do serviço como protocolo://servidor:porta.")
                .arg(autenticacao.PORTA()));
    integrations::TFMXEcoTrace ecoTrace(autenticacao.HOST(), porta);
    ecoTrace.SetDataBaseNameLog(QStringLiteral("Data_Base"));
    ecoTrace.SetCodigoEmpresaAutenticacao(empresa);

    db::Connection& conn = conexao();
    db::DataSet escala(&conn);
    escala.setSql(sql::Q_EscalaAbateEcotrace());
    reopen(escala, dayParams(w));
    db::DataSet notas(&conn);
    notas.setSql(sql::Q_DetalheNF());
    // The invoices are a detail of the lots. They are opened here with the order of the first lot,
    // or with Null when the day has no lots.
    notas.setMaster(&escala);
    reopen(notas, db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                              escala.isEmpty() ? db::Value()
                                               : escala.value(QStringLiteral("ID_ORDEM_COMPRA_GADO"))}});

    // Stays empty when there is no lot or its date is Null; the identifier then ends after the
    // colon.
    QString data;
    if (!escala.isEmpty()) {
        const db::Value d = escala.value(QStringLiteral("DATA_ABATE"));
        if (!d.isNull()) data = db::fromDayNumber(d.toDayNumber()).toString(QStringLiteral("dd/MM/yyyy"));
    }
    ecoTrace.SetIdentificador(QStringLiteral("Data da Escala: %1").arg(data));
    // A false return becomes db::Abort after the message, which is how FecharEscala learns that it
    // must roll back.
    if (!ecoTrace.EscalaAbateEcotraceMETODO(escala, notas)) {
        vorna::dialogs().message(kFalhaEcoTrace, vorna::Dialogs::Icon::Error, vorna::Dialogs::Ok,
                                 QStringLiteral("Ecotrace"));
        throw db::Abort();
    }
}

void SolicitarMonitoramento(TF_AlteraEscalaAbate& w) {
    db::Connection& conn = conexao();
    auto api = std::make_unique<integrations::tNicePlanetAPI>(conn);
    db::UpdateSql upd;
    upd.setInsertSql(sql::UpdMonitoramentoInsert());
    upd.setModifySql(sql::UpdMonitoramentoModify());
    upd.setDeleteSql(sql::UpdMonitoramentoDelete());
    db::DataSet monitoramento(&conn);
    monitoramento.setSql(sql::Q_OrdemCompraMonitoramento());
    monitoramento.setCachedUpdates(true);
    monitoramento.setUpdateObject(&upd);
    // Each request is stored as soon as its answer arrives, so an error at a later farm does not
    // leave the earlier answers waiting in the cache.
    applyAfterPost(monitoramento);
    // In every case: the client goes, and the list shows what is stored now.
    struct Finally {
        // These refer to objects declared earlier in the function, which are destroyed after this
        // one and so still exist when its destructor runs.
        TF_AlteraEscalaAbate& w;
        std::unique_ptr<integrations::tNicePlanetAPI>& api;
        bool done = false;
        void operator()() {
            if (done) return;
            // Set before the work, so that if refresh() raises in the explicit call at the end,
            // the destructor does not run it a second time.
            done = true;
            api.reset();
            refresh(w);
        }
        // Covers the exits by exception. Nothing may escape from here, since a second exception
        // during unwinding would end the program; on the normal path the explicit call lets an
        // error of refresh() reach the caller.
        ~Finally() {
            try {
                (*this)();
            } catch (...) {
            }
        }
    } finally{w, api};

    reopen(*w.Q_ParametroOrdemCompra,
           {{QStringLiteral("CODIGO_EMPRESA"), db::Value(double(w.companyCode()))}});
    const QString unidade = w.Q_ParametroOrdemCompra->isEmpty()
                                ? QString()
                                : w.Q_ParametroOrdemCompra->value(QStringLiteral("NICEPLANET_CODIGO_UNIDADE"))
                                      .toString()
                                      .trimmed();

    db::DataSet& list = *w.MainTable;
    if (list.active()) {
        // The rows are read by index: the lots are the same throughout the walk, whatever the
        // grid shows.
        const auto column = [&list](const char* name) {
            return list.fieldByName(QString::fromLatin1(name)).index();
        };
        const int cOrdem = column("ID_ORDEM_COMPRA_GADO"), cPropriedade = column("ID_PROPRIEDADE_RURAL"),
                  cPropriedadeReceb = column("ID_PROPRIEDADE_RURAL_RECEB"), cCar = column("NUMERO_CAR"),
                  cCarReceb = column("NUMERO_CAR_RECEB"), cPrioridade = column("PRIORIDADE_SOLICITACAO");
        db::Value anterior;
        for (int row = 0; row < list.recordCount(); ++row) {
            const db::Value ordem = list.valueAt(row, cOrdem);
            // Only consecutive lots of one order make one request.
            if (row > 0 && !ordem.isNull() && !anterior.isNull() && ordem.toDouble() == anterior.toDouble())
                continue;
            // A lot without an order also breaks the run: orders 10, 10, 12 make one request for
            // 10 and one for 12, but 10, none, 10 make two for 10. The first lot of a run supplies
            // the farms.
            anterior = ordem;
            if (ordem.isNull()) continue;
            struct Farm {
                db::Value id;
                QString car;
                bool daCompra;
            };
            std::vector<Farm> farms{
                {list.valueAt(row, cPropriedade), list.valueAt(row, cCar).toString(), true}};
            // Purchase farm 5 with receiving farm 8 gives two requests; 5 with 5, with 0 or with
            // Null gives one. If the purchase farm is Null, a filled receiving farm is still
            // added.
            const db::Value receb = list.valueAt(row, cPropriedadeReceb);
            // The farm the animals came from is asked for too when it is another one.
            if (!receb.isNull() && receb.toDouble() != 0.0 &&
                (farms[0].id.isNull() || receb.toDouble() != farms[0].id.toDouble()))
                farms.push_back({receb, list.valueAt(row, cCarReceb).toString(), false});
            for (const Farm& farm : farms) {
                reopen(monitoramento, db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem},
                                                 {QStringLiteral("ID_PROPRIEDADE_RURAL"), farm.id}});
                const QString situacao =
                    monitoramento.isEmpty()
                        ? QString()
                        : codeText(monitoramento.value(QStringLiteral("SITUACAO_SOLICITACAO")));
                // A stored request in state 0 or 1 is still open: its id goes along with the call
                // and its row is updated. Any other state, or no row, asks for a new request with
                // an empty id.
                const bool aberta = situacao == u"0" || situacao == u"1";
                const integrations::TMonitoramento r = api->obterMonitoramento(
                    farm.car, unidade, codeText(ordem),
                    aberta ? monitoramento.value(QStringLiteral("ID_SOLICITACAO")).toString() : QString(),
                    false, codeText(list.valueAt(row, cPrioridade)),
                    aberta && farm.daCompra ? QStringLiteral(" ") : QString(), codeText(farm.id));
                const auto set = [&monitoramento](const char* name, const db::Value& v) {
                    monitoramento.fieldByName(QString::fromLatin1(name)).setValue(v);
                };
                // An answer without a request id leaves the stored row untouched, so an open
                // request keeps its id for the next try.
                if (aberta && !r.idSolicitacao.isEmpty()) {
                    monitoramento.first();
                    monitoramento.edit();
                    set("SITUACAO_SOLICITACAO", textOrNull(r.status_solicitacao));
                    set("DESCRICAO_SOLICITACAO", textOrNull(r.status_solicitacao_descricao));
                    set("ID_SOLICITACAO", textOrNull(r.idSolicitacao));
                    set("MENSAGEM", textOrNull(r.smessage));
                    // The conclusion date and the monitoring result are written for state 2 alone;
                    // for other states the columns keep what they held.
                    if (r.status_solicitacao == u"2") {
                        set("DATA_CONCLUSAO", dateOrNull(r.data_conclusao));
                        set("ID_MONITORAMENTO", textOrNull(r.monitoramento));
                        set("SITUACAO_MONITORAMENTO", textOrNull(r.status_monitoramento));
                        set("DESCRICAO_MONITORAMENTO", textOrNull(r.status_monitoramento_descricao));
                    }
                    monitoramento.post();
                } else if (!aberta && !r.status_solicitacao.isEmpty()) {
                    // A request no longer open is not overwritten: the new one gets its own row
                    // and its own sequence number. An answer without a state stores nothing.
                    monitoramento.insert();
                    set("ID_ORDEM_COMPRA_MONITORAMENTO",
                        db::Value(int64_t(vorna::NextSequenceValue(
                            QStringLiteral("vorna_pec.sq_ordem_compra_monitoramento")))));
                    set("ID_ORDEM_COMPRA_GADO", ordem);
                    set("ID_PROPRIEDADE_RURAL", farm.id);
                    set("USUARIO_SOLICITACAO", db::Value(vorna::GetDatabaseUser()));
                    set("SITUACAO_MONITORAMENTO", db::Value(QStringLiteral("0")));
                    set("ID_SOLICITACAO", textOrNull(r.idSolicitacao));
                    set("DESCRICAO_SOLICITACAO", textOrNull(r.status_solicitacao_descricao));
                    set("SITUACAO_SOLICITACAO", textOrNull(r.status_solicitacao));
                    set("DATA_SOLICITACAO", db::Value::dateTime(vorna::GetServerDateTime()));
                    set("MENSAGEM", textOrNull(r.smessage));
                    monitoramento.post();
                }
            }
        }
    }
    finally();
}

// Declining leaves the window exactly as it was, without the new reading of the list that the
// closing does.
void ExportarEscala(TF_AlteraEscalaAbate& w) {
    if (!vorna::dialogs().confirm(QStringLiteral("Deseja exportar a escala de abate de ") + dateText(w) +
                                  QStringLiteral(" ?")))
        return;
    // The parameters are the day and the company; the window's production line is not passed. If
    // the statement raises, the lock below is not reached and the schedule stays editable.
    conexao().execute(sql::ExportarEscala().join(u'\n'),
                      db::Params{{QStringLiteral("Data_Abate"), dayValue(w)},
                                 {QStringLiteral("Codigo_Empresa"), db::Value(double(w.companyCode()))}});
    w.setEditSetEnabled(false);
}

} // namespace schedule
