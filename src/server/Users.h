#pragma once

#include "db/Connection.h"

#include <QString>

namespace server {

// Database users of the plant (the rows of all_users). Passwords are kept only as salted,
// stretched hashes; the clear text never reaches the file or a log. A new user's name is
// taken in upper case and must be a plain database user name: a letter first, then letters
// (without accents), digits, _, $ or #, at most kUserNameLength characters; the password is
// kept exactly as given.
inline constexpr int kUserNameLength = 30;
int64_t addUser(db::Connection& conn, const QString& name, const QString& password, bool supervisor = false);
void setPassword(db::Connection& conn, const QString& name, const QString& password);
// True when the user exists and the password is its own. A user without a password cannot log in.
bool checkLogin(db::Connection& conn, const QString& name, const QString& password);
bool userExists(db::Connection& conn, const QString& name);
// The companies a user may see (PERMISSAO_EMPRESA).
void grantCompany(db::Connection& conn, const QString& name, int64_t codigoEmpresa);

// Opens a second connection on the plant file as `name`, refused with the server's message
// when the password does not match (what a login window's own database component does).
std::unique_ptr<db::Connection> logIn(const QString& plantPath, const QString& name, const QString& password);

// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64).
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);

} // namespace server
