// vorna-services-sim as ./dev.sh run starts it: its options, the answers the module expects of
// each service, and its end on SIGTERM.
#include "LoopbackServer.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>

namespace e2e {

namespace {

int run(const QStringList& args, QString* out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VORNA_SERVICES_SIM), args);
    if (!p.waitForFinished(10000)) return -1;
    *out = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

} // namespace

TEST(ServicesSim, OptionsAreCheckedAndHelpIsPortuguese) {
    QString out;
    ASSERT_EQ(run({QStringLiteral("--help")}, &out), 0);
    for (const char* option : {"--maker", "--webhook", "--niceplanet", "--ecotrace", "--bind"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(option))) << option << out.toStdString();
    const struct {
        QStringList args;
        const char* says;
    } refused[] = {
        {{QStringLiteral("--nada")}, "desconhecida"},
        {{QStringLiteral("--maker"), QStringLiteral("0")}, "--maker precisa de uma porta"},
        {{QStringLiteral("--ecotrace"), QStringLiteral("abc")}, "--ecotrace precisa de uma porta"},
        {{QStringLiteral("sobra")}, "argumento não reconhecido"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(run(c.args, &out), 2) << c.says;
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
    }
}

TEST(ServicesSim, EachServiceAnswersAsTheModuleExpectsAndSigtermEndsIt) {
    const int ports[] = {testing_support::closedPort(), testing_support::closedPort(),
                         testing_support::closedPort(), testing_support::closedPort()};
    QProcess sim;
    sim.start(QStringLiteral(VORNA_SERVICES_SIM),
              {QStringLiteral("--maker"), QString::number(ports[0]), QStringLiteral("--webhook"),
               QString::number(ports[1]), QStringLiteral("--niceplanet"), QString::number(ports[2]),
               QStringLiteral("--ecotrace"), QString::number(ports[3])});
    ASSERT_TRUE(sim.waitForStarted(5000));
    for (int i = 0; i < 4; ++i) {
        while (sim.canReadLine() == false && sim.waitForReadyRead(5000)) {
        }
        ASSERT_TRUE(sim.readLine().startsWith("serviço ")) << i;
    }
    const struct {
        int port;
        const char* method;
        const char* path;
        const char* answer;
    } calls[] = {
        {ports[0], "PUT", "/api/recebimento", R"("result":1)"},
        {ports[0], "POST", "/api/escala-abate", R"("result":1)"},
        {ports[1], "POST", "/webhooks/recebimento-animais", R"("status":"OK")"},
        {ports[2], "POST", "/api/autenticacao", R"("X-Token")"},
        {ports[2], "POST", "/api/solicitacao", R"("status_solicitacao":"0")"},
        {ports[3], "POST", "/Ecotrace/Autenticacao", R"("token")"},
        {ports[3], "POST", "/escala-abate", R"("success":true)"},
    };
    for (const auto& c : calls) {
        httplib::Client client("127.0.0.1", c.port);
        const httplib::Result r = std::string(c.method) == "PUT"
                                      ? client.Put(c.path, "{}", "application/json")
                                      : client.Post(c.path, "{}", "application/json");
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 200) << c.path;
        EXPECT_NE(r->body.find(c.answer), std::string::npos) << c.path << " " << r->body;
    }
    ::kill(pid_t(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    // Every call was listed.
    const QString listed = QString::fromUtf8(sim.readAll());
    EXPECT_TRUE(listed.contains(QStringLiteral("PUT /api/recebimento 200"))) << listed.toStdString();
    EXPECT_EQ(listed.count(QStringLiteral(" 200")), 7) << listed.toStdString();
}

} // namespace e2e
