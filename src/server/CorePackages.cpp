// PKG_VORNA, PKG_ERRO, SET_NLS_PARAMETERS and PKG_INCONSISTENCIA_CONTABIL: the session
// packages every window relies on. Their statements are in the plant's Oracle dialect and
// what they keep between calls is session values, as package variables of a server session.
#include "server/ServerState.h"

#include <QRegularExpression>

namespace server::detail {

namespace {

using Args = std::vector<db::Value>;

db::Value sessionFlag(db::Connection& c, const QString& name) {
    const db::Value v = c.sessionValue(name);
    return v.isNull() ? db::Value(0) : db::Value(v.toInt() == 1 ? 1 : 0);
}

bool userMaySee(db::Connection& c, const db::Value& empresa) {
    if (empresa.isNull()) return false;
    return !c.query(QStringLiteral("SELECT 1 FROM VORNA.USUARIO_EMPRESA WHERE USERNAME = :U AND "
                                   "CODIGO_EMPRESA = :E"),
                    db::Params{{QStringLiteral("U"), c.user()},
                               {QStringLiteral("E"), db::Value(empresa.toInt())}})
                .empty();
}

// The inconsistencies a failed accounting run left pending: a list held in the session,
// one value per entry (its fields joined by the unit separator) and their count.
const QString kPendingCount = QStringLiteral("PKG_INCONSISTENCIA_CONTABIL.PENDENTES");
constexpr QChar kFieldSeparator = QChar(0x1F);

QString pendingKey(int64_t i) {
    return QStringLiteral("PKG_INCONSISTENCIA_CONTABIL.PENDENTE_%1").arg(i);
}

std::vector<PendingInconsistency> pendingInconsistencies(db::Connection& c) {
    std::vector<PendingInconsistency> list;
    const int64_t n = c.sessionValue(kPendingCount).isNull() ? 0 : c.sessionValue(kPendingCount).toInt();
    for (int64_t i = 1; i <= n; ++i) {
        const QStringList f = c.sessionValue(pendingKey(i)).toString().split(kFieldSeparator);
        list.push_back({f.value(0), f.value(1), f.value(2), f.value(3)});
    }
    return list;
}

void clearPendingInconsistencies(db::Connection& c) {
    const int64_t n = c.sessionValue(kPendingCount).isNull() ? 0 : c.sessionValue(kPendingCount).toInt();
    for (int64_t i = 1; i <= n; ++i)
        c.setSessionValue(pendingKey(i), db::Value());
    c.setSessionValue(kPendingCount, db::Value());
}

// "vorna_pec.lote_abate" -> "VORNA_PEC.LOTE_ABATE"; "vorna_pec.lote_abate.numero_lote" the same way.
QString oracleName(QString physical) {
    physical.remove(QLatin1Char('"'));
    return physical.trimmed().toUpper();
}

} // namespace

void addPendingInconsistency(db::Connection& c, const PendingInconsistency& p) {
    const int64_t n =
        (c.sessionValue(kPendingCount).isNull() ? 0 : c.sessionValue(kPendingCount).toInt()) + 1;
    c.setSessionValue(pendingKey(n),
                      QStringList{p.especie, p.documento, p.chave, p.descricao}.join(kFieldSeparator));
    c.setSessionValue(kPendingCount, db::Value(n));
}

QString readableError(const QString& raw) {
    const QString text = raw.trimmed();
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: (.+)$"));
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: (.+)$"));
    static const QRegularExpression check(QStringLiteral("CHECK constraint failed: (.+)$"));
    static const QRegularExpression oraUnique(QStringLiteral("ORA-00001"));
    static const QRegularExpression oraParent(QStringLiteral("ORA-02291"));
    static const QRegularExpression oraChild(QStringLiteral("ORA-02292"));
    static const QRegularExpression oraNull(QStringLiteral("ORA-01400"));

    if (const auto m = unique.match(text); m.hasMatch() || oraUnique.match(text).hasMatch()) {
        const QString where = m.hasMatch() ? oracleName(m.captured(1)) : QString();
        return where.isEmpty()
                   ? QStringLiteral("Registro duplicado: já existe um registro com esta chave.")
                   : QStringLiteral("Registro duplicado: já existe um registro com esta chave (%1).")
                         .arg(where);
    }
    if (text.contains(u"FOREIGN KEY constraint failed") || oraParent.match(text).hasMatch() ||
        oraChild.match(text).hasMatch()) {
        if (oraParent.match(text).hasMatch())
            return QStringLiteral("O registro faz referência a um cadastro que não existe.");
        return QStringLiteral("Operação não permitida: o registro está ligado a outros registros "
                              "(o registro pai não existe ou ainda há registros dependentes dele).");
    }
    if (const auto m = notNull.match(text); m.hasMatch())
        return QStringLiteral("Campo obrigatório não informado: %1.").arg(oracleName(m.captured(1)));
    if (oraNull.match(text).hasMatch()) return QStringLiteral("Campo obrigatório não informado.");
    if (const auto m = check.match(text); m.hasMatch())
        return QStringLiteral("Valor não permitido pela regra %1.").arg(oracleName(m.captured(1)));
    if (text.contains(u"database is locked") || text.contains(u"database table is locked"))
        return QStringLiteral(
            "O banco de dados está ocupado por outra sessão. Tente novamente em instantes.");
    // Messages raised by our own server code, and anything else, go through as they are.
    return raw;
}

void registerCorePackages(db::Connection& conn) {
    // PKG_VORNA: the session's company and the companies its user may see.
    conn.registerProcedure(
        QStringLiteral("vorna.pkg_vorna.set_empresa"), [](db::Connection& c, db::CallArgs& a) {
            const db::Value v = a.at(0);
            c.setSessionValue(QStringLiteral("EMPRESA"), v.isNull() ? db::Value() : db::Value(v.toInt()));
        });
    conn.registerFunction(
        QStringLiteral("vorna.pkg_vorna.get_empresa"), 0,
        [](db::Connection& c, const Args&) { return c.sessionValue(QStringLiteral("EMPRESA")); });
    const auto permissao = [](db::Connection& c, const Args& a) {
        return db::Value(userMaySee(c, a[0]) ? 1 : 0);
    };
    conn.registerFunction(QStringLiteral("vorna.permissao_empresa"), 1, permissao);
    conn.registerFunction(QStringLiteral("vorna.pkg_vorna.permissao_empresa"), 1, permissao);

    // Rights of the window the host opened: 1 = denied.
    for (const char* right : {"no_insert", "no_update", "no_delete"}) {
        const QString key = QString::fromLatin1(right).toUpper();
        conn.registerFunction(QStringLiteral("vorna.pkg_vorna.get_") + QString::fromLatin1(right), 0,
                              [key](db::Connection& c, const Args&) { return sessionFlag(c, key); });
    }
    conn.registerProcedure(QStringLiteral("vorna.pkg_vorna.set_direitos"),
                           [](db::Connection& c, db::CallArgs& a) {
                               c.setSessionValue(QStringLiteral("NO_INSERT"), a.at(0).toInt() == 1 ? 1 : 0);
                               c.setSessionValue(QStringLiteral("NO_UPDATE"), a.at(1).toInt() == 1 ? 1 : 0);
                               c.setSessionValue(QStringLiteral("NO_DELETE"), a.at(2).toInt() == 1 ? 1 : 0);
                           });

    // The session's language and formats, as the plant's Brazilian installation sets them.
    const auto nls = [](db::Connection& c, db::CallArgs&) {
        c.setSessionValue(QStringLiteral("NLS_LANGUAGE"), QStringLiteral("BRAZILIAN PORTUGUESE"));
        c.setSessionValue(QStringLiteral("NLS_TERRITORY"), QStringLiteral("BRAZIL"));
        c.setSessionValue(QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("DD/MM/YYYY"));
        c.setSessionValue(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(",."));
    };
    conn.registerProcedure(QStringLiteral("vorna.set_nls_parameters"), nls);
    conn.registerProcedure(QStringLiteral("vorna.pkg_vorna.set_nls_parameters"), nls);

    conn.registerFunction(QStringLiteral("vorna.pkg_erro.mensagem_erro"), 1,
                          [](db::Connection&, const Args& a) {
                              return a[0].isNull() ? db::Value() : db::Value(readableError(a[0].toString()));
                          });

    // Accounting inconsistencies: what the failed accounting run left pending is stored for
    // the report, and forgotten afterwards.
    conn.registerProcedure(
        QStringLiteral("vorna_fis.pkg_inconsistencia_contabil.grava_inconsistencia"),
        [](db::Connection& c, db::CallArgs&) {
            const QString insert = QStringLiteral(
                "INSERT INTO VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO (ID_INCONSISTENCIA, CODIGO_EMPRESA, "
                "DATA, "
                "CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, USUARIO) VALUES "
                "(VORNA_FIS.SQ_INCONSISTENCIA.NEXTVAL, VORNA.PKG_VORNA.GET_EMPRESA, SYSDATE, :C, :ES, :DOC, "
                ":DESCR, USER)");
            for (const PendingInconsistency& p : pendingInconsistencies(c))
                c.execute(insert, db::Params{{QStringLiteral("C"), p.chave},
                                             {QStringLiteral("ES"), p.especie},
                                             {QStringLiteral("DOC"), p.documento},
                                             {QStringLiteral("DESCR"), p.descricao}});
            clearPendingInconsistencies(c);
        });
    conn.registerProcedure(QStringLiteral("vorna_fis.pkg_inconsistencia_contabil.zera_inconsistencia"),
                           [](db::Connection& c, db::CallArgs&) { clearPendingInconsistencies(c); });
}

} // namespace server::detail
