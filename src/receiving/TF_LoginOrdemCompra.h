#pragma once

#include "db/Connection.h"
#include "receiving/TCF_Login.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace receiving {

// The window's own database component: a second session of the confirming user, apart from
// the module's connection (it never takes the alias over). Connecting asks the plant's server
// to admit the user with the password of the parameter PASSWORD; the password is taken out of
// the parameters by the attempt, whatever its outcome.
class LoginDatabase : public QObject {
    Q_OBJECT
public:
    explicit LoginDatabase(QObject* parent = nullptr);
    ~LoginDatabase() override;

    QString databaseName() const { return QStringLiteral("Data_Base"); }
    bool loginPrompt() const { return false; }
    // "USERNAME=..." and "PASSWORD=..."; only while disconnected.
    void setParams(const QStringList& params);
    void clearParams();
    QStringList params() const;

    // Raises db::DatabaseError when the server refuses the user and password.
    void open();
    void close();
    bool connected() const { return m_session != nullptr; }
    db::Connection& connection() const;

private:
    QString m_user;
    QString m_password;
    std::unique_ptr<db::Connection> m_session;
};

// The supervisor's confirmation of a documentation check: a database user name and password
// checked by the plant's server. Nothing of the password is stored, logged or shown; the
// editor is cleared after every attempt. After five failed confirmations in a row each further
// attempt first waits, one second doubling up to thirty.
class TF_LoginOrdemCompra : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_LoginOrdemCompra(QWidget* parent = nullptr);

    LoginDatabase* Database_Login;

    bool conectou = false;
    QString current_user;
    int codigo_user = 0;

    void B_OkClick();
    void B_CancelClick();

    // Failed confirmations in a row in this module (a success starts over), and the wait
    // before the next attempt that follows them, in milliseconds.
    static int falhasSeguidas();
    static int esperaAntesDaTentativa(int falhas);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace receiving
