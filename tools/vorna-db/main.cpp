// vorna-db: the plant database tool of the plant's IT staff.
#include "db/Connection.h"
#include "integrations/LogReplay.h"
#include "server/DemoPlant.h"
#include "server/PlantFile.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"
#include "server/Users.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Scripts see these numbers and usage() prints them with their meaning, so a change here needs the
// same change in that text. 130 follows the shell convention of 128 plus the signal number, SIGINT
// being 2.
enum ExitCode {
    kOk = 0,
    kFailure = 1,
    kUsage = 2,
    kMissingFile = 3,
    kLocked = 4,
    kBadStatement = 5,
    kSchemaVersion = 6,
    kInterrupted = 130,
};

// Made on first use and buffered, so main() flushes both streams before it returns. Results go
// here; prompts, the progress bar and errors go to err(), which keeps redirected output free of
// them.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// ---- The command line ------------------------------------------------------------------

struct Command {
    // Its words are matched against the start of the command line, and run(), cmdUser() and
    // cmdLog() compare the whole name again. Renaming a command therefore means changing those
    // comparisons too.
    QString name;       // "generate", "user add"
    QString arguments;  // what follows the name in the usage line
    QString summary;    // one line for the list of commands
    QString details;    // the rest of its own help
    QStringList flags;  // options without a value
    QStringList valued; // options followed by a value
    // Positional arguments after the name, the file included. No entry goes below 1, which is what
    // lets run() read the first argument unchecked.
    int minArgs = 1;
    int maxArgs = 1;
};

// The one table behind parsing, help and argument counts. It is static and constant, so the
// pointer parse() stores in Invocation::command stays valid until the program ends.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {QStringLiteral("init"),
         QStringLiteral("ARQUIVO"),
         QStringLiteral("cria o banco da planta num arquivo novo"),
         QStringLiteral("Cria o esquema da planta e o arquivo de integração ao lado dele. Um banco que já\n"
                        "existe não é alterado: o de versão anterior se atualiza com \"upgrade\".\n"),
         {},
         {},
         1,
         1},
        {QStringLiteral("upgrade"),
         QStringLiteral("ARQUIVO"),
         QStringLiteral("atualiza o esquema de um banco de versão anterior"),
         QStringLiteral("Traz o banco e o arquivo de integração para a versão deste programa, passo a\n"
                        "passo, numa transação (as linhas ficam; um passo que falha deixa o banco como\n"
                        "estava). Cria o arquivo de integração quando ele falta. Os outros comandos\n"
                        "nunca atualizam um banco.\n"),
         {},
         {},
         1,
         1},
        {QStringLiteral("demo"),
         QStringLiteral("ARQUIVO"),
         QStringLiteral("cria a planta de demonstração (arquivo novo ou banco vazio)"),
         QStringLiteral("As senhas dos usuários VORNA e SUPERVISOR vêm de VORNA_DEMO_SENHA_MODULO e\n"
                        "VORNA_DEMO_SENHA_SUPERVISOR; sem elas, são sorteadas e mostradas uma vez.\n"),
         {},
         {},
         1,
         1},
        {QStringLiteral("generate"),
         QStringLiteral("ARQUIVO [--years N | --days N]"),
         QStringLiteral("gera uma planta sintética grande (padrão: 5 anos)"),
         QStringLiteral("Carrega um histórico longo (300 ordens por dia) numa transação. Num terminal,\n"
                        "mostra o andamento: o dia alcançado, as linhas por segundo e o tempo que falta.\n"
                        "Ctrl+C interrompe sem deixar nada pela metade: um arquivo novo não é criado e um\n"
                        "banco que já existia fica como estava.\n"
                        "  --years N    N anos de histórico, até ontem\n"
                        "  --days N     N dias de histórico, até ontem\n"),
         {},
         {QStringLiteral("--years"), QStringLiteral("--days")},
         1,
         1},
        {QStringLiteral("sql"),
         QStringLiteral("ARQUIVO \"COMANDO\" [--show-secrets]"),
         QStringLiteral("executa um comando no dialeto do módulo e mostra as linhas"),
         QStringLiteral("O comando roda como na sessão do módulo (configurações de idioma, a primeira\n"
                        "empresa do usuário). Um comando que altera linhas é gravado. Se outro programa\n"
                        "estiver gravando no banco, espera até 2 segundos. Um comando que começa com \"-\"\n"
                        "vem depois de \"--\". Colunas de senhas e tokens saem mascaradas.\n"
                        "  --show-secrets   mostra as senhas e tokens como estão gravados\n"),
         {QStringLiteral("--show-secrets")},
         {},
         2,
         2},
        {QStringLiteral("user add"),
         QStringLiteral("ARQUIVO NOME [--supervisor]"),
         QStringLiteral("cria um usuário do banco"),
         QStringLiteral("O nome tem até 30 caracteres: uma letra no início e depois letras sem acento,\n"
                        "números e _ $ #. A senha é lida do terminal, sem eco (ou da entrada padrão),\n"
                        "e fica exatamente como foi digitada.\n"
                        "  --supervisor   o usuário confirma logins de outros\n"),
         {QStringLiteral("--supervisor")},
         {},
         2,
         2},
        {QStringLiteral("user passwd"),
         QStringLiteral("ARQUIVO NOME"),
         QStringLiteral("troca a senha de um usuário"),
         QStringLiteral("A senha é lida do terminal, sem eco (ou da entrada padrão).\n"),
         {},
         {},
         2,
         2},
        {QStringLiteral("log list"),
         QStringLiteral("ARQUIVO [--pending]"),
         QStringLiteral("lista o log de integração"),
         QStringLiteral("  --pending   só as linhas pendentes\n"),
         {QStringLiteral("--pending")},
         {},
         1,
         1},
        {QStringLiteral("log replay"),
         QStringLiteral("ARQUIVO ID"),
         QStringLiteral("repete uma vez a chamada pendente da linha ID do log"),
         {},
         {},
         {},
         2,
         2},
    };
    return list;
}

QString usageLine(const Command& c) {
    return QStringLiteral("vorna-db %1 %2").arg(c.name, c.arguments);
}

// The whole usage, or that of the commands of one group ("user", "log").
QString usage(const QString& group = {}) {
    QString text = QStringLiteral("Uso: vorna-db COMANDO ARQUIVO [opções]\n");
    if (group.isEmpty()) text += QStringLiteral("Ferramenta do banco de dados da planta.\n");
    text += QStringLiteral("\nComandos:\n");
    for (const Command& c : commands()) {
        // The first word of the name is its group: "user add" belongs to "user". With a group
        // given, commands of the others are left out.
        if (!group.isEmpty() && c.name.section(u' ', 0, 0) != group) continue;
        const QString head = QStringLiteral("  %1 %2").arg(c.name, c.arguments);
        // Summaries start at column 33. "  init ARQUIVO" has 14 characters and is padded on the
        // same line; the head of "generate" has 41, so its summary moves to the next line. A head
        // of exactly 33 moves too, as it would otherwise touch the summary.
        if (head.size() < 33)
            text += head.leftJustified(33) + c.summary + u'\n';
        else
            text += head + u'\n' + QString(33, u' ') + c.summary + u'\n';
    }
    text += QStringLiteral("\n  -h, --help   mostra esta ajuda; depois de um comando, a ajuda dele\n");
    if (group.isEmpty())
        text += QStringLiteral(
            "\nCódigos de saída: 0 feito, 1 outra falha, 2 uso errado, 3 arquivo inexistente, 4 banco\n"
            "bloqueado por outro programa, 5 comando recusado, 6 versão do esquema diferente da deste\n"
            "programa, 130 interrompido (Ctrl+C).\n");
    return text;
}

QString commandUsage(const Command& c) {
    // The summary is stored in lower case for the list of commands, so its first letter is raised
    // here, where it stands as a sentence.
    QString text =
        QStringLiteral("Uso: %1\n%2.\n").arg(usageLine(c), c.summary.left(1).toUpper() + c.summary.mid(1));
    if (!c.details.isEmpty()) text += u'\n' + c.details;
    text += QStringLiteral("  -h, --help   mostra esta ajuda\n");
    return text;
}

// What parse() returns. It is handed on with the command set and the number of arguments already
// checked against the command's limits.
struct Invocation {
    const Command* command = nullptr;
    QStringList arguments;
    QHash<QString, QString> options; // name -> value ("" for a flag)
    bool has(const QString& option) const { return options.contains(option); }
};

// Thrown with the exit code and what to print: help to stdout, mistakes to stderr.
struct Exit {
    // Not derived from std::exception, so among main()'s handlers just the one for Exit takes it.
    // cmdGenerate() throws it as well, for a number out of range.
    int code;
    QString text;
};

// Works in four steps: general help, the command's name, help anywhere in the rest, then options
// and arguments. Each mistake leaves by throwing Exit with kUsage, so a returned Invocation is
// complete and no file has been touched yet.
Invocation parse(const QStringList& args) {
    const auto isHelp = [](const QString& a) { return a == u"-h" || a == u"--help"; };
    if (args.isEmpty()) throw Exit{kUsage, usage()};
    if (isHelp(args[0]) || args[0] == u"help") throw Exit{kOk, usage()};
    // The command: one word, or a group and its word.
    const Command* command = nullptr;
    int used = 0;
    // Compares whole words. For "user add planta.db ANA" the words are "user" and "add", so two
    // are used and the rest is "planta.db ANA". No name in the table is the beginning of another,
    // so the first match is the sole one.
    for (const Command& c : commands()) {
        const QStringList words = c.name.split(u' ');
        if (args.size() >= words.size() && args.mid(0, words.size()) == words) {
            command = &c;
            used = int(words.size());
            break;
        }
    }
    if (!command) {
        // The space added to the word makes it match whole groups: "user" is found in "user add",
        // but "us" is not.
        const bool group = std::any_of(commands().begin(), commands().end(),
                                       [&](const Command& c) { return c.name.startsWith(args[0] + u' '); });
        if (group) {
            // "user --help" shows the group's commands and succeeds. "user" alone shows the same
            // text as a usage mistake, without an error line, since nothing unknown was typed.
            if (args.size() > 1 && isHelp(args[1])) throw Exit{kOk, usage(args[0])};
            const QString what =
                args.size() > 1
                    ? QStringLiteral("Erro: comando desconhecido: %1 %2\n\n").arg(args[0], args[1])
                    : QString();
            throw Exit{kUsage, what + usage(args[0])};
        }
        const QString what = args[0].startsWith(u'-') ? QStringLiteral("Erro: opção desconhecida: %1\n\n")
                                                      : QStringLiteral("Erro: comando desconhecido: %1\n\n");
        throw Exit{kUsage, what.arg(args[0]) + usage()};
    }
    const QStringList rest = args.mid(used);
    // Help wins over everything else on the line: "generate --help" never makes a file.
    for (const QString& a : rest) {
        // Words after "--" are plain arguments, so a statement there that reads "-h" is not taken
        // for a request for help. Before it, help wins even where an option's value would stand.
        if (a == u"--") break;
        if (isHelp(a)) throw Exit{kOk, commandUsage(*command)};
    }
    Invocation inv;
    inv.command = command;
    bool options = true;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        // The first "--" is dropped and turns options off. A second one arrives with options
        // already off and is kept as an argument.
        if (options && a == u"--") {
            options = false;
            continue;
        }
        // A lone "-" has no option name, so it counts as an argument.
        if (!options || !a.startsWith(u'-') || a.size() == 1) {
            inv.arguments << a;
            continue;
        }
        // Cut at the first "=": "--years=5" gives the name "--years" and the value "5". Further
        // "=" signs stay in the value.
        const QString name = a.section(u'=', 0, 0);
        const bool inlineValue = a.contains(u'=');
        // A flag written with a value, such as "--pending=1", fails this test and the next one,
        // and ends as an unknown option.
        if (command->flags.contains(name) && !inlineValue) {
            inv.options.insert(name, QString());
        } else if (command->valued.contains(name)) {
            if (inlineValue) {
                // insert() replaces an earlier entry, so the last of two equal options counts.
                inv.options.insert(name, a.section(u'=', 1));
            } else if (i + 1 < rest.size()) {
                // The next word is taken whatever it looks like, and the index moves past it. In
                // "--years --days" the value is "--days", which cmdGenerate() then refuses as a
                // number.
                inv.options.insert(name, rest[++i]);
            } else {
                throw Exit{kUsage, QStringLiteral("Erro: a opção %1 precisa de um valor.\n\n").arg(name) +
                                       commandUsage(*command)};
            }
        } else {
            throw Exit{kUsage,
                       QStringLiteral("Erro: opção desconhecida para %1: %2\n\n").arg(command->name, a) +
                           commandUsage(*command)};
        }
    }
    // Checked after the whole line is read, because options may stand before, between or after the
    // arguments.
    if (inv.arguments.size() < command->minArgs || inv.arguments.size() > command->maxArgs)
        throw Exit{kUsage, QStringLiteral("Erro: argumentos errados para %1.\n\n").arg(command->name) +
                               commandUsage(*command)};
    return inv;
}

// ---- Errors ------------------------------------------------------------------------------

// SQLITE_BUSY: another connection holds the lock past the wait. SQLITE_LOCKED: a statement of
// this same session is in the way (a table still being read), never another program.
int reportDatabaseError(const db::DatabaseError& e, int otherwise) {
    // SQLite's extended codes keep the primary code in the low byte. SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY; without the mask such variants would be reported as
    // ordinary failures.
    const int primary = e.code() & 0xff;
    // Being busy overrides the caller's code, so a script can tell "try again later" from a
    // refused statement, whichever command was running.
    if (primary == SQLITE_BUSY) {
        err() << QStringLiteral("Erro: o banco de dados está bloqueado por outro programa; tente novamente "
                                "quando ele terminar.\n");
        return kLocked;
    }
    if (primary == SQLITE_LOCKED) {
        err() << QStringLiteral("Erro no comando: a tabela está em uso por outro comando desta mesma sessão "
                                "(%1).\n")
                     .arg(e.message());
        // Not kLocked: waiting for another program would not help here. The result is the caller's
        // kind of failure, a bad statement or a general one.
        return otherwise == kBadStatement ? kBadStatement : kFailure;
    }
    if (otherwise == kBadStatement)
        err() << QStringLiteral("Erro no comando: %1\n").arg(e.message());
    else
        err() << QStringLiteral("Erro: %1\n").arg(e.message());
    return otherwise;
}

int reportSchemaVersion(const server::SchemaVersionError& e) {
    err() << QStringLiteral("Erro: %1\n").arg(e.message());
    // The advice depends on the direction: an older file can be brought forward by "upgrade",
    // while a newer one needs the newer program.
    if (e.older())
        err() << QStringLiteral("Atualize-o com: vorna-db upgrade ARQUIVO\n");
    else
        err() << QStringLiteral("Use a versão do programa que o criou.\n");
    return kSchemaVersion;
}

// ---- Ctrl+C ------------------------------------------------------------------------------

volatile std::sig_atomic_t gInterrupted = 0;

// A signal handler may interrupt the program at nearly any instruction, so it does no more than
// set a flag of type sig_atomic_t. Printing, throwing or closing the database must wait for
// ordinary code that reads the flag.
extern "C" void onInterrupt(int) {
    gInterrupted = 1;
}

// While it lives, Ctrl+C (and a polite kill) only asks the work to stop at its next safe point.
class InterruptRequest {
public:
    // Keeps the previous handlers of both signals for the destructor to put back. The word
    // "struct" is required, since sigaction also names the function.
    InterruptRequest() {
        struct sigaction a {};
        a.sa_handler = onInterrupt;
        sigemptyset(&a.sa_mask);
        sigaction(SIGINT, &a, &m_int);
        sigaction(SIGTERM, &a, &m_term);
    }
    // Restores the handlers but does not clear the flag: a request made during the work can still
    // be read afterwards.
    ~InterruptRequest() {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
    }
    static bool requested() { return gInterrupted != 0; }
    // Turns the request into an exception in ordinary code. Commands call it just before
    // NewPlant::place(), so unwinding removes the temporary files and main() ends with
    // kInterrupted.
    static void stopIfRequested() {
        if (requested()) throw db::Abort();
    }

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};

// ---- Progress ----------------------------------------------------------------------------

QString duration(double seconds) {
    // Rounds to whole seconds before choosing the unit, so 59.6 becomes 60 and shows as "1min00s",
    // not "60s". 3725 seconds give 1 hour and 125 left over, shown as "1h02min"; seconds are
    // dropped from one hour up.
    const qint64 s = qint64(seconds + 0.5);
    if (s >= 3600)
        return QStringLiteral("%1h%2min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
    if (s >= 60) return QStringLiteral("%1min%2s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1s").arg(s);
}

// The bar of a long load on a terminal: the day reached, rows per second and the time left.
// Quiet when standard error is not a terminal.
class ProgressBar {
public:
    // The terminal test is made once and kept. Without a terminal update() returns at once,
    // m_drawn stays false and finish() writes nothing.
    ProgressBar() : m_tty(isatty(STDERR_FILENO) == 1) {}
    // When the work throws, the bar's line is closed during unwinding, so the error main() prints
    // starts on a line of its own.
    ~ProgressBar() { finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(const server::SyntheticProgress& p) {
        if (!m_tty) return;
        // Redraws at most about ten times a second, as drawing for each call would slow the load.
        // The first call and the one for the last day always pass, so the bar does not stop short
        // of the end.
        if (m_drawn && p.day < p.days && m_clock.isValid() && m_clock.elapsed() < 100) return;
        m_clock.start();
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        const double rate = p.seconds > 0 ? p.rows / p.seconds : 0;
        // Assumes the remaining days take as long as the average so far. With 200 of 1825 days
        // done in 40 seconds, each took 0.2, and 1625 more give 325 seconds: "5min25s". Day 0 has
        // no average and would divide by zero.
        const QString left = p.day > 0
                                 ? QStringLiteral("faltam ") + duration(p.seconds / p.day * (p.days - p.day))
                                 : QStringLiteral("calculando o tempo");
        const QString text = QStringLiteral(" %1% dia %2 de %3 (%4) %5 linhas/s %6")
                                 .arg(p.days > 0 ? 100 * p.day / p.days : 100, 3)
                                 .arg(p.day)
                                 .arg(p.days)
                                 .arg(db::fromDayNumber(p.date).toString(QStringLiteral("dd/MM/yyyy")),
                                      br.toString(qint64(rate)), left);
        // Leaves room for the text, the two brackets and one free column, so the line does not
        // wrap and "\r" can return to its start. On 80 columns a text of 60 leaves a bar of 17; a
        // narrow terminal still gets 10.
        const int width = std::max(10, columns() - int(text.size()) - 3);
        // Rounds down, so the bar is full on the last day and not before: 17 * 200 / 1825 gives 1
        // mark and 16 dots. A load of zero days shows as complete.
        const int done = p.days > 0 ? int(qint64(width) * p.day / p.days) : width;
        const QString bar = u'[' + QString(done, u'#') + QString(width - done, u'.') + u']';
        // Back to the line's start, the bar, and the rest of an older, longer line cleared.
        err() << u'\r' << bar << text << QStringLiteral("\x1b[K");
        err().flush();
        m_drawn = true;
    }
    // Safe to repeat: cmdGenerate() calls it before printing its summary, and the destructor then
    // finds m_drawn false and adds no second line break.
    void finish() {
        if (!m_drawn) return;
        err() << u'\n';
        err().flush();
        m_drawn = false;
    }

private:
    static int columns() {
        winsize w{};
        // Asks again at each drawing, so a resized window is followed. A failed call or a width of
        // 20 or less falls back to 80.
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 20) return w.ws_col;
        return 80;
    }
    bool m_tty;
    bool m_drawn = false;
    QElapsedTimer m_clock;
};

// ---- Files -------------------------------------------------------------------------------

// A new plant is built under a temporary name beside the one asked for and put in place only
// when it is whole: an interrupted or failed build leaves no file with the plant's name.
class NewPlant {
public:
    // For "/dados/planta.db" and process 4321 the temporary name is
    // "/dados/planta-parcial-4321.db". It shares the target's directory because link() cannot
    // cross file systems. If the name is taken the constructor throws, the destructor does not
    // run, and the file already there is left alone.
    explicit NewPlant(QString target) : m_target(std::move(target)) {
        const QFileInfo fi(m_target);
        const QString suffix = fi.completeSuffix();
        m_temp = fi.path() + u'/' + fi.baseName() +
                 QStringLiteral("-parcial-%1").arg(QCoreApplication::applicationPid()) +
                 (suffix.isEmpty() ? QString() : u'.' + suffix);
        if (!server::createPrivateFile(m_temp))
            throw db::DatabaseError(QStringLiteral("O arquivo temporário %1 já existe.").arg(m_temp));
    }
    ~NewPlant() {
        // Unless place() got to its end, the database, its integration file and the side files
        // SQLite may leave beside each are removed. Names that do not exist just make remove()
        // return false.
        if (m_placed) return;
        for (const QString& f : {m_temp, server::integrationPathFor(m_temp)})
            for (const char* tail : {"", "-wal", "-shm", "-journal"})
                QFile::remove(f + QLatin1String(tail));
    }
    NewPlant(const NewPlant&) = delete;
    NewPlant& operator=(const NewPlant&) = delete;

    const QString& path() const { return m_temp; }

    // With every connection to the temporary files closed. An integration file already beside
    // the target (a registry left by an earlier plant) stays as it is.
    void place() {
        // An early refusal, before the integration file is linked. The check does not settle the
        // matter, since a file may still appear after it; link() decides that in putInPlace().
        if (QFileInfo::exists(m_target)) throw createdMeanwhile(m_target);
        const QString integration = server::integrationPathFor(m_temp);
        if (QFileInfo::exists(integration))
            putInPlace(integration, server::integrationPathFor(m_target), true);
        // The plant's own name comes last, so when it appears its integration file is already
        // beside it.
        putInPlace(m_temp, m_target, false);
        // Set after both files have their names. An exception before this point leaves it false,
        // and the destructor clears the temporary files.
        m_placed = true;
        // The new names reach the disk with the files.
        const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    // link() never replaces a file that appeared meanwhile.
    static void putInPlace(const QString& from, const QString& to, bool keepExisting) {
        const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
        // A rename would overwrite a file that appeared at the new name, while link() fails with
        // EEXIST. Both names point to the same data for a moment, until the old one is unlinked.
        if (::link(f.constData(), t.constData()) != 0) {
            // With keepExisting, the file already there wins and the newly built one is discarded.
            // place() asks for this for the integration file, not for the plant.
            if (errno == EEXIST && keepExisting) {
                QFile::remove(from);
                return;
            }
            if (errno == EEXIST) throw createdMeanwhile(to);
            throw db::DatabaseError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                        .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
        }
        ::unlink(f.constData());
    }
    static db::DatabaseError createdMeanwhile(const QString& file) {
        return db::DatabaseError(
            QStringLiteral(
                "O arquivo %1 foi criado por outro programa enquanto este trabalhava; o novo não foi "
                "gravado.")
                .arg(file));
    }

    QString m_target;
    QString m_temp;
    bool m_placed = false;
};

// An existing plant file, as every command but the creating ones takes it: never created,
// never upgraded, refused when it (or its integration file) is missing or of another version.
std::unique_ptr<db::Connection> openPlant(const QString& path) {
    // Tested ahead of the opening, so a mistyped path ends with kMissingFile and its own message
    // instead of a database error.
    if (!QFileInfo::exists(path))
        throw server::MissingFileError(QStringLiteral("o arquivo %1 não existe.").arg(path));
    db::Connection::Options o;
    o.create = false;
    o.busyTimeoutMs = 2000;
    auto c = db::Connection::open(path, o);
    // Comes before install(), so a file of another version is refused before anything else is done
    // with it. main() turns the refusal into kSchemaVersion and the advice that goes with it.
    server::requireCurrentSchema(*c);
    const QString integration = server::integrationPathFor(path);
    if (!QFileInfo::exists(integration))
        throw server::MissingFileError(
            QStringLiteral("o arquivo de integração %1 não existe; \"vorna-db upgrade %2\" "
                           "cria um novo, vazio.")
                .arg(integration, path));
    server::InstallOptions io;
    // The same install() that builds a new plant is called here with creating and upgrading
    // switched off.
    io.createOrUpgrade = false;
    server::install(*c, io);
    return c;
}

// ---- Passwords ---------------------------------------------------------------------------

// The password exactly as typed: only the end of the line goes.
QString readPassword(const QString& prompt) {
    // Without a terminal there is no prompt and no echo to change: one line is read from standard
    // input, so a script can pipe the password in.
    const bool tty = isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        err() << prompt;
        err().flush();
        // The old settings are kept whole and a copy loses just ECHO, so the rest of the
        // terminal's behaviour stays as the user had it. TCSAFLUSH also drops anything typed
        // before the prompt.
        tcgetattr(STDIN_FILENO, &old);
        termios noEcho = old;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::string line;
    // At the end of the input the line stays empty, which newPassword() refuses.
    std::getline(std::cin, line);
    if (tty) {
        // Restored before anything else is printed. The user's Enter was not echoed, so the line
        // break is written here.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        err() << QLatin1Char('\n');
        err().flush();
    }
    // getline() removes the "\n" but leaves the "\r" of a file with Windows line ends, which would
    // otherwise become part of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromUtf8(line.c_str());
}

QString newPassword() {
    const QString a = readPassword(QStringLiteral("Senha: "));
    if (a.isEmpty()) throw db::ValidationError(QStringLiteral("A senha não pode ser vazia."));
    // Repeating guards against a typing mistake nobody can see. Piped input is not asked twice, so
    // one line is enough.
    if (isatty(STDIN_FILENO) && readPassword(QStringLiteral("Repita a senha: ")) != a)
        throw db::ValidationError(QStringLiteral("As senhas não conferem."));
    return a;
}

// Columns whose values are secrets: shown masked unless the user asks for them.
bool isSecretColumn(const QString& name) {
    // Looks for the words anywhere in the column's name, in any case: "SENHA_HASH" and
    // "access_token" both count.
    const QString n = name.toLower();
    return n.contains(u"senha") || n.contains(u"password") || n.contains(u"token");
}

// Goes over the rows twice: first to turn the values into text and find each column's width, then
// to draw. The result is held in memory, since the first line drawn already needs the widest cell.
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
            // Masked before the width is measured, always with eight stars, so neither text nor
            // column shows the secret's length. A null stays empty, which keeps "no password
            // stored" visible.
            if (!showSecrets && !v.isNull() && isSecretColumn(r.columns[c])) t = QStringLiteral("********");
            // A line break inside a value would split its row and break the frame.
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            width[size_t(c)] = std::max(width[size_t(c)], int(t.size()));
            line << t;
        }
        cells.push_back(line);
    }
    const auto rule = [&] {
        QString s = QStringLiteral("+");
        // Two more than the width, for the space on each side of a cell: widths 3 and 5 draw
        // "+-----+-------+".
        for (int w : width)
            s += QString(w + 2, QLatin1Char('-')) + QLatin1Char('+');
        out() << s << '\n';
    };
    // Numbers are aligned to the right so that their digits line up. The column's type decides,
    // not each cell's, so a column keeps one alignment.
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

// ---- Commands ----------------------------------------------------------------------------

db::Connection::Options existingFile() {
    // Also used for new plants: NewPlant has already created the temporary file, so the connection
    // has no need to. The wait of 2000 ms is the "2 segundos" the help of "sql" promises.
    db::Connection::Options o;
    o.create = false;
    o.busyTimeoutMs = 2000;
    return o;
}

bool hasTables(db::Connection& c) {
    // sqlite_master has a row for each object of the schema, so one row is enough to call the file
    // not empty. cmdInit() asks this besides the version, because 0 alone would also fit a
    // database that is not a plant.
    db::Statement s = c.prepareNative(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
    return s.next();
}

int cmdInit(const QString& path) {
    // An existing file has three outcomes: an empty one receives the schema, a current plant is
    // reported as such, and anything else is refused by openPlant(). A new file is built through
    // NewPlant.
    if (QFileInfo::exists(path)) {
        {
            auto c = db::Connection::open(path, existingFile());
            if (server::schemaVersion(*c) == 0 && !hasTables(*c)) {
                // An empty file someone made for the plant: the schema goes into it.
                server::install(*c);
                out() << QStringLiteral("Banco da planta criado em %1 (esquema %2).\n")
                             .arg(path)
                             .arg(server::kSchemaVersion);
                return kOk;
            }
        }
        // Called for its checks alone; the connection is dropped at once. The one opened above has
        // already closed at the end of its block.
        openPlant(path);
        out() << QStringLiteral("O esquema já está na versão %1.\n").arg(server::kSchemaVersion);
        return kOk;
    }
    InterruptRequest interrupt;
    NewPlant plant(path);
    // The connection is a temporary that ends with this statement, so the files are closed before
    // place(), as it requires.
    server::install(*db::Connection::open(plant.path(), existingFile()));
    InterruptRequest::stopIfRequested();
    plant.place();
    out() << QStringLiteral("Banco da planta criado em %1 (esquema %2).\n")
                 .arg(path)
                 .arg(server::kSchemaVersion);
    return kOk;
}

int cmdUpgrade(const QString& path) {
    if (!QFileInfo::exists(path))
        throw server::MissingFileError(QStringLiteral("o arquivo %1 não existe.").arg(path));
    auto c = db::Connection::open(path, existingFile());
    const int before = server::schemaVersion(*c);
    // Version 0 means no plant schema was found, so the file is refused instead of being filled
    // with one; that is the work of "init".
    if (before == 0)
        throw db::DatabaseError(QStringLiteral("O arquivo %1 não é um banco de dados da planta.").arg(path));
    // A newer file cannot be taken back, and this call raises the same error the other commands
    // give for it.
    if (before > server::kSchemaVersion) server::requireCurrentSchema(*c);
    const QString integration = server::integrationPathFor(path);
    // Noted before install(), which may create the file; afterwards the difference could no longer
    // be seen.
    const bool hadIntegration = QFileInfo::exists(integration);
    // Runs even when the version is already current, because the integration file may be missing
    // on its own.
    server::install(*c);
    if (before < server::kSchemaVersion)
        out() << QStringLiteral("Esquema atualizado da versão %1 para a %2.\n")
                     .arg(before)
                     .arg(server::kSchemaVersion);
    else
        out() << QStringLiteral("O esquema já está na versão %1.\n").arg(before);
    if (!hadIntegration)
        out() << QStringLiteral("Arquivo de integração %1 criado, vazio.\n").arg(integration);
    return kOk;
}

int cmdDemo(const QString& path) {
    QElapsedTimer t;
    t.start();
    server::DemoOptions o;
    // An unset variable gives an empty text, which asks for a drawn password. What was drawn comes
    // back in info.
    o.modulePassword = qEnvironmentVariable("VORNA_DEMO_SENHA_MODULO");
    o.supervisorPassword = qEnvironmentVariable("VORNA_DEMO_SENHA_SUPERVISOR");
    server::DemoInfo info;
    if (QFileInfo::exists(path)) {
        // An existing file must already be a plant of the current version, with its integration
        // file. "init" prepares an empty file for this.
        info = server::buildDemoPlant(*openPlant(path), o);
    } else {
        InterruptRequest interrupt;
        NewPlant plant(path);
        {
            auto c = db::Connection::open(plant.path(), existingFile());
            server::install(*c);
            info = server::buildDemoPlant(*c, o);
        }
        // An interruption during the build is noticed here, with the connection closed by the
        // block above, and NewPlant discards the files.
        InterruptRequest::stopIfRequested();
        plant.place();
    }
    out() << QStringLiteral("Planta de demonstração criada em %1: %2 linhas em %3 ms; abate de %4.\n")
                 .arg(path)
                 .arg(info.rows)
                 .arg(t.elapsed())
                 .arg(db::fromDayNumber(info.slaughterDate).toString(QStringLiteral("dd/MM/yyyy")));
    // Printed if at least one password was drawn. One that came from the environment is shown as
    // "informada", not repeated on the screen.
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

int cmdGenerate(const QString& path, const Invocation& inv) {
    server::SyntheticOptions o;
    // Numbers are checked before anything is opened or created, so a mistake leaves no file
    // behind. "--days" is read second and wins if both are given.
    for (const QString& option : {QStringLiteral("--years"), QStringLiteral("--days")}) {
        if (!inv.has(option)) continue;
        // Both limits mean the same span, as 100 years of 365 days are 36500 days. Leap days are
        // not counted: "--years 5" gives 1825.
        const int most = option == u"--years" ? 100 : 36500;
        bool ok = false;
        const int n = inv.options.value(option).toInt(&ok);
        if (!ok || n <= 0 || n > most)
            throw Exit{kUsage, QStringLiteral("Erro: número inválido para %1: %2 (de 1 a %3)\n")
                                   .arg(option, inv.options.value(option))
                                   .arg(most)};
        o.days = option == u"--years" ? n * 365 : n;
    }
    InterruptRequest interrupt;
    ProgressBar bar;
    // Draws the bar and, by returning false, asks the generator to stop. It refers to bar, which
    // lives until the end of this function, longer than the generation.
    o.progress = [&bar](const server::SyntheticProgress& p) {
        bar.update(p);
        return !InterruptRequest::requested();
    };
    server::SyntheticReport r;
    if (QFileInfo::exists(path)) {
        r = server::generateSyntheticPlant(*openPlant(path), o);
    } else {
        NewPlant plant(path);
        {
            auto c = db::Connection::open(plant.path(), existingFile());
            server::install(*c);
            r = server::generateSyntheticPlant(*c, o);
        }
        // Catches a request that came after the last progress call, before the new plant gets its
        // name.
        InterruptRequest::stopIfRequested();
        plant.place();
    }
    // Closes the bar's line before the summary is printed on standard output.
    bar.finish();
    out() << QStringLiteral("Planta sintética: %1 dias, %2 linhas em %3 s (%4 linhas por segundo).\n")
                 .arg(o.days)
                 .arg(r.rows)
                 .arg(r.seconds, 0, 'f', 1)
                 .arg(qint64(r.rows / std::max(r.seconds, 1e-9)));
    return kOk;
}

int cmdSql(const QString& path, const QString& statement, bool showSecrets) {
    // Outside the try, so a missing file or a wrong version reaches main() with its own exit code
    // and is not reported as a refused statement.
    auto c = openPlant(path);
    try {
        // The session a host would open: its language settings and the first company its user sees.
        db::CallArgs none({}, {});
        c->callProcedure(QStringLiteral("vorna.set_nls_parameters"), none);
        {
            // Finalised before the statement's transaction begins: a read still open would
            // keep the write lock from waiting for another program.
            db::Statement first = c->prepareNative(QStringLiteral(
                "SELECT MIN(codigo_empresa) FROM \"vorna.usuario_empresa\" WHERE username = :U"));
            first.bind(db::Params{{QStringLiteral("U"), c->user()}});
            // MIN over no rows still returns one row, holding a null, so next() alone does not
            // show that the user has a company. Without one, EMPRESA is left unset.
            if (first.next() && !first.value(0).isNull())
                c->setSessionValue(QStringLiteral("EMPRESA"), first.value(0));
        }
        const QString trimmed = statement.trimmed();
        // The trimmed text serves to choose the path; the statement itself runs as it was typed.
        // One that starts with "select" or "with" is shown as a table, another runs in a
        // transaction and reports the rows it changed.
        const bool query = trimmed.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) ||
                           trimmed.startsWith(QStringLiteral("with"), Qt::CaseInsensitive);
        if (query) {
            printTable(c->query(statement), showSecrets);
        } else {
            db::Transaction tx(*c);
            const int n = c->execute(statement);
            // Reached when execute() returned without throwing, so a refused statement is not
            // committed.
            tx.commit();
            // %2 stands twice and both are replaced: 1 gives "1 linha alterada", 3 gives "3 linhas
            // alteradas".
            out() << QStringLiteral("%1 linha%2 alterada%2.\n")
                         .arg(n)
                         .arg(n == 1 ? QString() : QStringLiteral("s"));
        }
    } catch (const db::DatabaseError& e) {
        return reportDatabaseError(e, kBadStatement);
    }
    return kOk;
}

int cmdUser(const Invocation& inv) {
    const QString path = inv.arguments[0], name = inv.arguments[1];
    // Opened before the password is asked for, so nobody types one for a file that cannot be used.
    auto c = openPlant(path);
    if (inv.command->name == u"user add") {
        const QString password = newPassword();
        server::addUser(*c, name, password, inv.has(QStringLiteral("--supervisor")));
        out() << QStringLiteral("Usuário %1 criado.\n").arg(name.trimmed().toUpper());
        return kOk;
    }
    // Checked before the prompt for the same reason; setting the password comes after both.
    if (!server::userExists(*c, name)) {
        err() << QStringLiteral("Erro: o usuário %1 não existe.\n").arg(name.trimmed().toUpper());
        return kFailure;
    }
    server::setPassword(*c, name, newPassword());
    out() << QStringLiteral("Senha de %1 alterada.\n").arg(name.trimmed().toUpper());
    return kOk;
}

int cmdLog(const Invocation& inv) {
    const QString path = inv.arguments[0];
    if (inv.command->name == u"log list") {
        auto c = openPlant(path);
        // With "--pending" the filter is passed on to listarLog(), so the count at the end is that
        // of the listed rows.
        const auto rows = integrations::listarLog(*c, inv.has(QStringLiteral("--pending")));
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
    bool ok = false;
    // The number is checked before the plant is opened, so text, zero or a negative value gives
    // kUsage even if the file is missing.
    const qint64 id = inv.arguments[1].toLongLong(&ok);
    if (!ok || id <= 0) {
        err() << QStringLiteral("Erro: identificador de log inválido: %1\n").arg(inv.arguments[1]);
        return kUsage;
    }
    auto c = openPlant(path);
    const integrations::ResultadoRepeticao r = integrations::repetirLog(*c, id);
    // A failed repetition is returned as a result, not thrown; its text goes to standard error
    // with kFailure, so a script sees the difference from a success.
    if (!r.sucesso) {
        err() << QStringLiteral("Erro: a repetição falhou: %1\n").arg(r.texto);
        return kFailure;
    }
    out() << r.texto << '\n';
    return kOk;
}

int run(const QStringList& args) {
    // Help and mistakes leave here as Exit, so the lines below see a known command with the right
    // number of arguments. The second argument is read for commands whose minimum is 2.
    const Invocation inv = parse(args);
    const QString& cmd = inv.command->name;
    const QString& path = inv.arguments[0];
    if (cmd == u"init") return cmdInit(path);
    if (cmd == u"upgrade") return cmdUpgrade(path);
    if (cmd == u"demo") return cmdDemo(path);
    if (cmd == u"generate") return cmdGenerate(path, inv);
    if (cmd == u"sql") return cmdSql(path, inv.arguments[1], inv.has(QStringLiteral("--show-secrets")));
    if (cmd.startsWith(u"user ")) return cmdUser(inv);
    // Takes whatever is left, which with the present table is "log list" and "log replay". A new
    // command needs its own test above this line.
    return cmdLog(inv);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // The first entry is the program's own name, which parse() must not see as a command.
    args.removeFirst();
    int rc = kFailure;
    try {
        // Each way out becomes an exit code here. The first handler that fits is used, so the
        // specific errors stand before db::Error and std::exception; moved below a base class,
        // they would lose their own codes.
        rc = run(args);
    } catch (const Exit& e) {
        (e.code == kOk ? out() : err()) << e.text;
        rc = e.code;
    } catch (const server::SchemaVersionError& e) {
        rc = reportSchemaVersion(e);
    } catch (const server::MissingFileError& e) {
        err() << QStringLiteral("Erro: %1\n").arg(e.message());
        rc = kMissingFile;
    } catch (const db::DatabaseError& e) {
        rc = reportDatabaseError(e, kFailure);
    } catch (const db::Abort&) {
        // Reached after unwinding, so the temporary files of a new plant are already removed when
        // this is printed.
        err() << QStringLiteral("Interrompido: nada foi gravado.\n");
        rc = kInterrupted;
    } catch (const db::Error& e) {
        err() << QStringLiteral("Erro: %1\n").arg(e.message());
        rc = kFailure;
    } catch (const std::exception& e) {
        err() << QStringLiteral("Erro: %1\n").arg(QString::fromUtf8(e.what()));
        rc = kFailure;
    }
    // Both streams hold text in their buffers until now, on the successful path as well as after
    // an error.
    out().flush();
    err().flush();
    return rc;
}
