#include "integrations/FMXAutenticacao.h"

#include "db/ConnectionRegistry.h"

#include <QStringList>

namespace integrations {

TFMXAutenticacao::TFMXAutenticacao(const QString& adbname, int aidapi, const QString& ANomeAPI,
                                   int ACodigoEmpresa) {
    SetDBNAME(adbname);
    carregar(db::connection(adbname), aidapi, ANomeAPI, ACodigoEmpresa);
}

TFMXAutenticacao::TFMXAutenticacao(db::Connection& ASQLConnection, int aidapi, const QString& ANomeAPI,
                                   int ACodigoEmpresa) {
    SetSQLCONNECTION(&ASQLConnection);
    carregar(ASQLConnection, aidapi, ANomeAPI, ACodigoEmpresa);
}

void TFMXAutenticacao::SetDBNAME(const QString& v) {
    FDBNAME = v;
    FSQLConnection = nullptr;
    FIsDBX = false;
}

void TFMXAutenticacao::SetSQLCONNECTION(db::Connection* v) {
    FSQLConnection = v;
    FDBNAME.clear();
    FIsDBX = v != nullptr;
}

void TFMXAutenticacao::separarEndereco(const QString& url, QString& host, QString& porta) {
    const qsizetype barras = url.indexOf(QStringLiteral("//"));
    const QString resto = barras >= 0 ? url.mid(barras + 2) : url;
    const qsizetype doisPontos = resto.indexOf(u':');
    if (doisPontos < 0) {
        host = resto;
        porta.clear();
        return;
    }
    host = resto.left(doisPontos);
    porta = resto.mid(doisPontos + 1, 10);
}

void TFMXAutenticacao::carregar(db::Connection& conn, int aidapi, const QString& ANomeAPI,
                                int ACodigoEmpresa) {
    const db::Value cgc = conn.scalar(
        QStringLiteral("SELECT CGC FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        db::Params{{QStringLiteral("CODIGO_EMPRESA"), ACodigoEmpresa}});
    FCNPJ = cgc.toString();
    FCNPJ.remove(u'/').remove(u'-').remove(u'.');

    const QStringList sql{
        QStringLiteral("SELECT USUARIO, SENHA, URL"),
        QStringLiteral("  FROM VORNA_MAT.INTEGRACAO_API"),
        QStringLiteral(" WHERE Upper(NOME) = Upper(:NOME_API)"),
        QStringLiteral("   AND :ID_API = 0"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT USUARIO, SENHA, URL"),
        QStringLiteral("  FROM VORNA_MAT.INTEGRACAO_API"),
        QStringLiteral(" WHERE ID_INTEGRACAO_API = :ID_API"),
    };
    const db::QueryResult conta =
        conn.query(sql.join(u'\n'),
                   db::Params{{QStringLiteral("NOME_API"), ANomeAPI}, {QStringLiteral("ID_API"), aidapi}});
    if (!conta.empty()) {
        FEMAIL = conta.value(0, QStringLiteral("USUARIO")).toString();
        FSENHA = conta.value(0, QStringLiteral("SENHA")).toString();
        FBASEURL = conta.value(0, QStringLiteral("URL")).toString();
    }
    if (!FIsDBX && FBASEURL.trimmed().isEmpty())
        throw db::ValidationError(QStringLiteral("Atenção! URL não informada na API ECOTRACE"));
    separarEndereco(FBASEURL, FHOST, FPORTA);
}

} // namespace integrations
