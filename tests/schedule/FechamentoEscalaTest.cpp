// Closing a day's schedule and its outside exchanges, through the schedule window with scripted
// dialogs, against the maker's service, the traceability service and the monitoring service
// played by a real HTTP(S) server on loopback: the contiguity check, the renumbering that stays,
// the closing stamp and the forecast in one transaction, every failure taking the closing back
// (and the maker's service told so), the undo, the monitoring requests and the INAC export.
#include "FailingStatement.h"
#include "LoopbackServer.h"
#include "SchedulePlant.h"
#include "frame/Guard.h"
#include "integrations/HttpClient.h"
#include "schedule/RegisterWindows.h"

#include <QAction>
#include <QProcess>
#include <QToolButton>
#include <deque>
#include <map>
#include <mutex>

using vorna::Dialogs;

namespace schedule::test {

namespace {

// The trailing blank is part of the text. The tests compare message texts whole, so a change of
// wording, accent or spacing in the window has to be repeated here.
const QString kLotesForaDeSequencia =
    QStringLiteral("ATENÇÃO: É necessário que os lotes de mesmo número fiquem na sequência! ");
// Expected when the day already has a weighed carcass: a warning after which the closing goes on,
// with the sequence numbers left alone.
const QString kAbatidos = QStringLiteral(
    "ATENÇAO: A Escala será fechada, mas a sequencia de número de lotes não será refeita porque já possui "
    "cabeças abatidas!");
// Expected in a box when the traceability service is down, refuses or stays silent. A malformed
// address of that service takes another way and reaches the error handler instead.
const QString kFalhaEcoTrace = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha "
                                              "na comunicação! Por favor, contacte o Setor "
                                              "de TI!");
const QString kOrigemIntegracao = QStringLiteral(
    "Atenção! Não é possível reabrir a Escala de Abate pois a mesma foi originada da API de Integração.");

// Where each service's calls arrive (absolute-form targets reduced to their path).
const std::string kMaker = "/api/escala-abate";
const std::string kEcoAuth = "/Ecotrace/Autenticacao";
// Also the tail of the maker's path, which does no harm because paths are compared whole and not
// by their ending.
const std::string kEcoEscala = "/escala-abate";
const std::string kNpAuth = "/api/autenticacao";
const std::string kNpSolicitacao = "/api/solicitacao";

// One scripted answer. With park set, status and body are never sent, because the handler returns
// before it fills the response.
struct Reply {
    int status = 200;
    std::string body;
    bool park = false; // no answer until the test ends
};

// Reduces a request target to the key the replies are stored under. A scheme followed by
// host:81/escala-abate?d=1 becomes /escala-abate, and /escala-abate?d=1 gives the same. An
// absolute target without a path becomes "/".
std::string pathOf(const std::string& target) {
    std::string p = target;
    if (p.rfind("http", 0) == 0) {
        // The search starts behind the two slashes of the scheme, as it would otherwise stop at
        // them instead of at the start of the path.
        const size_t slash = p.find('/', p.find("//") + 2);
        p = slash == std::string::npos ? "/" : p.substr(slash);
    }
    // Without a question mark find() gives npos, and substr() then keeps the whole path.
    return p.substr(0, p.find('?'));
}

// The three services on one loopback server (HTTP or HTTPS), answering per path.
class Services {
public:
    // Prepares the answers and the handler first and starts the server last, so no request can
    // meet a half-built object. The standing replies describe the good case for all three
    // services; a test overrides just the ones it needs to go wrong.
    explicit Services(bool tls) {
        // The certificate has to exist before the server that is built from it. Its file is also
        // given to the HTTP client settings as the CA file, so that the client accepts the
        // self-signed server.
        if (tls) {
            m_cert = std::make_unique<testing_support::SelfSignedCertificate>();
            m_server = std::make_unique<testing_support::LoopbackServer>(*m_cert);
            integrations::HttpSettings::setCaFile(m_cert->certFile());
        } else {
            m_server = std::make_unique<testing_support::LoopbackServer>();
        }
        // The maker's service judges by "result" in the body: 1 is accepted, and the refusal case
        // further down sends 0 with the same HTTP status 200.
        reply(kMaker, {200, R"({"result":1,"status":"Escala recebida"})"});
        reply(kEcoAuth, {200, R"({"token":"tok-eco"})"});
        reply(kEcoEscala, {200, R"({"msg":"Recebido com sucesso","success":true})"});
        reply(kNpAuth, {200, R"({"X-Token":"np-tok-1"})"});
        // The insert_id 9876 comes back in later paths, such as /api/solicitacao/consulta/9876,
        // which a test has to script itself because they have no standing reply here.
        reply(kNpSolicitacao,
              {200, R"({"error":false,"status":"Solicitação registrada","status_solicitacao":"0",)"
                    R"("insert_id":9876,"data_solicitacao":"2026-01-30 09:15:00"})"});
        // Picks the answer in a fixed order: a queued reply of the path, used once, then its
        // standing reply, then 404. The 404 makes a call to an unexpected path show up as a
        // failure of the service instead of passing as a success.
        m_server->onAny([this](const httplib::Request& req, httplib::Response& res) {
            Reply r{404, R"({"message":"caminho desconhecido"})"};
            {
                // The reply is copied under the lock, because the test thread may call reply() or
                // queue() while a request is handled. The lock ends with this block, before a
                // parked request starts to wait; held any longer, it would block the other
                // requests and the test itself.
                std::lock_guard lock(m_mutex);
                const std::string path = pathOf(req.target);
                auto& queued = m_queued[path];
                if (!queued.empty()) {
                    r = queued.front();
                    queued.pop_front();
                } else if (const auto it = m_replies.find(path); it != m_replies.end()) {
                    r = it->second;
                }
            }
            // Holds the request until the destructor calls release(), so the client has to give up
            // by itself for the test to go on.
            if (r.park) {
                m_server->waitForRelease();
                return;
            }
            res.status = r.status;
            res.set_content(r.body, "application/json; charset=utf-8");
        });
        m_server->start();
    }
    // Parked handlers are released before the server stops, as they would otherwise still be
    // waiting in it. The CA file is a setting shared through static calls, so it is cleared for
    // the next test; after an HTTP run there is none to clear.
    ~Services() {
        m_server->release();
        m_server->stop();
        integrations::HttpSettings::clearCaFile();
    }
    // Replaces the standing reply, which then holds for every later call of the path that finds
    // nothing queued.
    void reply(const std::string& path, Reply r) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(r);
    }
    // Answers the next call of the path before its standing reply.
    void queue(const std::string& path, Reply r) {
        std::lock_guard lock(m_mutex);
        m_queued[path].push_back(std::move(r));
    }
    // The address without a path. Callers append text that starts with a slash, so the path stays
    // as the service expects it.
    QString base() const {
        std::string u = m_server->url("");
        return QString::fromStdString(u);
    }
    int port() const { return m_server->port(); }
    // Returns copies in the order of arrival, so a result taken earlier does not grow with later
    // requests. A test that needs the new count has to ask again.
    std::vector<testing_support::SeenRequest> to(const std::string& path) const {
        std::vector<testing_support::SeenRequest> out;
        for (const auto& r : m_server->requests())
            if (pathOf(r.target) == path) out.push_back(r);
        return out;
    }
    // "METHOD path" of every request, in order.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& r : m_server->requests())
            out.push_back(r.method + " " + pathOf(r.target));
        return out;
    }

private:
    // Declared before the server and therefore destroyed after it, so the certificate outlives the
    // server that was built from it.
    std::unique_ptr<testing_support::SelfSignedCertificate> m_cert;
    std::unique_ptr<testing_support::LoopbackServer> m_server;
    std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::map<std::string, std::deque<Reply>> m_queued;
};

// Day numbers carry the time as a fraction of a day: hour 8 adds 8/24, about 0.333. The tests pass
// testDay() - 1, so the animals arrive on the day before slaughter.
double at(double day, int hour) {
    return day + hour / 24.0;
}

} // namespace

// Drives the real window against the plant database and reads the outcome back with SQL, so the
// tests see what was stored and not only what the window shows. Each test creates a Services
// object and calls pointServicesAt() before it presses a button, since the registry otherwise
// holds the demo's addresses.
class FechamentoEscalaTest : public SchedulePlant {
protected:
    void SetUp() override {
        SchedulePlant::SetUp();
        // Exceptions that leave an action's handler are collected as text, so a test can check
        // both that an error got through and that none did. The previous handler is kept for
        // TearDown().
        m_previousHandler = vorna::installUnhandledExceptionHandler(
            [this](QObject*, const std::exception& e) { errors.push_back(QString::fromUtf8(e.what())); });
        // As the module does when it starts.
        schedule::registerWindows();
    }
    // The handler goes back first, because the installed one writes to a member of this object and
    // must not outlive it.
    void TearDown() override {
        vorna::installUnhandledExceptionHandler(std::move(m_previousHandler));
        SchedulePlant::TearDown();
    }

    // The demo registry's services moved to `base` (paths as the demo wrote them).
    void pointServicesAt(const QString& base) {
        // The registry is written through the integration writer and not directly through conn(),
        // here and in the other helpers that change a service's registration.
        db::Connection& w = server::integrationWriter(conn());
        // There is no WHERE: every registered service gets the same address. That works because
        // Services tells them apart by path alone.
        db::Statement api =
            w.prepareNative(QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = :U"));
        api.bind(db::Params{{QStringLiteral("U"), base}});
        api.execute();
        // Absolute resource addresses keep their path under the new address.
        db::Statement res = w.prepareNative(
            QStringLiteral("UPDATE \"vorna_mat.integracao_recurso\" SET stored_procedure = :U || "
                           "substr(substr(stored_procedure, instr(stored_procedure, '//') + 2), "
                           "instr(substr(stored_procedure, instr(stored_procedure, '//') + 2), '/')) "
                           "WHERE stored_procedure LIKE 'http%'"));
        // The statement cuts the old address twice: behind the "//", then from the first slash
        // after the host. Thus host:81/api/x behind a scheme leaves /api/x, which is put after the
        // new address. Resources that do not start with http are left as they are.
        res.bind(db::Params{{QStringLiteral("U"), base}});
        res.execute();
    }
    // Moves the traceability service alone. It has to be called after pointServicesAt(), which
    // sets the address of all services and would undo it.
    void setEcoTraceUrl(const QString& url) {
        db::Statement s = server::integrationWriter(conn()).prepareNative(
            QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = :U WHERE nome = 'ECOTRACE'"));
        s.bind(db::Params{{QStringLiteral("U"), url}});
        s.execute();
    }

    // The lot's order known to the maker's service: the closing of its day is sent there.
    void integrate(int64_t lot) {
        // The mark sits on the order, so it counts for all lots of that order. Order 12 gets
        // 'Q-12'. A day whose orders lack the mark is closed without a call to the maker's
        // service, which some tests rely on.
        exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_ordem_compra_integracao = 'Q-' || "
                            "id_ordem_compra_gado WHERE id_ordem_compra_gado = %1")
                 .arg(orderOf(lot)));
    }

    // Another lot of an existing order on the test day.
    int64_t addLotOfOrder(int64_t order, int sequencia, const QString& numero) {
        // The id comes from the sequence, so it cannot clash with lots that draw theirs from it
        // too. The number is put between quotes in the SQL text, so it must not contain an
        // apostrophe.
        const int64_t lot = conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate"));
        exec(QStringLiteral(
                 "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, "
                 "sequencia, numero_lote, situacao_lote, rastreado, emergencia) VALUES (%1, %2, %3, %4, "
                 "'%5', 'C', 0, 0)")
                 .arg(lot)
                 .arg(order)
                 .arg(testDay())
                 .arg(sequencia)
                 .arg(numero));
        return lot;
    }

    // Removes all lots of the test day so that several cases can share one plant. The pens are
    // detached first, since their rows refer to the lots and the inner query finds nothing once
    // the lots are gone. The orders stay.
    void clearDay() {
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = NULL WHERE id_lote_abate IN "
                 "(SELECT id_lote_abate FROM \"vorna_pec.lote_abate\" WHERE data = %1)")
                 .arg(testDay()));
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE data = %1").arg(testDay()));
    }

    // The monthly forecast of the test day, open.
    void addForecast() {
        // The fixed id 900 is what forecast() and the resetting statements look for. The month's
        // row goes in before the day's row that refers to it, and its period is the first day of
        // the month.
        exec(QStringLiteral("INSERT INTO \"vorna_fin.previsao_escala_abate\"(id_previsao_escala_abate, "
                            "codigo_empresa, periodo, quantidade) VALUES (900, 1, %1, 20000)")
                 .arg(db::toDayNumber(QDate(2026, 1, 1))));
        // Situation 'A' is open. A closing that is kept turns it into 'F', and one that is taken
        // back must leave 'A'.
        exec(QStringLiteral("INSERT INTO \"vorna_fin.previsao_escala_empresa\"(id_previsao_escala_empresa, "
                            "id_previsao_escala_abate, codigo_empresa_filial, data, quantidade, situacao) "
                            "VALUES (900, 900, 1, %1, 800, 'A')")
                 .arg(testDay()));
    }
    QString forecast() {
        return scalar(QStringLiteral("SELECT situacao FROM \"vorna_fin.previsao_escala_empresa\" WHERE "
                                     "id_previsao_escala_empresa = 900"))
            .toString();
    }

    // The closing stamps of the test day's lots of line 1: "" open, "VORNA" closed by the
    // module's user; one entry per lot in the day's order.
    QStringList stamps() {
        // Joins the user and an '@' for the closing date, so half a stamp is visible: "VORNA@" has
        // both, "VORNA" would lack the date and "@" the user. Sorting by sequence and then by id
        // keeps the list stable when sequences repeat.
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT COALESCE(l.usuario_fechamento, '') || CASE WHEN l.data_fechamento IS "
                           "NULL THEN '' ELSE '@' END FROM \"vorna_pec.lote_abate\" l JOIN "
                           "\"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = "
                           "l.id_ordem_compra_gado WHERE l.data = %1 AND o.id_linha_producao = 1 "
                           "ORDER BY l.sequencia, l.id_lote_abate")
                .arg(testDay()));
        QStringList out;
        for (const auto& row : r.rows)
            out << row[0].toString();
        return out;
    }
    // Keeps just the sequence numbers of storedOrder(). Their values matter and not only their
    // order: 3, 5 means untouched, 1, 2 means renumbered.
    std::vector<int64_t> sequences() {
        std::vector<int64_t> out;
        for (const auto& [lot, seq] : storedOrder())
            out.push_back(seq);
        return out;
    }

    // "identifier|situation|pending" of the maker's service's log rows, oldest first.
    QStringList makerLog() {
        // The pattern matches both enviarEscalaAbate, the closing, and excluirEscalaAbate, its
        // withdrawal. The last field is 0 when the call is settled and 1 while it waits to be
        // replayed. Sorting by id shows which of the two was logged last, which decides what a
        // replay has to send.
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT identificador || '|' || situacao || '|' || resolve_integracao FROM "
                           "\"vorna_mat.integracao_log\" WHERE identificador LIKE '%EscalaAbate%' "
                           "ORDER BY id_integracao_log"));
        QStringList out;
        for (const auto& row : r.rows)
            out << row[0].toString();
        return out;
    }
    // The condition is pasted into the SQL as it stands, so the caller does its own quoting.
    int64_t logRows(const QString& where) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_mat.integracao_log\" WHERE ") + where)
            .toInt();
    }

    // Presses the closing button with the confirmation answered `answer`.
    void pressClosing(TF_AlteraEscalaAbate& w, Dialogs::Button answer = Dialogs::Yes) {
        // The answer has to be scripted before the trigger, because the question is asked while
        // trigger() runs. The same button closes an open day and undoes a closed one, so a second
        // press after a successful closing is the undo.
        dialogs->answer(answer);
        w.SpeedButton4->trigger();
    }

    // Returns everything shown since the last dialogs->clear(). A test that presses more than once
    // clears in between, or the earlier texts are compared as well.
    QStringList messageTexts() {
        QStringList out;
        for (const auto& m : dialogs->messages())
            out << m.text;
        return out;
    }

    // Texts of the exceptions that reached the handler, oldest first. They add up over a test, so
    // loops clear them before each press.
    std::vector<QString> errors;

private:
    vorna::UnhandledExceptionHandler m_previousHandler;
};

// Both questions contain the day in words the tests compare exactly, so they hold only while
// testDay() is 31 January 2026.
const QString kConfirmacao = QStringLiteral("Deseja fechar a escala de abate de 31/01/2026 ?");
const QString kConfirmacaoDesfazer =
    QStringLiteral("Deseja desfazer o fechamento da escala de abate de 31/01/2026 ?");

// Covers the check on lots that share a number. It is made on the stored sequences before
// renumbering, and a refusal must leave stamps, sequences and button as they were.
TEST_F(FechamentoEscalaTest, RepeatedLotNumbersMustStandTogether) {
    Services services(false);
    pointServicesAt(services.base());
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> lots; // number, sequence
        bool closes;
        std::vector<int64_t> sequencesAfter;
    };
    // A gap alone does not matter: 7 at 3 and 8 at 5 close and become 1 and 2. A gap within one
    // number does: 7 at 3 and 5 is refused even with no lot at 4, because the sequence values must
    // follow each other, not just the rows.
    const Case cases[] = {
        {"7 at 3 and 4", {{"1", 1}, {"2", 2}, {"7", 3}, {"7", 4}}, true, {1, 2, 3, 4}},
        {"7 at 3 and 5", {{"1", 1}, {"7", 3}, {"5", 4}, {"7", 5}}, false, {1, 3, 4, 5}},
        {"7 once, after a gap", {{"7", 3}, {"8", 5}}, true, {1, 2}},
        {"7 at 3 and 5, nothing between", {{"7", 3}, {"7", 5}}, false, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearDay();
        for (const auto& [numero, seq] : c.lots)
            addLot(
                {.sequencia = seq, .numero = QString::fromLatin1(numero), .chegada = at(testDay() - 1, 8)});
        // The window is opened after the lots are stored, and the messages are cleared after that,
        // so the comparison covers this press alone.
        auto w = open();
        dialogs->clear();
        errors.clear();
        pressClosing(*w);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toStdString());
        EXPECT_EQ(sequences(), c.sequencesAfter);
        if (c.closes) {
            EXPECT_EQ(messageTexts(), QStringList{kConfirmacao});
            // This constructor repeats the text once per lot, so a lot left without its stamp
            // fails the comparison.
            EXPECT_EQ(stamps(), QStringList(int(c.lots.size()), QStringLiteral("VORNA@")));
            EXPECT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
        } else {
            // The question comes before the check, so a refused closing shows two messages and not
            // one.
            EXPECT_EQ(messageTexts(), (QStringList{kConfirmacao, kLotesForaDeSequencia}));
            EXPECT_EQ(dialogs->messages().back().icon, Dialogs::Icon::Warning);
            EXPECT_EQ(stamps(), QStringList(int(c.lots.size()), QString()));
            EXPECT_EQ(w->SpeedButton4->text(), kCaptionFechar);
        }
    }
}

// The lots 7, 5, 7 at 1, 2 and 4 would be refused on a day without carcasses. One weighed carcass
// turns the refusal into a warning, and the gap at 3 shows that nothing was renumbered.
TEST_F(FechamentoEscalaTest, ADayWithWeighedCarcassesWarnsKeepsItsNumbersAndStillCloses) {
    Services services(false);
    pointServicesAt(services.base());
    const int64_t a =
        addLot({.sequencia = 1, .numero = QStringLiteral("7"), .chegada = at(testDay() - 1, 8)});
    addLot({.sequencia = 2, .numero = QStringLiteral("5"), .chegada = at(testDay() - 1, 8)});
    addLot({.sequencia = 4, .numero = QStringLiteral("7"), .chegada = at(testDay() - 1, 8)});
    // The carcass belongs to the first lot only, yet the sequence numbers of the whole day have to
    // stay.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, data_abate, "
             "sequencial, numero_lado, peso) VALUES (900001, %1, %2, 1, 1, 280)")
             .arg(a)
             .arg(testDay()));
    auto w = open();
    pressClosing(*w);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(messageTexts(), (QStringList{kConfirmacao, kAbatidos}));
    EXPECT_EQ(dialogs->messages().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(sequences(), (std::vector<int64_t>{1, 2, 4}));
    EXPECT_EQ(stamps(), QStringList(3, QStringLiteral("VORNA@")));
    EXPECT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
}

// The parameter says whether the loopback server speaks HTTPS, so the same walk runs over both
// transports.
class FechamentoEscalaOverTls : public FechamentoEscalaTest, public ::testing::WithParamInterface<bool> {};

// Follows one day through a declined question, a closing and its undo, and checks the stored rows,
// the window, the requests and the log after the steps. The lots start at 2 and 5, so renumbering
// has something to change.
TEST_P(FechamentoEscalaOverTls, AClosingGoesToBothServicesAndTheUndoWithdrawsIt) {
    Services services(GetParam());
    pointServicesAt(services.base());
    addForecast();
    const int64_t a =
        addLot({.sequencia = 2, .numero = QStringLiteral("7"), .chegada = at(testDay() - 1, 8)});
    const int64_t b =
        addLot({.sequencia = 5, .numero = QStringLiteral("9"), .chegada = at(testDay() - 1, 9)});
    integrate(a);
    integrate(b);
    auto w = open();

    // No: nothing happens, nothing goes out.
    pressClosing(*w, Dialogs::No);
    EXPECT_TRUE(services.calls().empty());
    EXPECT_EQ(stamps(), (QStringList{QString(), QString()}));

    dialogs->clear();
    pressClosing(*w);
    // An assertion and not an expectation, because the checks below take front() of the requests
    // and need the closing to have gone through.
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(messageTexts(), QStringList{kConfirmacao});
    EXPECT_EQ(dialogs->messages().front().icon, Dialogs::Icon::Confirmation);
    EXPECT_EQ(sequences(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(stamps(), (QStringList{QStringLiteral("VORNA@"), QStringLiteral("VORNA@")}));
    EXPECT_EQ(forecast(), QStringLiteral("F"));
    EXPECT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
    // On a closed day the button stays usable for the undo, while the buttons that change the
    // schedule are off. The undo has to turn them on again.
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
    EXPECT_FALSE(w->B_Novo->isEnabled());
    EXPECT_FALSE(w->SpeedButton3->isEnabled());
    EXPECT_EQ(w->DBText_UsuarioFechamento->text(), QStringLiteral("VORNA"));
    // The maker's service got the closed schedule first, then the traceability service.
    EXPECT_EQ(services.calls(),
              (std::vector<std::string>{"PUT " + kMaker, "POST " + kEcoAuth, "POST " + kEcoEscala}));
    // Each lot is named by its order and its sequence: for orders 12 and 13 the body holds 12-1
    // and 13-2. The old sequences were 2 and 5, so this shows that the body is built after the
    // renumbering.
    const std::string sent = services.to(kEcoEscala).front().body;
    EXPECT_NE(sent.find(QStringLiteral("%1-1").arg(orderOf(a)).toStdString()), std::string::npos) << sent;
    EXPECT_NE(sent.find(QStringLiteral("%1-2").arg(orderOf(b)).toStdString()), std::string::npos) << sent;
    EXPECT_NE(sent.find("2026-01-31"), std::string::npos) << sent;
    // The token from the login reply has to come back in this header, which ties the two calls
    // together.
    EXPECT_EQ(services.to(kEcoEscala).front().header("x-access-token"), "tok-eco");
    // The body already names the closing user, so the stamp is set before the maker's service is
    // told. That is why a later failure has to withdraw the closing there too.
    const std::string closed = services.to(kMaker).front().body;
    EXPECT_NE(closed.find("\"usuario_fechamento\":\"VORNA\""), std::string::npos) << closed;
    EXPECT_EQ(makerLog(), QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Executada|0")});
    // A further log row of the closing. makerLog() leaves it out, because its identifier does not
    // contain "EscalaAbate".
    EXPECT_EQ(logRows(QStringLiteral("identificador = 'Data da Escala: 31/01/2026'")), 1);

    // The undo: reopened here and withdrawn from the maker's service.
    dialogs->clear();
    pressClosing(*w);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(messageTexts(), QStringList{kConfirmacaoDesfazer});
    EXPECT_EQ(stamps(), (QStringList{QString(), QString()}));
    EXPECT_EQ(w->SpeedButton4->text(), kCaptionFechar);
    EXPECT_TRUE(w->B_Novo->isEnabled());
    EXPECT_TRUE(w->SpeedButton3->isEnabled());
    // Both calls go to the same path, and the method tells them apart: PUT sends the closed
    // schedule, POST withdraws it.
    EXPECT_EQ(services.to(kMaker).size(), 2u);
    EXPECT_EQ(services.to(kMaker).back().method, "POST");
    EXPECT_EQ(makerLog(), (QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Executada|0"),
                                       QStringLiteral("excluirEscalaAbate (Data Abate)|Executada|0")}));
    // The traceability service hears nothing of an undo.
    EXPECT_EQ(services.to(kEcoEscala).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Http, FechamentoEscalaOverTls, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in place of their index.
                             return info.param ? std::string("https") : std::string("http");
                         });

// Makes the closing fail at different points of the exchange and expects the same state after
// each: no stamp, forecast open, buttons as on an open day, but sequences 1 and 2. What differs is
// how the user is told and whether the maker's service needs a withdrawal.
TEST_F(FechamentoEscalaTest, EveryFailureTakesTheClosingBackAndKeepsTheRenumbering) {
    struct Case {
        const char* what;
        std::function<void(Services&)> arrange;
        std::function<QString(const Services&)> ecoTraceUrl; // null: the service's own
        QString message; // shown in a box, empty: none after the confirmation
        QString error;   // part of what reaches the error window, empty: none
        // Schedule requests that reach the loopback server. A refused or unanswered schedule is
        // tried three times; a service at another or a malformed address never gets there, so it
        // counts 0.
        size_t ecoScheduleCalls;
        bool withdrawn; // the maker's service got the closing and then its withdrawal
    };
    // A port nobody listens on, so the connection itself fails. It is captured by value in the
    // case that uses it.
    const int closed = testing_support::closedPort();
    const auto noChange = [](Services&) {};
    // The maker's service is called first, and this explains the last column. If it refuses,
    // nothing was accepted, the traceability service is not called and there is nothing to
    // withdraw. In the other cases it has already accepted the closing when the traceability step
    // fails, so a withdrawal must follow.
    const Case cases[] = {
        {"traceability service down",
         noChange,
         [closed](const Services&) { return QStringLiteral("http://127.0.0.1:%1").arg(closed); },
         kFalhaEcoTrace,
         {},
         0,
         true},
        {"traceability service refusing",
         [](Services& s) {
             s.reply(kEcoEscala, {400, R"({"msg":"Lote sem GTA","success":false})"});
         },
         nullptr,
         kFalhaEcoTrace,
         {},
         3,
         true},
        {"traceability service silent",
         [](Services& s) {
             // Status 200 is never sent here: the third field parks the request, so the client
             // sees no answer at all.
             s.reply(kEcoEscala, {200, "", true});
         },
         nullptr,
         kFalhaEcoTrace,
         {},
         3,
         true},
        {"maker's service refusing",
         [](Services& s) {
             // A refusal inside a successful HTTP response. The service's own text has to reach
             // the user through the error handler.
             s.reply(kMaker, {200, R"({"result":0,"status":"Escala bloqueada pelo frigorífico"})"});
         },
         nullptr,
         {},
         QStringLiteral("Escala bloqueada pelo frigorífico"),
         0,
         false},
        {"traceability address without a port",
         noChange,
         [](const Services&) { return QStringLiteral("http://127.0.0.1"); },
         {},
         QStringLiteral("não é um número"),
         0,
         true},
        {"traceability address with a path after the port",
         noChange,
         [](const Services& s) { return s.base() + QStringLiteral("/ecotrace"); },
         {},
         QStringLiteral("não é um número"),
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one plant, so lots and forecast of the previous case go first. The day's
        // forecast row is deleted before the month's row it refers to, and both ids are then free
        // for addForecast().
        clearDay();
        exec(QStringLiteral(
            "DELETE FROM \"vorna_fin.previsao_escala_empresa\" WHERE id_previsao_escala_empresa = 900; "
            "DELETE FROM \"vorna_fin.previsao_escala_abate\" WHERE id_previsao_escala_abate = 900"));
        addForecast();
        // A new server per case, so the request counts start at zero and changed replies do not
        // leak into the next case.
        Services services(false);
        pointServicesAt(services.base());
        c.arrange(services);
        // An empty function means the address set by pointServicesAt() stays. The override comes
        // after that call, which would overwrite it.
        if (c.ecoTraceUrl) setEcoTraceUrl(c.ecoTraceUrl(services));
        const int64_t a =
            addLot({.sequencia = 2, .numero = QStringLiteral("7"), .chegada = at(testDay() - 1, 8)});
        const int64_t b =
            addLot({.sequencia = 5, .numero = QStringLiteral("9"), .chegada = at(testDay() - 1, 9)});
        integrate(a);
        integrate(b);
        // The log is not emptied between cases. Its length is noted here, and just the rows added
        // by this press are compared below.
        const QStringList logBefore = makerLog();
        auto w = open();
        dialogs->clear();
        errors.clear();
        pressClosing(*w);

        // Open, as it was, and renumbered, as the renumbering commits before the closing.
        EXPECT_EQ(stamps(), (QStringList{QString(), QString()}));
        EXPECT_EQ(sequences(), (std::vector<int64_t>{1, 2}));
        EXPECT_EQ(forecast(), QStringLiteral("A"));
        EXPECT_EQ(w->SpeedButton4->text(), kCaptionFechar);
        EXPECT_TRUE(w->B_Novo->isEnabled());
        if (c.message.isEmpty()) {
            EXPECT_EQ(messageTexts(), QStringList{kConfirmacao});
        } else {
            EXPECT_EQ(messageTexts(), (QStringList{kConfirmacao, c.message}));
            EXPECT_EQ(dialogs->messages().back().caption, QStringLiteral("Ecotrace"));
            EXPECT_EQ(dialogs->messages().back().icon, Dialogs::Icon::Error);
        }
        if (c.error.isEmpty()) {
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toStdString());
        } else {
            // Asserted, because the next line reads the first entry.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors.front().contains(c.error)) << errors.front().toStdString();
        }
        EXPECT_EQ(services.to(kEcoEscala).size(), c.ecoScheduleCalls);
        // Nothing the maker's service was told stays claimed: a closing it got is withdrawn.
        QStringList added = makerLog().mid(logBefore.size());
        if (c.withdrawn) {
            EXPECT_EQ(services.to(kMaker).size(), 2u);
            EXPECT_EQ(added, (QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Executada|0"),
                                          QStringLiteral("excluirEscalaAbate (Data Abate)|Executada|0")}));
        } else {
            EXPECT_EQ(services.to(kMaker).size(), 1u);
            // The refused closing itself stays marked for replay with 1, and no withdrawal is
            // logged.
            EXPECT_EQ(added,
                      QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Falha na Execução|1")});
        }
    }
}

// Both services fail here, one after the other: the traceability service forces the closing back,
// and the maker's service then cannot take the withdrawal. The day must still be open here, and
// the withdrawal must not get lost.
TEST_F(FechamentoEscalaTest, AWithdrawalTheMakersServiceCannotTakeStaysPendingForReplay) {
    Services services(false);
    pointServicesAt(services.base());
    // The maker's service takes the closing and is out of order for the withdrawal; the
    // traceability service refuses the schedule.
    services.queue(kMaker, {200, R"({"result":1,"status":"Escala recebida"})"});
    // The reply queued above serves the first call, the closing. The second call, the withdrawal,
    // finds the queue empty and gets this 503.
    services.reply(kMaker, {503, R"({"status":"Serviço em manutenção"})"});
    services.reply(kEcoEscala, {400, R"({"msg":"Lote sem GTA","success":false})"});
    const int64_t a = addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    integrate(a);
    auto w = open();
    pressClosing(*w);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(messageTexts(), (QStringList{kConfirmacao, kFalhaEcoTrace}));
    EXPECT_EQ(stamps(), QStringList{QString()});
    EXPECT_EQ(services.to(kMaker).size(), 2u);
    // The closing stays settled, and only the withdrawal is pending. Replaying it brings the
    // maker's service back in line with the open day.
    EXPECT_EQ(makerLog(),
              (QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Executada|0"),
                           QStringLiteral("excluirEscalaAbate (Data Abate)|Falha na Execução|1")}));
}

// With the line offline, the closing is stored and its message is logged with situation "Offline"
// and pending 1 instead of being sent. The second half makes the closing fail and checks that its
// withdrawal is logged in the same way.
TEST_F(FechamentoEscalaTest, AnOfflineLineLogsTheClosingPendingAndSendsNothingToTheMakersService) {
    Services services(false);
    pointServicesAt(services.base());
    exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 1 WHERE "
                        "id_linha_producao = 1"));
    const int64_t a = addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    integrate(a);
    auto w = open();
    pressClosing(*w);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(stamps(), QStringList{QStringLiteral("VORNA@")});
    EXPECT_TRUE(services.to(kMaker).empty());
    EXPECT_EQ(makerLog(), QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Offline|1")});

    // Taken back while offline: the withdrawal is logged after it, so a replay sends only that.
    services.reply(kEcoEscala, {400, R"({"msg":"Lote sem GTA","success":false})"});
    // Reopens the day by SQL and not with the button, since an undo would log a withdrawal of its
    // own and blur the rows counted below. It has no WHERE and clears the stamps of all lots in
    // the plant.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.lote_abate\" SET usuario_fechamento = NULL, data_fechamento = NULL"));
    // Reads the day again, so the window sees it open and the next press closes it instead of
    // undoing it.
    w->B_Localiza->trigger();
    pressClosing(*w);
    EXPECT_EQ(stamps(), QStringList{QString()});
    EXPECT_TRUE(services.to(kMaker).empty());
    // The first row belongs to the closing that was kept. The second attempt adds its closing and
    // then its withdrawal, in that order.
    EXPECT_EQ(makerLog().mid(1), (QStringList{QStringLiteral("enviarEscalaAbate (Data Abate)|Offline|1"),
                                              QStringLiteral("excluirEscalaAbate (Data Abate)|Offline|1")}));
}

TEST_F(FechamentoEscalaTest, WithoutTheTraceabilityServiceRegisteredNothingGoesThere) {
    Services services(false);
    pointServicesAt(services.base());
    db::Connection& reg = server::integrationWriter(conn());
    // The resources are deleted before the service, because they are found through the service's
    // row. Without a registration the closing succeeds and skips that step, where an unreachable
    // service would have made it fail.
    reg.executeNative(QStringLiteral("DELETE FROM \"vorna_mat.integracao_recurso\" WHERE id_integracao_api "
                                     "IN (SELECT id_integracao_api FROM "
                                     "\"vorna_mat.integracao_api\" WHERE nome = 'ECOTRACE'); DELETE FROM "
                                     "\"vorna_mat.integracao_api\" WHERE "
                                     "nome = 'ECOTRACE'"));
    // The order is not marked with integrate(), so the maker's service has nothing to receive
    // either, and the list of calls can be expected to be completely empty.
    addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    auto w = open();
    pressClosing(*w);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(stamps(), QStringList{QStringLiteral("VORNA@")});
    EXPECT_TRUE(services.calls().empty());
}

// A day whose lots came in through the integration API stays closed. The refusal is checked twice,
// at the window's button and at the server procedure called directly.
TEST_F(FechamentoEscalaTest, ADayFromTheIntegrationApiIsNotReopened) {
    Services services(false);
    pointServicesAt(services.base());
    const int64_t a = addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    integrate(a);
    // Marks the lot as coming from the API and stamps it in one statement, so the window opens on
    // a closed day. testDay() - 0.25 is 18:00 of the day before. As the order is integrated, an
    // undo would normally send a withdrawal, so the empty call list below means something.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate\" SET id_lote_abate_integra = 'API-77', usuario_fechamento "
             "= 'VORNA', data_fechamento = %1 WHERE id_lote_abate = %2")
             .arg(testDay() - 0.25)
             .arg(a));
    auto w = open();
    // If the window did not see the day as closed, the press would close it and test something
    // else.
    ASSERT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
    pressClosing(*w);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(messageTexts(), (QStringList{kConfirmacaoDesfazer, kOrigemIntegracao}));
    EXPECT_EQ(dialogs->messages().back().icon, Dialogs::Icon::Error);
    EXPECT_EQ(stamps(), QStringList{QStringLiteral("VORNA@")});
    EXPECT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
    EXPECT_TRUE(services.calls().empty());
    // The server refuses it as well, whoever asks.
    EXPECT_THROW(conn().execute(QStringLiteral("begin vorna_pec.pkg_lote_abate.desfaz_fechamento_escala(1, "
                                               ":d, 1); end;"),
                                db::Params{{QStringLiteral("d"), db::Value(testDate())}}),
                 db::Error);
    EXPECT_EQ(stamps(), QStringList{QStringLiteral("VORNA@")});
}

// Runs the closing again and again and lets statement 1, then 2, then 3 and so on fail, until a
// run needs fewer than n statements. Whatever statement breaks, stamps and forecast must agree,
// and the maker's service must not be left with a closing the plant did not keep.
TEST_F(FechamentoEscalaTest, EveryStatementOfTheClosingFailingInTurn) {
    Services services(false);
    pointServicesAt(services.base());
    addForecast();
    const int64_t a =
        addLot({.sequencia = 2, .numero = QStringLiteral("7"), .chegada = at(testDay() - 1, 8)});
    const int64_t b =
        addLot({.sequencia = 5, .numero = QStringLiteral("9"), .chegada = at(testDay() - 1, 9)});
    integrate(a);
    integrate(b);
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE(n);
        // Puts the two lots back to open with sequences 2 and 5, since an earlier round may have
        // renumbered or even closed them. Each round thus starts from the same state.
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.lote_abate\" SET usuario_fechamento = NULL, data_fechamento = NULL, "
                 "sequencia = CASE id_lote_abate WHEN %1 THEN 2 ELSE 5 END WHERE id_lote_abate IN (%1, %2)")
                 .arg(a)
                 .arg(b));
        exec(QStringLiteral("UPDATE \"vorna_fin.previsao_escala_empresa\" SET situacao = 'A' WHERE "
                            "id_previsao_escala_empresa = 900"));
        // Opened before the fault is set, so the statements that load the window are not counted
        // and n refers to the press alone.
        auto w = open();
        errors.clear();
        // One server serves all rounds, so the requests of this round are those beyond this count.
        const size_t makerBefore = services.to(kMaker).size();
        bool fired = false;
        {
            // The block ends the fault before the checks below run their own queries, which could
            // otherwise hit it. fired() is read inside, while the object still exists.
            FailingStatement failing(conn(), n);
            pressClosing(*w);
            fired = failing.fired();
        }
        const QStringList s = stamps();
        const bool closed = s == QStringList{QStringLiteral("VORNA@"), QStringLiteral("VORNA@")};
        const auto maker = services.to(kMaker);
        // The press finished before its n-th statement, so nothing failed. This is the normal
        // closing, and it ends the walk.
        if (!fired) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
            break;
        }
        // All or nothing: both lots closed with the forecast, or neither.
        EXPECT_TRUE(closed || s == (QStringList{QString(), QString()})) << s.join(u',').toStdString();
        EXPECT_EQ(forecast(), closed ? QStringLiteral("F") : QStringLiteral("A"));
        const auto seq = sequences();
        // The renumbering commits on its own, so a failure leaves either the old sequences or the
        // new ones, but never a mix such as 1 and 5.
        EXPECT_TRUE(seq == (std::vector<int64_t>{1, 2}) || seq == (std::vector<int64_t>{2, 5}));
        // A failure after the commit leaves the day closed, and the closing sent to the maker's
        // service then rightly stands. The checks below are for a closing that was not kept.
        if (closed) continue; // failed after the commit: only the window's reading of it
        EXPECT_EQ(w->SpeedButton4->text(), kCaptionFechar);
        // A closing the maker's service may have got and the plant did not keep is withdrawn:
        // its last word on the day is a withdrawal.
        const size_t sent = maker.size() - makerBefore;
        // The first test also guards back(), which must not be called on an empty list.
        EXPECT_TRUE(sent == 0 || maker.back().method == "POST") << sent;
        EXPECT_LE(sent, 2u);
        // Ends the test if the fault keeps firing while the day stays open, instead of looping on.
        ASSERT_LT(n, 400) << "the walk does not end";
    }
    // Ensures that at least five rounds really had a failing statement. If faults were no longer
    // injected, the first round would succeed and the test would prove nothing.
    EXPECT_GT(n, 5);
}

// In day order the lots belong to orders A, A, B, A, C. Neighbours of the same order form one run,
// which gives the four runs A, B, A, C.
TEST_F(FechamentoEscalaTest, MonitoringAsksOncePerRunOfAnOrderAndForEachFarm) {
    Services services(false);
    pointServicesAt(services.base());
    const int64_t a1 = addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    const int64_t orderA = orderOf(a1);
    addLotOfOrder(orderA, 2, QStringLiteral("1"));
    const int64_t b = addLot({.sequencia = 3, .chegada = at(testDay() - 1, 8)});
    addLotOfOrder(orderA, 4, QStringLiteral("1"));
    const int64_t c = addLot({.sequencia = 5, .chegada = at(testDay() - 1, 8)});
    const int64_t farmB =
        scalar(QStringLiteral("SELECT MAX(id_propriedade_rural) FROM \"vorna_pec.propriedade_rural\""))
            .toInt();
    // Gives order C a receiving farm besides its own, so it needs two requests where the other
    // orders need one.
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_propriedade_rural_receb = %1 WHERE "
                        "id_ordem_compra_gado = %2")
             .arg(farmB)
             .arg(orderOf(c)));
    const int64_t farmA =
        scalar(QStringLiteral("SELECT id_propriedade_rural FROM \"vorna_pec.ordem_compra_gado\" "
                              "WHERE id_ordem_compra_gado = %1")
                   .arg(orderA))
            .toInt();
    // With the same farm in both places, order C would not show the request per farm.
    ASSERT_NE(farmA, farmB);
    // When order A comes up again, its request 9876 is asked for instead of filed anew. The answer
    // moves the request to situation 2, and the monitoring reply below then supplies the id 555
    // and situation 1. Together they make the "2|555|1|VORNA" expected later.
    services.reply(
        "/api/solicitacao/consulta/9876",
        {200,
         R"([{"status":"Respondida","status_solicitacao":"2","data_conclusao":"2026-01-30 10:00:00"}])"});
    services.reply("/api/monitoramento/9876", {200, R"([{"situacao":"1","id":555}])"});
    auto w = open();
    // Changed behind the window's back, after it has loaded. The new text can appear in the list
    // only if the list is read again.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate\" SET observacoes = 'lida de novo' WHERE id_lote_abate = %1")
             .arg(b));
    w->B_SolicitarMonitoramento->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();

    // Order A, order B, order A again (its open request asked again), order C for both farms.
    EXPECT_EQ(services.to(kNpAuth).size(), 5u);
    EXPECT_EQ(services.to(kNpSolicitacao).size(), 4u);
    EXPECT_EQ(services.to("/api/solicitacao/consulta/9876").size(), 1u);
    // Only the number of rows is used. Order A must have a single row although it was visited
    // twice.
    const auto rows = [&](int64_t order) {
        return server::nativeQuery(
                   conn(), QStringLiteral("SELECT id_propriedade_rural || '|' || id_solicitacao || '|' || "
                                          "situacao_solicitacao || '|' || COALESCE(id_monitoramento, '') || "
                                          "'|' || situacao_monitoramento || '|' || usuario_solicitacao FROM "
                                          "\"vorna_pec.ordem_compra_monitoramento\" WHERE "
                                          "id_ordem_compra_gado = %1 ORDER BY id_propriedade_rural")
                               .arg(order))
            .rows.size();
    };
    EXPECT_EQ(rows(orderA), 1u);
    EXPECT_EQ(rows(orderOf(b)), 1u);
    EXPECT_EQ(rows(orderOf(c)), 2u);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT situacao_solicitacao || '|' || id_monitoramento || '|' || "
                              "situacao_monitoramento || '|' || usuario_solicitacao FROM "
                              "\"vorna_pec.ordem_compra_monitoramento\" WHERE id_ordem_compra_gado = %1")
                   .arg(orderA))
            .toString(),
        QStringLiteral("2|555|1|VORNA"));
    // Two rows for order C could also be the same farm twice, so the receiving farm is looked up
    // by itself.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.ordem_compra_monitoramento\" WHERE "
                                    "id_ordem_compra_gado = %1 AND id_propriedade_rural = %2")
                         .arg(orderOf(c))
                         .arg(farmB))
                  .toInt(),
              1);
    // The list was read again.
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(b)));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("OBSERVACOES")).toString(), QStringLiteral("lida de novo"));
}

// A refusal by the service is an outcome to store and not an error to raise, so the error list
// stays empty for the three cases. A database failure, tested at the end, does reach the error
// handler. The list is read again either way.
TEST_F(FechamentoEscalaTest, AFailedMonitoringRequestIsStoredAsSuchAndTheListIsStillReadAgain) {
    Services services(false);
    pointServicesAt(services.base());
    struct Case {
        const char* what;
        Reply auth;
        Reply solicitacao;
    };
    // The second case is a refusal inside a response with status 200, so the "error" field has to
    // be read and not just the HTTP status.
    const Case cases[] = {
        {"login refused", {401, R"({"message":"Usuário ou senha inválidos"})"}, {}},
        {"request refused",
         {200, R"({"X-Token":"np-tok-1"})"},
         {200, R"({"error":true,"message":"CAR inválido"})"}},
        {"server error", {200, R"({"X-Token":"np-tok-1"})"}, {500, "erro interno"}},
    };
    // One lot serves all cases, so the stored attempts add up: after the third case there are
    // three rows for its order.
    const int64_t lot = addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    int attempts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.reply(kNpAuth, c.auth);
        services.reply(kNpSolicitacao, c.solicitacao);
        auto w = open();
        // Stored after the window has loaded, with a different text per case, so each round proves
        // its own reading of the list.
        exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET observacoes = '%1' WHERE id_lote_abate = %2")
                 .arg(QString::fromLatin1(c.what))
                 .arg(lot));
        errors.clear();
        w->B_SolicitarMonitoramento->trigger();
        EXPECT_TRUE(errors.empty());
        // The attempt is stored as a request with insufficient data and the service's reason;
        // it is not open, so the next click files a new one.
        ++attempts;
        const db::QueryResult rows = server::nativeQuery(
            conn(), QStringLiteral(
                        "SELECT situacao_solicitacao, id_solicitacao, mensagem FROM "
                        "\"vorna_pec.ordem_compra_monitoramento\" WHERE id_ordem_compra_gado = %1 ORDER BY "
                        "id_ordem_compra_monitoramento DESC")
                        .arg(orderOf(lot)));
        // Asserted, because the lines below read row 0, which is the newest attempt thanks to the
        // descending order. The missing request id shows that the service never accepted it.
        ASSERT_EQ(rows.rows.size(), size_t(attempts));
        EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("3"));
        EXPECT_TRUE(rows.rows[0][1].isNull());
        EXPECT_FALSE(rows.rows[0][2].toString().isEmpty());
        EXPECT_EQ(w->MainTable->value(QStringLiteral("OBSERVACOES")).toString(), QString::fromLatin1(c.what));
    }
    // A database failure in the middle still frees the client and reads the list again.
    services.reply(kNpAuth, {200, R"({"X-Token":"np-tok-1"})"});
    // The service answers well again, so the failure that follows can only come from the database.
    services.reply(kNpSolicitacao, {200, R"({"error":false,"status_solicitacao":"0","insert_id":9876})"});
    auto w = open();
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate\" SET observacoes = 'depois da falha' WHERE id_lote_abate = %1")
             .arg(lot));
    // A SQLite trigger that aborts each insert into the request table. It is created after the
    // refused cases, which need their inserts to work, and its text is what the error handler must
    // receive.
    exec(QStringLiteral(
        "CREATE TRIGGER recusa_monitoramento BEFORE INSERT ON \"vorna_pec.ordem_compra_monitoramento\" "
        "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END"));
    errors.clear();
    w->B_SolicitarMonitoramento->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("gravação recusada"))) << errors.front().toStdString();
    EXPECT_EQ(w->MainTable->value(QStringLiteral("OBSERVACOES")).toString(),
              QStringLiteral("depois da falha"));
}

// The export writes the schedule rows and a history row, and the history locks the day. The same
// walk as for the closing lets each statement fail in turn and expects that nothing is written and
// nothing locked until a run gets through.
TEST_F(FechamentoEscalaTest, ExportToInacLocksTheDayOnlyOnceItWentThrough) {
    addLot({.sequencia = 1, .chegada = at(testDay() - 1, 8)});
    addLot({.linha = 2, .sequencia = 1, .chegada = at(testDay() - 1, 8)});
    // Packs two counts into one number: schedule rows times ten plus history rows. Two lots and
    // one history row give 2 * 10 + 1 = 21, and 0 means that neither table has a row for the day.
    const auto exported = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"inac.escala_abate\" WHERE data_abate = %1")
                          .arg(testDay()))
                       .toInt() *
                   10 +
               scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM \"inac.historico_exportacao_escala\" WHERE data_abate = %1")
                          .arg(testDay()))
                   .toInt();
    };
    // Every statement of the export failing in turn: nothing written, the buttons as they were.
    int n = 1;
    // No reset is needed between rounds: a failed export leaves no rows, which is checked each
    // time, so the next round starts from the same state.
    for (;; ++n) {
        SCOPED_TRACE(n);
        auto w = open();
        ASSERT_TRUE(w->B_Exportar->isVisible());
        ASSERT_TRUE(w->B_Exportar->isEnabled());
        errors.clear();
        dialogs->clear();
        bool fired = false;
        {
            // Set after open() and dropped before the checks, so neither the loading of the window
            // nor the counting queries meet the fault.
            FailingStatement failing(conn(), n);
            dialogs->answer(Dialogs::Yes);
            w->B_Exportar->trigger();
            fired = failing.fired();
        }
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("Deseja exportar a escala de abate de 31/01/2026 ?")});
        if (!fired) {
            EXPECT_TRUE(errors.empty());
            // Both lines of the company, and the history that locks the day.
            EXPECT_EQ(exported(), 21);
            EXPECT_FALSE(w->B_Exportar->isEnabled());
            EXPECT_FALSE(w->B_Novo->isEnabled());
            EXPECT_FALSE(w->SpeedButton1->isEnabled());
            break;
        }
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(exported(), 0);
        EXPECT_TRUE(w->B_Exportar->isEnabled());
        EXPECT_TRUE(w->B_Novo->isEnabled());
        ASSERT_LT(n, 100);
    }
    // At least two statements must have failed in turn, or the walk would not have tested a partly
    // done export.
    EXPECT_GT(n, 2);
    // Opened again: the day stays locked.
    auto w = open();
    EXPECT_FALSE(w->B_Novo->isEnabled());
    EXPECT_FALSE(w->B_Exportar->isEnabled());
    // Answered No: nothing is exported.
    exec(QStringLiteral(
        "DELETE FROM \"inac.historico_exportacao_escala\"; DELETE FROM \"inac.escala_abate\""));
    // The window keeps its buttons locked from the last reading, so it has to be opened again
    // after the history is deleted.
    w = open();
    dialogs->answer(Dialogs::No);
    w->B_Exportar->trigger();
    EXPECT_EQ(exported(), 0);
    EXPECT_TRUE(w->B_Exportar->isEnabled());
}

// Goes through a planner's day on the demo data without preparing lots: closing, log tool, undo,
// monitoring and export, one after another in a single window. Each step needs the state the one
// before it left.
TEST_F(FechamentoEscalaTest, APlannerClosesTomorrowsDemoScheduleAndSeesTheCallsInTheLogTool) {
    Services services(false);
    pointServicesAt(services.base());
    // slaughterDate() gives a day number. The texts need the date as dd/MM/yyyy, while the queries
    // take the number itself.
    const QDate tomorrow = db::fromDayNumber(slaughterDate()).date();
    const QString day = tomorrow.toString(QStringLiteral("dd/MM/yyyy"));
    auto w = open();
    // Setting the date does not replace the search; the lots of that day are loaded by the trigger
    // below.
    w->AdrockDateTimeEdit1->setDate(tomorrow);
    w->B_Localiza->trigger();
    ASSERT_GT(w->MainTable->recordCount(), 1);
    ASSERT_TRUE(w->SpeedButton4->isEnabled());

    pressClosing(*w);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(w->SpeedButton4->text(), kCaptionDesfazerFechar);
    EXPECT_EQ(services.to(kMaker).size(), 1u);
    EXPECT_EQ(services.to(kEcoEscala).size(), 1u);

    // The log tool runs as a process of its own on the same plant while the window is still open,
    // so it can list only what the closing has really committed.
    QProcess tool;
    tool.start(QStringLiteral(VORNA_DB_TOOL), {QStringLiteral("log"), QStringLiteral("list"), plantPath()});
    // Waits up to 60 seconds and also fails if the tool could not be started. Exit code and output
    // are read only after that.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString listed = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(listed.contains(QStringLiteral("enviarEscalaAbate (Data Abate)"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(day)) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Data da Escala: ") + day)) << listed.toStdString();

    // The day is closed now, so this press is the undo. It brings the second call to the maker's
    // service, the withdrawal.
    pressClosing(*w);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(w->SpeedButton4->text(), kCaptionFechar);
    EXPECT_EQ(services.to(kMaker).size(), 2u);

    w->B_SolicitarMonitoramento->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_FALSE(services.to(kNpSolicitacao).empty());

    // The day is open again at this point, and the export does not require a closing. Its history
    // row is what disables the button for new lots in the last check.
    dialogs->answer(Dialogs::Yes);
    w->B_Exportar->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM \"inac.historico_exportacao_escala\" WHERE data_abate = %1")
                         .arg(slaughterDate()))
                  .toInt(),
              1);
    EXPECT_FALSE(w->B_Novo->isEnabled());
}

} // namespace schedule::test
