#include "integrations/RecebimentoAnimais.h"

#include "db/DataSet.h"
#include "integrations/Conexao.h"
#include "integrations/DataSetJson.h"

#include <optional>

namespace integrations {

namespace {

const QString kApi = QStringLiteral("QuorvaneWebhooks");
const QString kRecurso = QStringLiteral("RecebimentoAnimais");

const QStringList kNotas = {
    QStringLiteral("SELECT oc.codigo_empresa \"codigo_empresa\","),
    QStringLiteral(
        "       CASE WHEN n.codigo_natureza_operacao IN (1901, 2901) THEN 'B' ELSE 'N' END \"tipo\","),
    QStringLiteral("       oc.id_ordem_compra_gado \"id_ordem_compra\","),
    QStringLiteral("       DECODE(n.modelo_documento_fiscal, 1, '1B', 4, '04', 5, '55', 6, '01', 7, 'GTA') "
                   "\"modelo_documento\","),
    QStringLiteral(
        "       n.especie \"especie\", n.numero_nota_fiscal_produtor \"documento\", n.serie \"serie\","),
    QStringLiteral("       n.chave_acesso \"chave_acesso\", p.cpf_cnpj \"cnpj\", pr.cnpj_propriedade "
                   "\"cnpj_propriedade_rural\","),
    QStringLiteral("       n.data_emissao \"data_emissao\", n.data_entrada \"data_entrada\", n.valor_total "
                   "\"valor_total\","),
    QStringLiteral("       n.id_nota_fiscal_produtor"),
    QStringLiteral("  FROM vorna_pec.ordem_compra_gado oc"),
    QStringLiteral(
        " INNER JOIN vorna_pec.nota_fiscal_produtor n ON n.id_ordem_compra_gado = oc.id_ordem_compra_gado"),
    QStringLiteral(" INNER JOIN vorna_ven.entidade p ON p.id_entidade = n.id_entidade"),
    QStringLiteral(
        "  LEFT JOIN vorna_pec.propriedade_rural pr ON pr.id_propriedade_rural = n.id_propriedade_rural"),
    QStringLiteral(" WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado"),
    QStringLiteral(" ORDER BY n.id_nota_fiscal_produtor"),
};

const QStringList kItens = {
    QStringLiteral("SELECT e.codigo_material_recebimento \"codigo_produto\", i.quantidade \"quantidade\","),
    QStringLiteral("       round(i.valor / i.quantidade, 2) \"valor_unitario\", i.valor \"valor_total\""),
    QStringLiteral("  FROM vorna_pec.item_nota_fiscal_produtor i"),
    QStringLiteral(" INNER JOIN vorna_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado"),
    QStringLiteral("  LEFT JOIN vorna_ven.produto p ON p.codigo_material = e.codigo_material_recebimento"),
    QStringLiteral(" WHERE i.id_nota_fiscal_produtor = :id_nota_fiscal_produtor"),
    QStringLiteral(" ORDER BY i.id_item_nota_fiscal_produtor"),
};

// A row of the webhook message: every column, nulls included (the endpoint reads a fixed
// set of keys), dates in ISO form.
Json linha(db::DataSet& q, const QString& semCampo = QString()) {
    Json row = Json::object();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        if (!semCampo.isEmpty() && f.name().compare(semCampo, Qt::CaseInsensitive) == 0) continue;
        const db::Value v = f.value();
        const db::FieldType type = f.type() == db::FieldType::Null ? v.type() : f.type();
        Json value; // null
        if (!v.isNull()) {
            if (type == db::FieldType::DateTime)
                value = db::fromDayNumber(v.toDayNumber())
                            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                            .toStdString();
            else {
                value = valorParaJson(type, v);
                if (value.is_discarded()) value = nullptr;
            }
        }
        row[f.name().toStdString()] = std::move(value);
    }
    return row;
}

} // namespace

QString TRecebimentoAnimais::Post_RecebimentoAnimais(const QString& AId_Recebimento_Gado,
                                                     const QString& AOperacao, const QString& AJsonRetorno) {
    QString resultado;
    try {
        TConexao conexao(m_dataBase);
        if (!conexao.RecursoHabilitado(kApi, kRecurso)) return QStringLiteral("OK");

        bool numero = false;
        const int64_t ordem = AId_Recebimento_Gado.trimmed().toLongLong(&numero);
        db::DataSet notas(&m_dataBase);
        notas.setSql(kNotas);
        notas.setParam(QStringLiteral("id_ordem_compra_gado"), numero ? db::Value(ordem) : db::Value());
        notas.open();
        if (notas.isEmpty())
            return QStringLiteral("Não foi encontrado nenhuma nota fiscal para o recebimento ") +
                   AId_Recebimento_Gado;

        const QString servico = conexao.RetornaNomeServico(kApi, kRecurso);
        db::DataSet itens(&m_dataBase);
        itens.setSql(kItens);
        // A computed column: its type would otherwise follow the first value read (a whole
        // number for 50000 / 20) and cut the cents of the next invoice.
        itens.defineField(QStringLiteral("valor_unitario"), db::FieldType::Float);
        // The first failure ends the sending, as the endpoint expects the invoices in order;
        // the invoices after it are logged as not sent, pending, so that none is lost.
        std::optional<int> statusParada;
        QString motivoParada;
        for (notas.first(); !notas.eof(); notas.next()) {
            const db::Value idNota = notas.value(QStringLiteral("id_nota_fiscal_produtor"));
            itens.close();
            itens.setParam(QStringLiteral("id_nota_fiscal_produtor"), idNota);
            itens.open();
            Json dados = linha(notas, QStringLiteral("id_nota_fiscal_produtor"));
            Json lista = Json::array();
            for (itens.first(); !itens.eof(); itens.next())
                lista.push_back(linha(itens));
            dados["itens"] = std::move(lista);

            Json mensagem = Json::object();
            mensagem["documento"] = kRecurso.toStdString();
            mensagem["operacao"] = TConexao::RetornaOperacao(AOperacao).toStdString();
            mensagem["id_integracao"] = idNota.toInt();
            mensagem["dados"] = std::move(dados);

            const QString json = jsonTexto(mensagem);
            if (statusParada) {
                conexao.RegistraNaoEnviada(kApi, servico, AId_Recebimento_Gado, json, *statusParada,
                                           AOperacao, motivoParada);
                continue;
            }
            int status = 0;
            try {
                resultado = conexao.RequestJson(kApi, QStringLiteral("I"), servico, AId_Recebimento_Gado,
                                                json, status, AOperacao, AJsonRetorno);
            } catch (const db::Error& e) {
                resultado = e.message();
                statusParada = status;
                motivoParada =
                    QStringLiteral("Não enviada: o envio das notas fiscais do recebimento %1 parou "
                                   "na nota fiscal %2: %3")
                        .arg(AId_Recebimento_Gado, idNota.toString(), e.message());
            }
        }
    } catch (const db::Error& e) {
        resultado = e.message();
    } catch (const std::exception& e) {
        resultado = QString::fromUtf8(e.what());
    } catch (...) {
        resultado = QStringLiteral("Erro desconhecido ao comunicar com o WebHooks");
    }
    return resultado;
}

} // namespace integrations
