#pragma once

#include "db/Connection.h"

#include <QString>

namespace integrations {

// The account and the address of a traceability service (the EcoTrace row of the
// integration registry) and the CNPJ of the company that authenticates. Read once, when
// created, either on a database alias or on an open connection.
class TFMXAutenticacao {
public:
    // On an alias. An empty registry URL raises "Atenção! URL não informada na API ECOTRACE".
    TFMXAutenticacao(const QString& adbname, int aidapi, const QString& ANomeAPI, int ACodigoEmpresa);
    // On an open connection (the second way in). An empty URL leaves host and port empty.
    TFMXAutenticacao(db::Connection& ASQLConnection, int aidapi, const QString& ANomeAPI, int ACodigoEmpresa);

    const QString& EMAIL() const { return FEMAIL; }
    const QString& SENHA() const { return FSENHA; }
    const QString& CNPJ() const { return FCNPJ; }
    const QString& DBNAME() const { return FDBNAME; }
    const QString& PORTA() const { return FPORTA; }
    const QString& HOST() const { return FHOST; }
    const QString& BASEURL() const { return FBASEURL; }
    db::Connection* SQLCONNECTION() const { return FSQLConnection; }

    void SetEMAIL(const QString& v) { FEMAIL = v; }
    void SetSENHA(const QString& v) { FSENHA = v; }
    void SetCNPJ(const QString& v) { FCNPJ = v; }
    void SetPORTA(const QString& v) { FPORTA = v; }
    void SetHOST(const QString& v) { FHOST = v; }
    void SetBASEURL(const QString& v) { FBASEURL = v; }
    // Choosing an alias forgets the connection, and the other way round.
    void SetDBNAME(const QString& v);
    void SetSQLCONNECTION(db::Connection* v);

    // "https://host:8443" -> host "host", port "8443" (at most ten characters after the
    // colon). Without a colon after the "//" the whole rest is the host and the port is empty.
    static void separarEndereco(const QString& url, QString& host, QString& porta);

private:
    void carregar(db::Connection& conn, int aidapi, const QString& ANomeAPI, int ACodigoEmpresa);

    QString FEMAIL;
    QString FSENHA;
    QString FCNPJ;
    QString FDBNAME;
    QString FPORTA;
    QString FHOST;
    QString FBASEURL;
    db::Connection* FSQLConnection = nullptr;
    bool FIsDBX = false;
};

} // namespace integrations
