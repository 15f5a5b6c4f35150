#include "integrations/NicePlanetAPI.h"

#include "db/IntegrationLog.h"
#include "integrations/DMQuorvaneAPI.h"
#include "integrations/QuorvaneApi.h"
#include "services/Dialogs.h"

#include <nlohmann/json.hpp>

namespace integrations {

namespace {

using Json = nlohmann::ordered_json;

const QString kSucesso = QStringLiteral("Operação realizada com sucesso!");
namespace il = db::integration_log;

const QString kSenhaMascarada = QStringLiteral("********");

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QString deUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString texto(const Json& j) {
    return deUtf8(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A member as text: strings as they are, numbers and the rest as JSON, missing or null empty.
QString membro(const Json& objeto, const char* nome) {
    if (!objeto.is_object() || !objeto.contains(nome)) return {};
    const Json& v = objeto[nome];
    if (v.is_string()) return deUtf8(v.get<std::string>());
    if (v.is_null()) return {};
    return texto(v);
}

Json lerObjeto(const QString& resposta) {
    Json j = Json::parse(utf8(resposta), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw db::Error(QStringLiteral("Resposta inválida do serviço SMGEO: ") +
                        truncatedText(resposta, kMaxErrorTextChars));
    return j;
}

// The answers of the queries are lists; a failure of the call arrives as an object with its
// message instead.
Json lerLista(const QString& resposta) {
    Json j = Json::parse(utf8(resposta), nullptr, false);
    if (!j.is_discarded() && j.is_array()) return j;
    if (!j.is_discarded() && j.is_object() && j.contains("message")) throw db::Error(membro(j, "message"));
    throw db::Error(QStringLiteral("Resposta inválida do serviço SMGEO: ") +
                    truncatedText(resposta, kMaxErrorTextChars));
}

// A date of the module's format ("dd/mm/yyyy hh:nn:ss"); invalid when unreadable.
QDateTime lerData(const QString& formatada) {
    const QString t = formatada.trimmed();
    for (const auto* f : {u"dd/MM/yyyy HH:mm:ss", u"dd/MM/yyyy HH:mm", u"dd/MM/yyyy"}) {
        const QString fmt = QString::fromUtf16(f);
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(t, fmt);
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return {};
}

QDateTime dataDoServico(const Json& objeto, const char* nome) {
    try {
        return lerData(tNicePlanetAPI::formatarData(membro(objeto, nome)));
    } catch (...) {
        return {};
    }
}

QString descricaoSolicitacao(const QString& codigo) {
    if (codigo == u"0") return QStringLiteral("Em Aberto");
    if (codigo == u"1") return QStringLiteral("Em Análise");
    if (codigo == u"2") return QStringLiteral("Respondida");
    if (codigo == u"3") return QStringLiteral("Dados Insuficientes");
    return {};
}

QString descricaoMonitoramento(const QString& codigo) {
    if (codigo == u"0") return QStringLiteral("Em Aberto");
    if (codigo == u"1") return QStringLiteral("Liberado");
    if (codigo == u"2") return QStringLiteral("Alerta");
    if (codigo == u"3") return QStringLiteral("Bloqueado");
    return {};
}

QString mensagemDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const db::Error*>(&e)) return erro->message();
    return QString::fromUtf8(e.what());
}

// The ids come as texts: a blank one matches nothing, anything else must be a number.
db::Value idNumerico(const QString& id) {
    const QString t = id.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok) throw db::ConversionError(QStringLiteral("\"%1\" não é um código válido.").arg(id));
    return db::Value(int64_t(n));
}

// A failure of a step: ends obterMonitoramento with its message.
struct Falha : db::Error {
    using db::Error::Error;
};

} // namespace

tNicePlanetAPI::tNicePlanetAPI(db::Connection& dataBase)
    : FDataBase(dataBase), FDataModule(std::make_unique<TDMQuorvaneAPI>(dataBase)) {
    carregarConfiguracao(0);
    SQLBuscaRecurso = QStringList{
        QStringLiteral(
            "SELECT R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"),
        QStringLiteral("  FROM vorna_mat.integracao_recurso R"),
        QStringLiteral(" INNER JOIN vorna_mat.integracao_api A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE NVL(A.ID_INTEGRACAO_API_PRINCIPAL, A.ID_INTEGRACAO_API) ="),
        QStringLiteral(
            "       (SELECT MIN(P.NICEPLANET_ID_API) FROM vorna_pec.parametro_ordem_compra_gado P)"),
        QStringLiteral("   AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)"),
    };
    FResolve = 0;
}

tNicePlanetAPI::~tNicePlanetAPI() = default;

void tNicePlanetAPI::carregarConfiguracao(int64_t id) {
    QStringList sql{
        QStringLiteral(" SELECT i.url host  "),
        QStringLiteral("       ,SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta "),
        QStringLiteral("       ,i.usuario "),
        QStringLiteral("       ,i.senha "),
        QStringLiteral("       ,i.dominio "),
        QStringLiteral("   FROM vorna_mat.integracao_api i "),
    };
    db::Params params;
    if (id != 0) {
        sql << QStringLiteral("  WHERE id_integracao_api = :id_integracao_api");
        params.set(QStringLiteral("id_integracao_api"), db::Value(id));
    } else {
        sql << QStringLiteral("  WHERE nome = 'SMGEO' ");
    }
    const db::QueryResult r = FDataBase.query(sql.join(u'\n'), params);
    if (r.empty()) return;
    FHost = r.value(0, QStringLiteral("HOST")).toString();
    FPorta = r.value(0, QStringLiteral("PORTA")).toString();
    FUsuario = r.value(0, QStringLiteral("USUARIO")).toString();
    FSenha = r.value(0, QStringLiteral("SENHA")).toString();
    FDominio = r.value(0, QStringLiteral("DOMINIO")).toString();
}

bool tNicePlanetAPI::buscarRecurso(const QString& nome) {
    const db::QueryResult r =
        FDataBase.query(SQLBuscaRecurso.join(u'\n'), db::Params{{QStringLiteral("NOME_RECURSO"), nome}});
    if (!r.empty()) {
        carregarConfiguracao(r.value(0, QStringLiteral("ID_INTEGRACAO_API")).toInt());
        FServicoIdRecurso = r.value(0, QStringLiteral("ID_INTEGRACAO_RECURSO")).toInt();
        FServico = r.value(0, QStringLiteral("STORED_PROCEDURE")).toString();
        FServicoHost = FHost + FServico;
        return true;
    }
    FServico.clear();
    const db::QueryResult smgeo = FDataBase.query(QStringList{
        QStringLiteral(" SELECT a.id_integracao_api "),
        QStringLiteral("   FROM VORNA_MAT.INTEGRACAO_API A "),
        QStringLiteral("  WHERE Upper(A.NOME) = 'SMGEO'"),
    }
                                                      .join(u'\n'));
    if (!smgeo.empty())
        throw db::Error(QStringLiteral("Recurso ") + nome +
                        QStringLiteral(" não parametrizado na QuorvaneAPI! Por farvor verifique"));
    return false;
}

QString tNicePlanetAPI::executarRequisicao(const QString& url, const QString& body, tMetodo method,
                                           const QString& token) {
    try {
        HttpRequest req;
        switch (method) {
        case tMetodo::POST:
            req.method = QByteArrayLiteral("POST");
            break;
        case tMetodo::GET:
            req.method = QByteArrayLiteral("GET");
            break;
        case tMetodo::PUT:
            req.method = QByteArrayLiteral("PUT");
            break;
        }
        req.url = url;
        req.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        if (!token.isEmpty()) req.setHeader(QByteArrayLiteral("X-Token"), token.toUtf8());
        if (method != tMetodo::GET) req.setTextBody(body);
        // Cookies the service sets stay for the client's later calls.
        req.cookies = &FCookies;
        const HttpResponse resp = FHttp.perform(req);
        // The service explains a refusal (a wrong password, an unknown request) in the body of
        // its error answer: that body is the answer the steps read.
        if (!resp.success() && resp.body.trimmed().isEmpty())
            throw HttpError(HttpError::Kind::Protocol,
                            QStringLiteral("O serviço SMGEO respondeu com o erro HTTP %1.").arg(resp.status),
                            resp.status);
        return resp.text();
    } catch (const std::exception& e) {
        Json erro = Json::object();
        erro["status"] = "error";
        erro["message"] = utf8(mensagemDe(e));
        return texto(erro);
    }
}

void tNicePlanetAPI::gravarLog(const QString& chave, const QString& identificador,
                               const TResultado& resultado, int64_t idRecurso) {
    FDataModule->insereLog(FDataBase, idRecurso, identificador, chave, resultado, db::Value(0));
}

QString tNicePlanetAPI::formatarData(const QString& data) {
    if (data.trimmed().isEmpty()) return {};
    return data.mid(8, 2) + u'/' + data.mid(5, 2) + u'/' + data.mid(0, 4) + data.mid(10, 9);
}

TAutenticacao tNicePlanetAPI::autenticacao(const QString& chave, const QString& prefixo) {
    TAutenticacao a;
    try {
        buscarRecurso(QStringLiteral("autenticacao"));
        Json corpo = Json::object();
        corpo["email"] = utf8(FUsuario);
        corpo["senha"] = utf8(FSenha);
        corpo["dominio"] = utf8(FDominio);
        const QString resposta = executarRequisicao(FServicoHost, texto(corpo), tMetodo::POST, QString());

        // What is logged and kept of the request never shows the password, nor of the answer
        // the token: the token is in `token` alone.
        corpo["senha"] = utf8(kSenhaMascarada);
        a.jsonEnviado = texto(corpo);
        a.jsonRetorno = resposta;

        Json j = lerObjeto(resposta);
        TResultado log;
        log.jsonEnvio = a.jsonEnviado;
        log.jsonRetorno = resposta;
        if (j.contains("X-Token")) {
            a.status = QStringLiteral("Autenticado");
            a.token = membro(j, "X-Token");
            j["X-Token"] = utf8(kSenhaMascarada);
            a.jsonRetorno = log.jsonRetorno = texto(j);
            log.situacaoIntegracao = il::kExecutada.toString();
        } else {
            a.smessage = membro(j, "message");
            log.situacaoIntegracao = il::kFalhaNaExecucao.toString();
            log.mensagemRetorno = a.smessage;
        }
        gravarLog(prefixo + u' ' + chave, prefixo + QStringLiteral(" - ") + chave, log, FServicoIdRecurso);
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Autenticação SMGEO - ") + mensagemDe(e));
    }
    return a;
}

TPecuarista tNicePlanetAPI::listarPecuaristaOffline(const QString& id_ordem_compra_gado,
                                                    const QString& id_propriedade_rural) {
    const QStringList sql{
        QStringLiteral("SELECT P.ID_INTEGRACAO"),
        QStringLiteral("  FROM VORNA_PEC.PECUARISTA P"),
        QStringLiteral(
            " INNER JOIN VORNA_PEC.ORDEM_COMPRA_GADO OC ON P.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO"),
        QStringLiteral(" WHERE OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND P.ID_INTEGRACAO IS NOT NULL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT P.ID_INTEGRACAO"),
        QStringLiteral("  FROM VORNA_PEC.PECUARISTA P"),
        QStringLiteral(" INNER JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON P.ID_ENTIDADE = PR.ID_ENTIDADE"),
        QStringLiteral(" WHERE PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
        QStringLiteral("   AND P.ID_INTEGRACAO IS NOT NULL"),
    };
    const db::QueryResult r = FDataBase.query(
        sql.join(u'\n'),
        db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), idNumerico(id_ordem_compra_gado)},
                   {QStringLiteral("ID_PROPRIEDADE_RURAL"), idNumerico(id_propriedade_rural)}});
    TPecuarista p;
    if (r.empty())
        p.status = QStringLiteral("Pecuarista não encontrado para este domínio!");
    else
        p.idPecuarista = r.value(0, QStringLiteral("ID_INTEGRACAO")).toString();
    return p;
}

TPropriedade tNicePlanetAPI::listarPropriedadeOffline(const QString& id_ordem_compra_gado,
                                                      const QString& id_propriedade_rural) {
    const QStringList sql{
        QStringLiteral("SELECT PR.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, PR.ID_INTEGRACAO_VINCULO"),
        QStringLiteral("  FROM VORNA_PEC.PROPRIEDADE_RURAL PR"),
        QStringLiteral(" INNER JOIN VORNA_PEC.ORDEM_COMPRA_GADO OC ON PR.ID_PROPRIEDADE_RURAL = "
                       "OC.ID_PROPRIEDADE_RURAL"),
        QStringLiteral(" WHERE OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND PR.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT PR.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, PR.ID_INTEGRACAO_VINCULO"),
        QStringLiteral("  FROM VORNA_PEC.PROPRIEDADE_RURAL PR"),
        QStringLiteral(" WHERE PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
        QStringLiteral("   AND PR.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL"),
    };
    const db::QueryResult r = FDataBase.query(
        sql.join(u'\n'),
        db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), idNumerico(id_ordem_compra_gado)},
                   {QStringLiteral("ID_PROPRIEDADE_RURAL"), idNumerico(id_propriedade_rural)}});
    TPropriedade p;
    if (r.empty()) {
        p.status = QStringLiteral("Propriedade Rural não encontrado para este domínio!");
    } else {
        p.idPropriedade = r.value(0, QStringLiteral("ID_INTEGRACAO")).toString();
        p.idVinculo = r.value(0, QStringLiteral("ID_INTEGRACAO_VINCULO")).toString();
    }
    p.pecuarista = listarPecuaristaOffline(id_ordem_compra_gado, id_propriedade_rural);
    return p;
}

TMonitoramento tNicePlanetAPI::obterMonitoramento(const QString& car, const QString& unidade_origem,
                                                  const QString& id_ordem_compra_gado,
                                                  const QString& idSolicitacao, bool exibirMensagem,
                                                  const QString& prioridade, const QString& observacao,
                                                  const QString& id_propriedade_rural) {
    TMonitoramento r;
    TResultado log;
    const bool novaSolicitacao = idSolicitacao.trimmed().isEmpty();
    const QString identificador = QStringLiteral("Ordem Compra Gado - ") + id_ordem_compra_gado;
    QString jsonEnviado;
    QString ultimaResposta;
    FServicoIdRecurso = 0;

    try {
        if (car.trimmed().isEmpty()) {
            r.status_servico = QStringLiteral("Monitoramento Propriedade Rural - CAR não Informado");
            throw Falha(r.status_servico);
        }
        const TAutenticacao auth = autenticacao(id_ordem_compra_gado, QStringLiteral("OC"));
        ultimaResposta = auth.jsonRetorno;
        if (auth.token.isEmpty()) {
            r.status_servico = auth.smessage;
            throw Falha(auth.smessage);
        }

        if (novaSolicitacao) {
            const TPropriedade prop = listarPropriedadeOffline(id_ordem_compra_gado, id_propriedade_rural);
            if (prop.idPropriedade.isEmpty()) {
                r.status_servico = prop.status;
                throw Falha(prop.status);
            }
            if (prop.pecuarista.idPecuarista.isEmpty()) {
                r.status_servico = QStringLiteral("Vínculo não localizado para a propriedade CAR ") + car;
                r.status_monitoramento = QStringLiteral("4");
                throw Falha(r.status_servico);
            }
            buscarRecurso(QStringLiteral("solicitacao"));
            Json corpo = Json::object();
            corpo["pecuarista"] = utf8(prop.pecuarista.idPecuarista);
            corpo["propriedade"] = utf8(prop.idPropriedade);
            corpo["unidade_origem"] = utf8(unidade_origem);
            corpo["prioridade"] = utf8(prioridade);
            corpo["observacoes"] = utf8(observacao);
            jsonEnviado = texto(corpo);
            ultimaResposta = executarRequisicao(FServicoHost, jsonEnviado, tMetodo::POST, auth.token);

            const Json j = lerObjeto(ultimaResposta);
            if (j.contains("error") && (j["error"] == true || j["error"] == "true")) {
                r.smessage = membro(j, "message");
                throw Falha(r.smessage);
            }
            r.status_solicitacao = membro(j, "status_solicitacao");
            r.idSolicitacao = membro(j, "insert_id");
            r.data_solicitacao = dataDoServico(j, "data_solicitacao");
            r.data_conclusao = dataDoServico(j, "data_conclusao");
            r.status_servico = membro(j, "status");
        } else {
            buscarRecurso(QStringLiteral("solicitacao_consulta"));
            ultimaResposta =
                executarRequisicao(FServicoHost + u'/' + idSolicitacao, QString(), tMetodo::GET, auth.token);
            const Json lista = lerLista(ultimaResposta);
            const Json solicitacao = lista.empty() ? Json::object() : lista[0];
            r.status_servico = membro(solicitacao, "status");
            r.status_solicitacao = membro(solicitacao, "status_solicitacao");
            r.parecer = membro(solicitacao, "parecer");
            r.data_conclusao = dataDoServico(solicitacao, "data_conclusao");
            r.idSolicitacao = idSolicitacao;
            TResultado consulta;
            consulta.situacaoIntegracao = il::kExecutada.toString();
            consulta.jsonEnvio = QStringLiteral("idSolicitacao: ") + idSolicitacao;
            consulta.jsonRetorno = ultimaResposta;
            consulta.mensagemRetorno = kSucesso;
            gravarLog(QStringLiteral("idSolicitacao: ") + idSolicitacao, identificador, consulta,
                      FServicoIdRecurso);

            buscarRecurso(QStringLiteral("monitoramento"));
            ultimaResposta =
                executarRequisicao(FServicoHost + u'/' + idSolicitacao, QString(), tMetodo::GET, auth.token);
            const Json monitoramentos = lerLista(ultimaResposta);
            if (monitoramentos.empty()) {
                r.status_monitoramento = QStringLiteral("0");
                if (r.status_solicitacao == u"3" && !r.parecer.isEmpty()) throw Falha(r.parecer);
                throw Falha(QStringLiteral("Monitoramento não localizado!"));
            }
            const Json& m = monitoramentos[0];
            r.status_monitoramento = membro(m, "situacao");
            r.monitoramento = membro(m, "id");
            r.bioma = membro(m, "biomas");
            r.latitude = membro(m, "latitude");
            r.longitude = membro(m, "longitude");
            r.coordenadas_alteradas = membro(m, "coordenadas_alteradas");
            r.tipo_monitoramento = membro(m, "tipo_monitoramento");
            r.data_monitoramento = dataDoServico(m, "data_monitoramento");
            r.analista = membro(m, "analista");
            r.anotacoes = membro(m, "anotacoes");
            r.status = membro(m, "status");
            r.latitudeDecimal = membro(m, "latitudeDecimal");
            r.longitudeDecimal = membro(m, "longitudeDecimal");
            r.id_smba = membro(m, "id_smba");
            r.nao_teve_comercializacao = membro(m, "nao_teve_comercializacao");
            r.data_cadastro_partida = dataDoServico(m, "data_cadastro_partida");
            r.user_alteracao_partida = membro(m, "user_alteracao_partida");
            r.blockChainHash = membro(m, "blockChainHash");
            r.analise_cartografica_complemento = membro(m, "analise_cartografica_complemento");
            r.analise_cartografica_parecer = membro(m, "analise_cartografica_parecer");
            r.pdf = membro(m, "PDF").remove(u'\\');
            if (m.contains("parecer")) r.parecer = membro(m, "parecer");
            r.status_monitoramento_descricao = descricaoMonitoramento(r.status_monitoramento);
        }

        if (r.status_solicitacao.isEmpty()) r.status_solicitacao = QStringLiteral("0");
        r.status_solicitacao_descricao = descricaoSolicitacao(r.status_solicitacao);
        log.situacaoIntegracao = il::kExecutada.toString();
        log.mensagemRetorno = kSucesso;
        log.jsonEnvio = novaSolicitacao ? jsonEnviado : QStringLiteral("idSolicitacao: ") + idSolicitacao;
        log.jsonRetorno = ultimaResposta;
        if (exibirMensagem) vorna::dialogs().information(kSucesso);
    } catch (const std::exception& e) {
        const QString mensagem = mensagemDe(e);
        r.status_servico = mensagem;
        r.smessage = mensagem;
        // The missing producer-property link keeps its own verdict code.
        if (r.status_monitoramento != u"4") r.status_monitoramento = QStringLiteral("0");
        if (novaSolicitacao) r.status_solicitacao = QStringLiteral("3");
        log.situacaoIntegracao = il::kFalha.toString();
        log.mensagemRetorno = mensagem;
        log.jsonEnvio = novaSolicitacao ? jsonEnviado : QStringLiteral("idSolicitacao: ") + idSolicitacao;
        log.jsonRetorno = ultimaResposta;
        if (exibirMensagem) vorna::dialogs().warning(mensagem);
    }

    if (FServicoIdRecurso != 0) {
        const QString chave = r.idSolicitacao.isEmpty() ? QStringLiteral("OC ") + id_ordem_compra_gado
                                                        : QStringLiteral("idSolicitacao: ") + r.idSolicitacao;
        try {
            gravarLog(chave, identificador, log, FServicoIdRecurso);
        } catch (...) {
            // The request went out; a log that cannot be written does not undo it.
        }
    }
    return r;
}

} // namespace integrations
