/*
 * Confirms a second user's database credentials in a modal window and, on success, keeps a
 * separate session open under that user. A confirmation flows from the editors through setParams()
 * into open(), which checks the pair against the module's connection and then opens the same
 * database file again. The password is overwritten at each hand-over. The window publishes its
 * result in conectou, current_user and codigo_user, while a counter shared by all instances
 * decides how long the next attempt waits.
 */
#include "receiving/TF_LoginOrdemCompra.h"

#include "db/ConnectionRegistry.h"
#include "db/Logon.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/FormSupport.h"
#include "framework/SqlClauses.h"
#include "services/Clock.h"
#include "services/Dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace receiving {

namespace {

// Failed confirmations in a row, for the whole module: closing the window and opening it again
// must not start the count over.
int gFalhasSeguidas = 0;

constexpr int kTentativasSemEspera = 5;
constexpr int kPrimeiraEsperaMs = 1000;
constexpr int kEsperaMaximaMs = 30000;

// Overwrites our own copy of a secret before letting it go.
void scrub(QString& secret) {
    // clear() alone would drop the reference without touching the characters, so they are
    // overwritten first.
    std::fill(secret.begin(), secret.end(), QChar(u'\0'));
    secret.clear();
}

QString valueOf(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) return {};
    // Only the first equals sign separates key from value, so "PASSWORD=a=b" gives "a=b".
    return line.mid(eq + 1);
}

// Tells an absent key from a key with an empty value, which valueOf() answers alike.
bool hasKey(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- LoginDatabase --------------------------------------------------------------------------

LoginDatabase::LoginDatabase(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Database_Login"));
}

LoginDatabase::~LoginDatabase() {
    close();
    scrub(m_password);
}

void LoginDatabase::setParams(const QStringList& params) {
    if (connected())
        throw db::DatabaseError(
            QStringLiteral("Os parâmetros de %1 só podem ser trocados com a conexão fechada")
                .arg(objectName()));
    // Old values go first, so a key missing from the new list ends up empty instead of keeping its
    // former value.
    clearParams();
    for (const QString& line : params) {
        if (hasKey(line, QStringLiteral("USERNAME")))
            m_user = valueOf(line, QStringLiteral("USERNAME")).trimmed();
        else if (hasKey(line, QStringLiteral("PASSWORD")))
            m_password = valueOf(line, QStringLiteral("PASSWORD"));
    }
}

void LoginDatabase::clearParams() {
    m_user.clear();
    scrub(m_password);
}

QStringList LoginDatabase::params() const {
    QStringList p;
    if (!m_user.isEmpty()) p << QStringLiteral("USERNAME=") + m_user;
    // The password is never handed back.
    return p;
}

void LoginDatabase::open() {
    if (connected()) return;
    QString password = m_password;
    // The member is emptied before the check, so a second open() without a new setParams() is
    // refused.
    scrub(m_password);
    // Clears the local copy on each way out, including the throws below.
    struct Scrub {
        QString& s;
        ~Scrub() { scrub(s); }
    } scrubOnExit{password};

    db::Connection& session = db::connection();
    // An empty user or password counts as refused without asking the logon check.
    const db::Value userId =
        m_user.isEmpty() || password.isEmpty() ? db::Value() : db::logon::check(session, m_user, password);
    if (userId.isNull())
        throw db::DatabaseError(QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado"),
                                1017);
    const QString path = session.path();
    if (path.isEmpty())
        throw db::DatabaseError(
            QStringLiteral("A sessão do módulo não tem um arquivo onde abrir outra conexão."));
    db::Connection::Options options;
    // The new session must join the existing file, never start an empty one.
    options.create = false;
    options.user = m_user.toUpper();
    m_session = db::Connection::open(path, options);
}

void LoginDatabase::close() {
    m_session.reset();
}

db::Connection& LoginDatabase::connection() const {
    if (!m_session)
        throw db::DatabaseError(QStringLiteral("O banco de dados %1 não está conectado").arg(objectName()));
    return *m_session;
}

// ---- TF_LoginOrdemCompra --------------------------------------------------------------------

TF_LoginOrdemCompra::TF_LoginOrdemCompra(QWidget* parent) : TCF_Login(parent) {
    setObjectName(QStringLiteral("F_LoginOrdemCompra"));
    setWindowTitle(QStringLiteral("Login"));
    Database_Login = new LoginDatabase(this);
    connect(B_Ok, &QPushButton::clicked, this, vorna::guarded(this, [this] { B_OkClick(); }));
    connect(B_Cancel, &QPushButton::clicked, this, vorna::guarded(this, [this] { B_CancelClick(); }));
    connect(Ok1, &QAction::triggered, this, vorna::guarded(this, [this] { B_OkClick(); }));
    connect(Cancel1, &QAction::triggered, this, vorna::guarded(this, [this] { B_CancelClick(); }));
}

int TF_LoginOrdemCompra::falhasSeguidas() {
    return gFalhasSeguidas;
}

int TF_LoginOrdemCompra::esperaAntesDaTentativa(int falhas) {
    if (falhas < kTentativasSemEspera) return 0;
    // The cap on doublings keeps the shift small however many failures pile up. Four failures give
    // 0 ms, five 1000, six 2000, nine 16000, and ten would give 32000 but are held to 30000.
    const int doublings = std::min(falhas - kTentativasSemEspera, 5);
    return std::min(kPrimeiraEsperaMs << doublings, kEsperaMaximaMs);
}

void TF_LoginOrdemCompra::showEvent(QShowEvent* event) {
    TCF_Login::showEvent(event);
    vorna::runGuarded(this, [this] {
        Edit1->setText(vorna::GetDatabaseUser());
        Edit2->setFocus();
    });
}

void TF_LoginOrdemCompra::B_OkClick() {
    if (const int espera = esperaAntesDaTentativa(gFalhasSeguidas); espera > 0) {
        // Button and action both lead here, so both are off while waiting and neither can start a
        // second attempt.
        B_Ok->setEnabled(false);
        Ok1->setEnabled(false);
        vorna::clock().wait(espera);
        B_Ok->setEnabled(true);
        Ok1->setEnabled(true);
    }
    // setParams() throws while a session is open, so one left from an earlier confirmation is
    // closed first.
    Database_Login->close();
    Database_Login->clearParams();
    // The typed password leaves the editor now: it lives only for the attempt below.
    QString senha = Edit2->text();
    Edit2->setText(QString());
    QString linhaSenha = QStringLiteral("PASSWORD=") + senha;
    scrub(senha);
    Database_Login->setParams({QStringLiteral("USERNAME=") + Edit1->text(), linhaSenha});
    scrub(linhaSenha);

    bool connected = false;
    try {
        // Any std::exception from here counts as a failed attempt, not just a rejected password.
        Database_Login->open();
        connected = true;
    } catch (const std::exception&) {
        // The server's reason is not shown: the answer is the same for every refusal.
    }
    Database_Login->clearParams();
    if (!connected) {
        conectou = false;
        ++gFalhasSeguidas;
        vorna::dialogs().error(QStringLiteral("Senha e usuário não combinam !"));
        current_user.clear();
        Edit2->setFocus();
        return;
    }
    gFalhasSeguidas = 0;
    conectou = true;
    current_user = Edit1->text();
    // The name is trimmed and uppercased to match the form in which open() names the session's
    // user.
    const db::Value id = Database_Login->connection().scalar(
        QStringLiteral("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = :USERNAME"),
        db::Params{{QStringLiteral("USERNAME"), current_user.trimmed().toUpper()}});
    codigo_user = int(id.toInt());
    framework::endModal(this, vorna::Dialogs::ModalResult::Ok);
    close();
}

void TF_LoginOrdemCompra::B_CancelClick() {
    Database_Login->close();
    Edit2->setText(QString());
    framework::endModal(this, vorna::Dialogs::ModalResult::Cancel);
    close();
}

} // namespace receiving
