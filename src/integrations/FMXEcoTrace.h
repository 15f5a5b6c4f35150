#pragma once

#include "db/Connection.h"
#include "db/Value.h"
#include "integrations/FMXRecursosAPI.h"
#include "integrations/HttpClient.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace db {
class DataSet;
}

namespace integrations {

// The kind of the call in progress.
enum class TIntegracao {
    tiCorrelacionamento,
    tiClassificacaoAbate,
    tiCodigoDeBarra,
    tiPesoResgate,
    tiEscalaAbate,
    tiCancelaPeso,
    tiCancelaPesoMorto,
    tiAtualizaPeso,
    tiConsultaSequencialIA,
};

// Readers of the service's answers, kept apart from the client so that each can be tried on
// any text: none of them crashes on a malformed answer, they raise db::Error or give up.
namespace ecotrace {

// What the integration log keeps of one answer; no value when the answer leaves no row
// (blank, or a JSON object without "success", or without both "msg" and "error").
struct RegistroLog {
    QString situacao;
    QString jsonRetorno;
    QString mensagemRetorno;
};
std::optional<RegistroLog> lerRespostaParaLog(const QString& resposta, bool codigoBarras);

// The text of a failed answer: its "error" member, else "message", else "code" (when
// `comCode`), else the answer as it came.
QString textoErroResposta(const QString& resposta, bool comCode);

// The "token" of an authentication answer (empty when the member is missing). Raises when
// the answer is not a JSON object.
QString lerToken(const QString& resposta);

// A barcode as the service hands it over: the answer's "msg" holds the carcass's data as a
// JSON text (or as an object).
struct CodigoBarras {
    QString codigoBarra;
    QDate dataAbate;
    db::Value sequencial;
    db::Value numeroLoteAbate;
    db::Value tipoSelo;
    db::Value pesoVivo;
    db::Value pesoCarcaca;
    db::Value pesoPagadoria;
    db::Value numeroLado;
};
CodigoBarras lerCodigoBarras(const QString& resposta);

// The answer logged for a failed attempt: {"msg":"<texto>","success":false}.
QString respostaFalha(const QString& texto);

} // namespace ecotrace

// The client of the EcoTrace traceability service. Every operation authenticates, sends,
// retries up to three times (each attempt with an authentication of its own) and logs
// every attempt in the integration log with the JSON sent and the answer received. The
// address of the service and its account come from the integration registry, on the
// database named by DataBaseNameLog (an alias) or on the connection given to SetSQLConexao.
class TFMXEcoTrace {
public:
    // The address arguments are not kept: the registry is the one source of the address.
    TFMXEcoTrace(const QString& ABaseURL, int APorta);
    ~TFMXEcoTrace();
    TFMXEcoTrace(const TFMXEcoTrace&) = delete;
    TFMXEcoTrace& operator=(const TFMXEcoTrace&) = delete;

    const QString& DataBaseNameLog() const { return FDataBaseNameLog; }
    void SetDataBaseNameLog(const QString& alias);
    db::Connection* SQLConexao() const { return FSQLConnection; }
    void SetSQLConexao(db::Connection* conexao);
    int CodigoEmpresaAutenticacao() const { return FCodigoEmpresaAutenticacao; }
    void SetCodigoEmpresaAutenticacao(int codigo) { FCodigoEmpresaAutenticacao = codigo; }
    // 0: the registry rows are found by the name "ECOTRACE".
    int IdApiIntegracao() const { return FIdApiIntegracao; }
    void SetIdApiIntegracao(int id);
    const QString& Identificador() const { return FIdentificador; }
    void SetIdentificador(const QString& v) { FIdentificador = v; }
    const QString& MSGRetorno() const { return FMSGRetorno; }
    void SetMSGRetorno(const QString& v) { FMSGRetorno = v; }
    const QString& SeqCodBarras() const { return FSeqCodBarras; }
    void SetSeqCodBarras(const QString& v) { FSeqCodBarras = v; }
    const QString& LoteCodBarras() const { return FLoteCodBarras; }
    void SetLoteCodBarras(const QString& v) { FLoteCodBarras = v; }
    const QString& BandaCodBarras() const { return FBandaCodBarras; }
    void SetBandaCodBarras(const QString& v) { FBandaCodBarras = v; }
    const QString& JSONEnvio() const { return FJSONEnvio; }
    void SetJSONEnvio(const QString& v) { FJSONEnvio = v; }
    bool verificaAPIECOTRace() const { return FverificaAPIECOTRace; }
    void SetverificaAPIECOTRace(bool v) { FverificaAPIECOTRace = v; }
    TIntegracao Integracao() const { return FIntegracao; }
    // The address of the request in progress (or of the last one).
    const QString& Servico() const { return FServico; }

    // Authentication. The first tries three times, logging each failure, and gives an empty
    // token instead of raising; the other two raise on failure.
    QString AutenticacaoEcoTraceMETODO();
    QString AutenticacaoExceptionEcoTraceMETODO();
    QString AutenticacaoExceptionEcoTraceMETODO_IA();

    // Operations: true when the service took the data (its answer stays in MSGRetorno).
    // The closed schedule: the lots of `escala` and, for each, the invoices of `notas`, a
    // data set that follows the current lot (its master).
    bool EscalaAbateEcotraceMETODO(db::DataSet& escala, db::DataSet& notas);
    // One barcode request per carcass row; true when any row got its barcode.
    bool SolicitaCodigoBarrasEcotraceMETODO(db::DataSet& carcacas);
    // The current row. Raises the failure of the third attempt.
    bool EnviaCorrelacionamentoAbateEcotraceMETODO(db::DataSet& dados);
    // One request per row; true when every row was taken.
    bool EnviaClassificaoAbateEcotraceMETODO(db::DataSet& dados);
    // The current row.
    bool AtualizaPesoResgateEcotraceMETODO(db::DataSet& dados);
    bool AtualizaPesoEcotraceMETODO(db::DataSet& dados);
    // The last row.
    bool CancelaPesoEcotraceMETODO(db::DataSet& dados);
    // Raises when the request fails.
    bool CancelaPesoMortoEcotraceMETODO();
    bool ConsultaSequencialMETODO_IA(int ASequencia, int ABanda, const QDate& ADataAbate, QString& ARetorno);

private:
    db::Connection& conexao() const;
    TFMXRecursosAPI& recursos();
    void recriarRecursos();

    // Sends through the socket-level client; raises db::Error with the text of the failure.
    void enviar(const QByteArray& metodo, const QString& token, const QString& texto, bool comCorpo = true);
    // Sends through the REST client (sequential query).
    void enviarREST(const QByteArray& metodo, const QString& token, const QString& texto);
    void gravarLog(const QString& enviado, const QString& resposta);
    void gravarCodigoBarras(const db::Value& idCarcacaPesagem, const QString& resposta);
    void logProblemaJSON(const QString& nomeMetodo, bool sucessoComoTexto = false);
    void logFalha(const QString& enviado, const QString& falha);
    // One object of the current row sent with up to three attempts.
    bool enviarComTentativas(const QString& texto, bool levantarNaUltima = false);

    bool FisMSGCodigoBarras = false;
    QString FSeqCodBarras;
    QString FLoteCodBarras;
    QString FBandaCodBarras;
    QString FIdentificador;
    bool FverificaAPIECOTRace = false;
    HttpClient FRestClient;
    QString FJSONEnvio;
    QString FMSGRetorno;
    QString FServico;
    QString FDataBaseNameLog;
    std::unique_ptr<TFMXRecursosAPI> FRecursoAPI;
    int FCodigoEmpresaAutenticacao = 0;
    int FIdApiIntegracao = 0;
    db::Connection* FSQLConnection = nullptr;
    bool FIsDBX = false;
    TIntegracao FIntegracao = TIntegracao::tiEscalaAbate;
    HttpClient RESTClient;
};

} // namespace integrations
