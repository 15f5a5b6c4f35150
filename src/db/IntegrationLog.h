#pragma once

// What the database layer knows of the integration log (VORNA_MAT.INTEGRACAO_LOG): the texts
// its rows carry, and the way the service clients reach a session of their own to write it.
//
// The log must survive a rollback of the caller's transaction and must never wait for it:
// on the plant's server that is an autonomous transaction (or a second session); in the
// embedded plant it is a connection on the log's own file. The server side installs the
// factory that opens that session; the clients only ask for one.

#include "db/Connection.h"

#include <QStringView>
#include <functional>
#include <memory>

namespace db::integration_log {

// Situations of the calls of the maker's service, NicePlanet and EcoTrace.
inline constexpr QStringView kExecutada = u"Executada";
inline constexpr QStringView kResolvido = u"Resolvido";
inline constexpr QStringView kFalhaNaExecucao = u"Falha na Execução";
inline constexpr QStringView kOffline = u"Offline";
inline constexpr QStringView kFalha = u"Falha"; // NicePlanet's failed run

// Situations of the webhook calls, by the HTTP status of the answer.
inline constexpr QStringView kConcluida = u"Integração Concluida";
inline constexpr QStringView kPendenteCliente = u"Integração Pendente (Cliente)";
inline constexpr QStringView kPendenteServidor = u"Integração Pendente (Servidor)";
inline constexpr QStringView kConexaoRecusada = u"Conexão Recusada (Servidor não está online)";
inline constexpr QStringView kErroDesconhecido = u"ERRO DESCONHECIDO";

// RESOLVE_INTEGRACAO: a row waits for a successful repetition while it is pending; a row
// being repeated right now is claimed, so that no second repetition sends it again.
inline constexpr int kFechada = 0;
inline constexpr int kPendente = 1;
inline constexpr int kEmRepeticao = 2;

// Opens a new session for the log of `session`: its statements commit on their own and do
// not wait for `session`'s open transaction. Raises db::Error when `session` cannot have one.
using AutonomousSessionFactory = std::function<std::unique_ptr<Connection>(Connection& session)>;

// Installed by the server side of the plant (replacing any earlier one); an empty factory
// removes it.
void setAutonomousSessionFactory(AutonomousSessionFactory factory);

// A session of its own for the log of `session`, with the session's user. Raises db::Error
// when no server side installed a factory.
std::unique_ptr<Connection> openAutonomousSession(Connection& session);

} // namespace db::integration_log
