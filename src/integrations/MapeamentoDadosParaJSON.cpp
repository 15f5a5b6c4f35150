#include "integrations/MapeamentoDadosParaJSON.h"

namespace integrations {

namespace {

constexpr auto S = TJSONTipoCampo::tpString;
constexpr auto I = TJSONTipoCampo::tpInteger;
constexpr auto N = TJSONTipoCampo::tpNumeric;
constexpr auto D = TJSONTipoCampo::tpDate;

struct Entrada {
    const char16_t* coluna;
    TJSONTipoCampo tipo;
    const char16_t* chave;
};

MapeamentoDados montar(std::initializer_list<Entrada> entradas) {
    MapeamentoDados m;
    m.reserve(entradas.size());
    for (const Entrada& e : entradas)
        m.emplace_back(QString::fromUtf16(e.coluna), e.tipo, QString::fromUtf16(e.chave));
    return m;
}

} // namespace

const MapeamentoDados& MapeamentoEscalaAbate() {
    static const MapeamentoDados m = montar({
        {u"NUMERO_ORDEM_PRODUCAO", S, u"nr_op"},
        {u"DATA_ABATE", D, u"dt_abate"},
        {u"CNPJ_FRIGORIFICO", S, u"cnpj_emp_destino"},
        {u"PROPRIEDADE_RURAL", S, u"faz_nome"},
        {u"NUMERO_CAR", S, u"faz_num_car"},
        {u"INCRA", S, u"faz_num_incra"},
        {u" ", S, u"faz_num_lar_lau"},
        {u" ", S, u"faz_num_licenca_ambiental"},
        {u" ", S, u"faz_num_licenca_operacao"},
        {u"NIRF", S, u"faz_num_nirf"},
        {u" ", S, u"faz_num_sisbov"},
        {u"PROPRIEDADE_ENDERECO", S, u"faz_endereco"},
        {u"PROPRIEDADE_CIDADE", S, u"faz_cidade"},
        {u"PROPRIEDADE_ESTADO", S, u"faz_estado"},
        {u"PROPRIEDADE_CEP", S, u"faz_cep"},
        {u"ID_LOTE_ECOTRACE", S, u"nr_lote_abate"},
        {u"SEQUENCIA", S, u"nr_escala_abate"},
        {u"SEQUENCIA_INICIAL_LOTE", S, u"nr_seq_abate"},
        {u"CURRAIS", S, u"nr_currais"},
        {u"SIGLA", S, u"mercado"},
        {u"QUANTIDADE", I, u"qtde"},
        {u"ESPECIE", S, u"tipo_animal"},
        {u"GTAS", S, u"gtas"},
        {u"NOME_PRODUTOR", S, u"prod_nome_razaosocial"},
        {u"CNPJ_PROPRIEDADE", S, u"prod_cpf_cnpj"},
        {u"INSCRICAO_PRODUTOR", S, u"prod_num_ie"},
        {u"NUMERO_RG", S, u"prod_rg"},
        {u"RG_ORGAO_EMISSOR", S, u"prod_rg_orgaoemissor"},
        {u"DATA_NASCIMENTO_FORNECEDOR", D, u"prod_dt_nascimento"},
        {u"ENDERECO", S, u"prod_endereco"},
        {u"CIDADE", S, u"prod_cidade"},
        {u"UF", S, u"prod_estado"},
        {u"CEP", S, u"prod_cep"},
        {u"E_MAIL", S, u"prod_email"},
        {u" ", D, u"dt_alteracao_escala"},
        {u"NUMERO_MONITORAMENTO_TAC", S, u"id_monitoramento"},
    });
    return m;
}

const MapeamentoDados& MapeamentoNotasFiscaisProdutor() {
    static const MapeamentoDados m = montar({
        {u"CHAVE_ACESSO", S, u"chave"},
        {u"NUMERO_NOTA_FISCAL_PRODUTOR", S, u"numero"},
        {u"SERIE", S, u"serie"},
    });
    return m;
}

const MapeamentoDados& MapeamentoClassificacaoAbate() {
    static const MapeamentoDados m = montar({
        {u"id_acabamento", I, u"in_id_acabamento"},
        {u"id_conformacao", I, u"in_id_conformacao"},
        {u"id_contusao", I, u"in_flag_contusao"},
        {u"data_abate", D, u"in_dt_abate"},
        {u"id_destino_abate", I, u"in_id_destino_abate"},
        {u"id_destino_mercado", N, u"in_id_destino_mercado"},
        {u"st_genero_animal", S, u"in_st_genero_animal"},
        {u"st_forn_cpf_cnpj", S, u"in_st_forn_cpf_cnpj"},
        {u"id_escala_abate", I, u"in_nr_escala_abate"},
        {u"id_empresa_abate", S, u"in_id_empresa_abate"},
        {u"st_forn_ie", S, u"in_st_forn_ie"},
        {u"id_status_integracao", I, u"in_id_status_integracao"},
        {u"nr_banda", I, u"in_nr_banda"},
        {u"id_maturidade", I, u"in_id_maturidade"},
        {u"nr_lote_abate", S, u"in_nr_lote_abate"},
        {u"id_raca", I, u"in_id_raca"},
        {u"nr_sequencial", I, u"in_nr_sequencial"},
        {u"nr_sequencial_final", I, u"in_nr_sequencial_final"},
        {u"st_sisbov", S, u"in_st_sisbov"},
        {u"st_chip", S, u"in_st_chip"},
        {u"peso", N, u"in_peso"},
        {u"in_dif", S, u"in_dif"},
        {u"cod_barra_ind", S, u"in_cod_barra_ind"},
    });
    return m;
}

const MapeamentoDados& MapeamentoPesoResgate() {
    static const MapeamentoDados m = montar({
        {u"DATA_ABATE", D, u"in_dt_abate"},
        {u"SEQUENCIA", I, u"in_nr_sequencial"},
        {u"CARCACA", I, u"in_nr_banda"},
        {u"PESO", N, u"in_peso"},
        {u"ID_LOTE_ECOTRACE", S, u"in_nr_lote_abate"},
    });
    return m;
}

const MapeamentoDados& MapeamentoAtualizaPeso() {
    static const MapeamentoDados m = montar({
        {u"DATA_ABATE", D, u"in_dt_abate"},
        {u"SEQUENCIA", I, u"in_nr_sequencial"},
        {u"CARCACA", I, u"in_nr_banda"},
        {u"PESO", N, u"in_peso"},
    });
    return m;
}

const MapeamentoDados& MapeamentoCancelaPeso() {
    static const MapeamentoDados m = montar({
        {u"DATA_ABATE", D, u"in_dt_abate"},
        {u"SEQUENCIA", I, u"in_nr_sequencial"},
        {u"CARCACA", I, u"in_nr_banda"},
        {u"ID_LOTE_ECOTRACE", S, u"in_nr_lote_abate"},
    });
    return m;
}

const MapeamentoDados& MapeamentoCorrelacionamentoAbate() {
    static const MapeamentoDados m = montar({
        {u"data_abate", D, u"v_dt_abate"},
        {u"st_forn_cpf_cnpj", S, u"v_forn_cpf_cnpj"},
        {u"st_forn_ie", S, u"v_forn_ie"},
        {u"forn_nfs", S, u"v_forn_nfes"},
        {u"nr_lote_abate", S, u"v_nr_lote_abate"},
        {u"nr_sequencial", I, u"v_nr_sequencial"},
        {u"nr_sequencial_final", I, u"v_nr_sequencial_final"},
        {u"id_escala_abate", I, u"v_nr_escala_abate"},
    });
    return m;
}

const MapeamentoDados& MapeamentoCodigoBarras() {
    static const MapeamentoDados m = montar({
        {u"dt_abate", D, u"in_dt_abate"},
        {u"nr_sequencial", I, u"in_nr_sequencial"},
        {u"nr_lote_abate", S, u"in_nr_lote_abate"},
        {u"nr_lado", I, u"in_nr_lado"},
    });
    return m;
}

} // namespace integrations
