// vorna-db: the plant database tool of the plant's IT staff.
#include "db/Connection.h"
#include "host/PlantServer.h"
#include "integrations/LogReplay.h"
#include "server/DemoPlant.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"
#include "server/Users.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <termios.h>
#include <unistd.h>

namespace {

enum ExitCode { kOk = 0, kUsage = 2, kMissingFile = 3, kLocked = 4, kBadStatement = 5, kFailure = 1 };

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << QStringLiteral(
        "Uso: vorna-db COMANDO ARQUIVO [opções]\n"
        "  init ARQUIVO                   cria (ou atualiza) o esquema do banco da planta\n"
        "  demo ARQUIVO                   cria a planta de demonstração num arquivo novo\n"
        "  generate ARQUIVO [--years N] [--days N]\n"
        "                                 gera uma planta sintética grande (padrão: 5 anos)\n"
        "  sql ARQUIVO \"COMANDO\" [--show-secrets]\n"
        "                                 executa um comando no dialeto do módulo e mostra as linhas\n"
        "                                 (colunas de senhas e tokens mascaradas, salvo --show-secrets)\n"
        "  user add ARQUIVO NOME [--supervisor]\n"
        "  user passwd ARQUIVO NOME       a senha é lida do terminal, sem eco\n"
        "  log list ARQUIVO [--pending]   lista o log de integração (só as pendentes com --pending)\n"
        "  log replay ARQUIVO ID          repete uma vez a chamada pendente da linha ID do log\n");
    err().flush();
    return kUsage;
}

// Refuses a file that is not there (commands other than init, demo and generate never create one).
std::unique_ptr<db::Connection> openExisting(const QString& path) {
    if (!QFileInfo::exists(path)) {
        err() << QStringLiteral("Erro: o arquivo %1 não existe.\n").arg(path);
        err().flush();
        std::exit(kMissingFile);
    }
    db::Connection::Options o;
    o.create = false;
    o.busyTimeoutMs = 2000;
    return db::Connection::open(path, o);
}

bool isLocked(const db::DatabaseError& e) {
    const int primary = e.code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int reportDatabaseError(const db::DatabaseError& e, int otherwise) {
    if (isLocked(e)) {
        err() << QStringLiteral("Erro: o banco de dados está bloqueado por outro programa; tente novamente "
                                "quando ele terminar.\n");
        err().flush();
        return kLocked;
    }
    if (otherwise == kBadStatement)
        err() << QStringLiteral("Erro no comando: %1\n").arg(e.message());
    else
        err() << QStringLiteral("Erro: %1\n").arg(e.message());
    err().flush();
    return otherwise;
}

QString readPassword(const QString& prompt) {
    const bool tty = isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        err() << prompt;
        err().flush();
        tcgetattr(STDIN_FILENO, &old);
        termios noEcho = old;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        err() << QLatin1Char('\n');
        err().flush();
    }
    return QString::fromUtf8(line.c_str()).trimmed();
}

QString newPassword() {
    const QString a = readPassword(QStringLiteral("Senha: "));
    if (a.isEmpty()) throw db::ValidationError(QStringLiteral("A senha não pode ser vazia."));
    if (isatty(STDIN_FILENO) && readPassword(QStringLiteral("Repita a senha: ")) != a)
        throw db::ValidationError(QStringLiteral("As senhas não conferem."));
    return a;
}

// Columns whose values are secrets: shown masked unless the user asks for them.
bool isSecretColumn(const QString& name) {
    const QString n = name.toLower();
    return n.contains(u"senha") || n.contains(u"password") || n.contains(u"token");
}

void printTable(const db::QueryResult& r, bool showSecrets) {
    const int n = int(r.columns.size());
    std::vector<QStringList> cells;
    std::vector<int> width(size_t(n), 0);
    for (int c = 0; c < n; ++c)
        width[size_t(c)] = int(r.columns[c].size());
    for (const auto& row : r.rows) {
        QStringList line;
        for (int c = 0; c < n; ++c) {
            const db::Value& v = row[size_t(c)];
            QString t = v.isNull() ? QString()
                        : v.type() == db::FieldType::Blob
                            ? QStringLiteral("<blob %1 bytes>").arg(v.toBlob().size())
                            : v.toString();
            if (!showSecrets && !v.isNull() && isSecretColumn(r.columns[c])) t = QStringLiteral("********");
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            width[size_t(c)] = std::max(width[size_t(c)], int(t.size()));
            line << t;
        }
        cells.push_back(line);
    }
    const auto rule = [&] {
        QString s = QStringLiteral("+");
        for (int w : width)
            s += QString(w + 2, QLatin1Char('-')) + QLatin1Char('+');
        out() << s << '\n';
    };
    const auto numeric = [&](int c) {
        return r.types[size_t(c)] == db::FieldType::Integer || r.types[size_t(c)] == db::FieldType::Float;
    };
    rule();
    out() << '|';
    for (int c = 0; c < n; ++c)
        out() << ' ' << r.columns[c].leftJustified(width[size_t(c)]) << " |";
    out() << '\n';
    rule();
    for (const QStringList& line : cells) {
        out() << '|';
        for (int c = 0; c < n; ++c)
            out() << ' '
                  << (numeric(c) ? line[c].rightJustified(width[size_t(c)])
                                 : line[c].leftJustified(width[size_t(c)]))
                  << " |";
        out() << '\n';
    }
    rule();
    out() << QStringLiteral("(%1 linha%2)\n")
                 .arg(r.rows.size())
                 .arg(r.rows.size() == 1 ? QString() : QStringLiteral("s"));
}

int cmdSql(const QString& path, const QString& statement, bool showSecrets) {
    auto c = openExisting(path);
    server::InstallOptions o;
    o.createOrUpgrade = false;
    server::install(*c, o);
    vorna::host::installPlantServerObjects(*c);
    try {
        // The session a host would open: its language settings and the first company its user sees.
        db::CallArgs none({}, {});
        c->callProcedure(QStringLiteral("vorna.set_nls_parameters"), none);
        db::Statement first = c->prepareNative(
            QStringLiteral("SELECT MIN(codigo_empresa) FROM \"vorna.usuario_empresa\" WHERE username = :U"));
        first.bind(db::Params{{QStringLiteral("U"), c->user()}});
        if (first.next() && !first.value(0).isNull())
            c->setSessionValue(QStringLiteral("EMPRESA"), first.value(0));
        const QString trimmed = statement.trimmed();
        const bool query = trimmed.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) ||
                           trimmed.startsWith(QStringLiteral("with"), Qt::CaseInsensitive);
        if (query) {
            printTable(c->query(statement), showSecrets);
        } else {
            db::Transaction tx(*c);
            const int n = c->execute(statement);
            tx.commit();
            out() << QStringLiteral("%1 linha%2 alterada%2.\n")
                         .arg(n)
                         .arg(n == 1 ? QString() : QStringLiteral("s"));
        }
    } catch (const db::DatabaseError& e) {
        return reportDatabaseError(e, kBadStatement);
    }
    return kOk;
}

int run(const QStringList& args) {
    if (args.size() < 2) return usage();
    const QString cmd = args[0];
    if (cmd == u"init") {
        auto c = db::Connection::open(args[1]);
        const int before = server::createOrUpgrade(*c);
        vorna::host::installPlantServer(*c);
        if (before == 0)
            out() << QStringLiteral("Banco da planta criado em %1 (esquema %2).\n")
                         .arg(args[1])
                         .arg(server::kSchemaVersion);
        else if (before < server::kSchemaVersion)
            out() << QStringLiteral("Esquema atualizado da versão %1 para a %2.\n")
                         .arg(before)
                         .arg(server::kSchemaVersion);
        else
            out() << QStringLiteral("O esquema já está na versão %1.\n").arg(before);
        return kOk;
    }
    if (cmd == u"demo") {
        QElapsedTimer t;
        t.start();
        auto c = db::Connection::open(args[1]);
        vorna::host::installPlantServer(*c);
        server::DemoOptions o;
        o.modulePassword = qEnvironmentVariable("VORNA_DEMO_SENHA_MODULO");
        o.supervisorPassword = qEnvironmentVariable("VORNA_DEMO_SENHA_SUPERVISOR");
        const server::DemoInfo info = server::buildDemoPlant(*c, o);
        out() << QStringLiteral("Planta de demonstração criada em %1: %2 linhas em %3 ms; abate de %4.\n")
                     .arg(args[1])
                     .arg(info.rows)
                     .arg(t.elapsed())
                     .arg(db::fromDayNumber(info.slaughterDate).toString(QStringLiteral("dd/MM/yyyy")));
        if (o.modulePassword.isEmpty() || o.supervisorPassword.isEmpty())
            out() << QStringLiteral("Usuários: %1 (senha %2) e %3 (senha %4). Anote as senhas: elas não "
                                    "ficam gravadas em claro.\n")
                         .arg(info.moduleUser,
                              o.modulePassword.isEmpty() ? info.modulePassword : QStringLiteral("informada"),
                              info.supervisorUser,
                              o.supervisorPassword.isEmpty() ? info.supervisorPassword
                                                             : QStringLiteral("informada"));
        // The services' own accounts, shown this once: each service has a password of its own.
        for (const server::DemoService& sv : info.services)
            out() << QStringLiteral("Serviço %1 (%2): usuário %3, senha %4\n")
                         .arg(sv.nome, sv.url, sv.usuario, sv.senha);
        return kOk;
    }
    if (cmd == u"generate") {
        server::SyntheticOptions o;
        for (qsizetype i = 2; i < args.size(); ++i) {
            bool ok = false;
            if ((args[i] == u"--years" || args[i] == u"--days") && i + 1 < args.size()) {
                const int n = args[i + 1].toInt(&ok);
                if (!ok || n <= 0) {
                    err() << QStringLiteral("Erro: número inválido para %1: %2\n").arg(args[i], args[i + 1]);
                    return kUsage;
                }
                if (args[i] == u"--years")
                    o.days = n * 365;
                else
                    o.days = n;
                ++i;
            } else {
                return usage();
            }
        }
        auto c = db::Connection::open(args[1]);
        vorna::host::installPlantServer(*c);
        const server::SyntheticReport r = server::generateSyntheticPlant(*c, o);
        out() << QStringLiteral("Planta sintética: %1 dias, %2 linhas em %3 s (%4 linhas por segundo).\n")
                     .arg(o.days)
                     .arg(r.rows)
                     .arg(r.seconds, 0, 'f', 1)
                     .arg(qint64(r.rows / std::max(r.seconds, 1e-9)));
        return kOk;
    }
    if (cmd == u"sql") {
        const bool showSecrets = args.size() == 4 && args[3] == u"--show-secrets";
        if (args.size() != 3 && !showSecrets) return usage();
        return cmdSql(args[1], args[2], showSecrets);
    }
    if (cmd == u"user") {
        if (args.size() < 4) return usage();
        const QString sub = args[1], path = args[2], name = args[3];
        auto c = openExisting(path);
        vorna::host::installPlantServer(*c);
        if (sub == u"add") {
            const bool supervisor = args.size() > 4 && args[4] == u"--supervisor";
            const QString password = newPassword();
            server::addUser(*c, name, password, supervisor);
            out() << QStringLiteral("Usuário %1 criado.\n").arg(name.trimmed().toUpper());
            return kOk;
        }
        if (sub == u"passwd") {
            if (!server::userExists(*c, name)) {
                err() << QStringLiteral("Erro: o usuário %1 não existe.\n").arg(name.trimmed().toUpper());
                return kFailure;
            }
            server::setPassword(*c, name, newPassword());
            out() << QStringLiteral("Senha de %1 alterada.\n").arg(name.trimmed().toUpper());
            return kOk;
        }
        return usage();
    }
    if (cmd == u"log") {
        if (args.size() < 3) return usage();
        const QString sub = args[1], path = args[2];
        if (sub == u"list" && (args.size() == 3 || (args.size() == 4 && args[3] == u"--pending"))) {
            auto c = openExisting(path);
            vorna::host::installPlantServer(*c);
            const auto rows = integrations::listarLog(*c, args.size() == 4);
            for (const auto& r : rows)
                out() << QStringLiteral("%1\t%2\t%3/%4\t%5\t%6\t%7%8\n")
                             .arg(r.id)
                             .arg(r.timestamp, r.api, r.recurso, r.identificador, r.chave, r.situacao,
                                  r.pendente      ? QStringLiteral(" (pendente)")
                                  : r.emRepeticao ? QStringLiteral(" (em repetição)")
                                                  : QString());
            out() << QStringLiteral("(%1 linha%2)\n")
                         .arg(rows.size())
                         .arg(rows.size() == 1 ? QString() : QStringLiteral("s"));
            return kOk;
        }
        if (sub == u"replay" && args.size() == 4) {
            bool ok = false;
            const qint64 id = args[3].toLongLong(&ok);
            if (!ok || id <= 0) {
                err() << QStringLiteral("Erro: identificador de log inválido: %1\n").arg(args[3]);
                return kUsage;
            }
            auto c = openExisting(path);
            vorna::host::installPlantServer(*c);
            const integrations::ResultadoRepeticao r = integrations::repetirLog(*c, id);
            if (!r.sucesso) {
                err() << QStringLiteral("Erro: a repetição falhou: %1\n").arg(r.texto);
                return kFailure;
            }
            out() << r.texto << '\n';
            return kOk;
        }
        return usage();
    }
    return usage();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int rc = kFailure;
    try {
        rc = run(args);
    } catch (const db::DatabaseError& e) {
        rc = reportDatabaseError(e, kFailure);
    } catch (const db::Error& e) {
        err() << QStringLiteral("Erro: %1\n").arg(e.message());
        rc = kFailure;
    } catch (const std::exception& e) {
        err() << QStringLiteral("Erro: %1\n").arg(QString::fromUtf8(e.what()));
        rc = kFailure;
    }
    out().flush();
    err().flush();
    return rc;
}
