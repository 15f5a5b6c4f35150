#include "weighing/ZeroReturnGuard.h"

#include "db/Connection.h"
#include "services/Dialogs.h"
#include "weighing/Messages.h"
#include "weighing/ScaleLog.h"
#include "weighing/ScaleReader.h"

#include <QLocale>
#include <cmath>

namespace weighing {

namespace {

db::Params stationParams(const QString& station) {
    return db::Params{{QStringLiteral("ESTACAO"), station}};
}

} // namespace

ZeroReturnGuard::ZeroReturnGuard(db::Connection& connection, QObject* parent)
    : QObject(parent), m_conn(connection) {}

void ZeroReturnGuard::load(const TParametrizacaoPeriferico& parameters) {
    m_enabled = false;
    m_waiting = false;
    m_station.clear();
    if (parameters.id_parametro_balanca == 0) return;
    const db::QueryResult r =
        m_conn.query(QStringLiteral("SELECT ESTACAO, CODIGO_EMPRESA, NVL(EXIGE_RETORNO_ZERO, 0) EXIGE,"
                                    " NVL(LIMITE_RETORNO_ZERO, 20) LIMITE"
                                    "  FROM VORNA_PCP.PARAMETRO_BALANCA WHERE ID_PARAMETRO_BALANCA = :ID"),
                     db::Params{{QStringLiteral("ID"), double(parameters.id_parametro_balanca)}});
    if (r.empty()) return;
    m_station = r.value(0, QStringLiteral("ESTACAO")).toString().toUpper();
    m_company = r.value(0, QStringLiteral("CODIGO_EMPRESA")).toDouble();
    m_enabled = r.value(0, QStringLiteral("EXIGE")).toInt() == 1;
    m_limit = std::abs(r.value(0, QStringLiteral("LIMITE")).toDouble());
    if (m_enabled) m_waiting = readState().waiting;
}

void ZeroReturnGuard::watch(ScaleReader& reader) {
    if (m_reader) disconnect(m_reader, nullptr, this, nullptr);
    m_reader = &reader;
    connect(&reader, &ScaleReader::readingReady, this, &ZeroReturnGuard::observe);
}

ZeroReturnGuard::State ZeroReturnGuard::readState() {
    State s;
    const db::QueryResult r =
        m_conn.query(QStringLiteral("SELECT AGUARDA_ZERO, PESO_CAPTURA, DATA_CAPTURA"
                                    "  FROM VORNA_PCP.BALANCA_RETORNO_ZERO WHERE ESTACAO = :ESTACAO"),
                     stationParams(m_station));
    if (r.empty()) return s;
    s.waiting = r.value(0, QStringLiteral("AGUARDA_ZERO")).toInt() == 1;
    s.weight = r.value(0, QStringLiteral("PESO_CAPTURA")).toDouble();
    const db::Value at = r.value(0, QStringLiteral("DATA_CAPTURA"));
    if (!at.isNull()) s.at = at.toDateTime();
    return s;
}

void ZeroReturnGuard::observe(const ScaleReading& reading) {
    if (!m_enabled || !m_waiting || std::abs(reading.weight) > m_limit) return;
    // A save of the window may be running (its questions pump events): the zero is written
    // on its own, never inside the window's transaction, so that a failed save cannot take it
    // back. It is written at the next reading instead.
    if (m_conn.inTransaction()) return;
    try {
        db::Transaction tx(m_conn);
        m_conn.execute(QStringLiteral("UPDATE VORNA_PCP.BALANCA_RETORNO_ZERO SET AGUARDA_ZERO = 0,"
                                      " DATA_ZERO = SYSDATE WHERE ESTACAO = :ESTACAO"),
                       stationParams(m_station));
        tx.commit();
        m_waiting = false;
    } catch (const std::exception& e) {
        // The next reading near zero tries again; the capture stays refused meanwhile.
        qCWarning(lcScale).noquote() << QStringLiteral("retorno a zero da estação %1 não registrado: %2")
                                            .arg(m_station, QString::fromUtf8(e.what()));
    }
}

bool ZeroReturnGuard::captureAllowed(QString* refusal) {
    if (!m_enabled) return true;
    // Another window of the station may have captured or seen the zero since this one read.
    const State s = readState();
    m_waiting = s.waiting;
    if (!s.waiting) return true;
    if (refusal) *refusal = refusalText(s.weight, s.at);
    return false;
}

bool ZeroReturnGuard::userMayOverride() {
    const db::Value v = m_conn.scalar(
        QStringLiteral("SELECT NVL(MAX(PERMITE_PESOMANUAL_RECEBIMENTO), 0) FROM VORNA_RH.FUNCIONARIO"
                       " WHERE UPPER(USERNAME) = USER"));
    return !v.isNull() && v.toInt() == 1;
}

void ZeroReturnGuard::recordCapture(double weight, const QString& window, bool overridden) {
    if (!m_enabled && !overridden) return;
    db::Transaction tx(m_conn);
    if (overridden) {
        const State before = readState();
        db::Params p{{QStringLiteral("ESTACAO"), m_station},
                     {QStringLiteral("EMPRESA"), m_company},
                     {QStringLiteral("PESO"), weight},
                     {QStringLiteral("PESO_ANTERIOR"), before.weight},
                     {QStringLiteral("DATA_ANTERIOR"),
                      before.at.isValid() ? db::Value::dateTime(db::toDayNumber(before.at)) : db::Value()},
                     {QStringLiteral("JANELA"), window.left(60)}};
        m_conn.execute(
            QStringLiteral("INSERT INTO VORNA_PCP.BALANCA_RETORNO_ZERO_LIB"
                           " (ID_BALANCA_RETORNO_ZERO_LIB, ESTACAO, CODIGO_EMPRESA, USUARIO, DATA, PESO,"
                           "  PESO_CAPTURA_ANTERIOR, DATA_CAPTURA_ANTERIOR, JANELA)"
                           " VALUES (VORNA_PCP.SQ_BALANCA_RETORNO_ZERO_LIB.NEXTVAL, :ESTACAO, :EMPRESA, USER,"
                           "  SYSDATE, :PESO, :PESO_ANTERIOR, :DATA_ANTERIOR, :JANELA)"),
            p);
    }
    if (m_enabled) {
        db::Params p{{QStringLiteral("ESTACAO"), m_station}, {QStringLiteral("PESO"), weight}};
        const int changed = m_conn.execute(
            QStringLiteral("UPDATE VORNA_PCP.BALANCA_RETORNO_ZERO SET AGUARDA_ZERO = 1, PESO_CAPTURA = :PESO,"
                           " DATA_CAPTURA = SYSDATE, USUARIO_CAPTURA = USER, DATA_ZERO = NULL"
                           " WHERE ESTACAO = :ESTACAO"),
            p);
        if (changed == 0)
            m_conn.execute(
                QStringLiteral("INSERT INTO VORNA_PCP.BALANCA_RETORNO_ZERO"
                               " (ESTACAO, AGUARDA_ZERO, PESO_CAPTURA, DATA_CAPTURA, USUARIO_CAPTURA)"
                               " VALUES (:ESTACAO, 1, :PESO, SYSDATE, USER)"),
                p);
    }
    tx.commit();
    if (m_enabled) m_waiting = true;
}

bool ZeroReturnGuard::confirmCapture(double weight, const QString& window) {
    QString refusal;
    if (captureAllowed(&refusal)) {
        recordCapture(weight, window);
        return true;
    }
    if (!userMayOverride()) {
        vorna::dialogs().message(refusal, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok,
                                 messages::atencaoCaption());
        return false;
    }
    const auto answer =
        vorna::dialogs().message(overrideQuestion(refusal), vorna::Dialogs::Icon::Confirmation,
                                 vorna::Dialogs::Yes | vorna::Dialogs::No, messages::atencaoCaption());
    if (answer != vorna::Dialogs::Yes) return false;
    recordCapture(weight, window, true);
    return true;
}

QString ZeroReturnGuard::refusalText(double weight, const QDateTime& at) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString last = br.toString(weight, 'f', weight == std::floor(weight) ? 0 : 2);
    if (at.isValid()) last += QStringLiteral(" às ") + at.toString(QStringLiteral("HH:mm 'de' dd/MM/yyyy"));
    return QStringLiteral("A balança não voltou a zero desde a última captura nesta estação (%1). Retire a "
                          "carga e aguarde a balança marcar zero antes de capturar outro peso.")
        .arg(last);
}

QString ZeroReturnGuard::overrideQuestion(const QString& refusal) {
    return refusal +
           QStringLiteral("\n\nLiberar esta captura mesmo assim? A liberação fica registrada com o seu "
                          "usuário e o horário.");
}

} // namespace weighing
