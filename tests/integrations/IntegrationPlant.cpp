#include "IntegrationPlant.h"

void IntegrationPlant::SetUp() {
    TempPlant::SetUp();
    if (HasFatalFailure()) return;

    // Dates are day numbers from 1899-12-30 (julian day 2415018.5).
    plant(QStringLiteral(R"SQL(
INSERT INTO "vorna_fis.empresa"(codigo_empresa, razao_social, cgc) VALUES (1, 'Frigorífico Boa Vista', '12.345.678/0001-90');
INSERT INTO "vorna_pcp.linha_producao"(id_linha_producao, codigo_empresa, descricao, utiliza_integ_api_quorvane, modo_operacao_integracao)
  VALUES (10, 1, 'Bovinos', 1, 0), (11, 1, 'Sem integração', 0, 0), (12, 1, 'Contingência', 1, 1);
INSERT INTO "vorna_pec.especie_gado"(id_especie_gado, descricao) VALUES (1, 'Boi');
INSERT INTO "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado, codigo_empresa, id_linha_producao, data_abate, situacao, id_ordem_compra_integracao)
  VALUES (100, 1, 10, julianday('2026-12-15') - 2415018.5, 'A', '9001'),
         (101, 1, 11, julianday('2026-12-15') - 2415018.5, 'A', NULL),
         (102, 1, 10, julianday('2026-12-15') - 2415018.5, 'A', NULL),
         (103, 1, 12, julianday('2026-12-16') - 2415018.5, 'A', '9003');
INSERT INTO "vorna_pec.pesagem_gado"(id_pesagem_gado, id_ordem_compra_gado, data, placa_caminhao, peso_bruto, tara)
  VALUES (500, 100, julianday('2026-12-14 08:30:00') - 2415018.5, 'ABC1D23', 30000.5, 12000);
INSERT INTO "vorna_pec.recebimento_gado"(id_recebimento_gado, id_ordem_compra_gado, conferente, data_emissao, observacao,
  id_pesagem_gado, km_recebimento, placa_caminhao, valor_frete, cabecas_negociada, data_chegada)
  VALUES (200, 100, 'José Conceição', julianday('2026-12-14') - 2415018.5, NULL, 500, 120.5, 'ABC1D23', 1500.75, 20,
          julianday('2026-12-14 07:45:10') - 2415018.5);
INSERT INTO "vorna_pec.item_recebimento_gado"(id_item_recebimento_gado, id_recebimento_gado, id_especie_gado, quantidade)
  VALUES (300, 200, 1, 20);
INSERT INTO "vorna_pec.lote_abate"(id_lote_abate, id_ordem_compra_gado, data, sequencia, numero_lote, situacao_lote, integral)
  VALUES (400, 100, julianday('2026-12-15') - 2415018.5, 1, 'L-01', 'A', 1),
         (401, 101, julianday('2026-12-15') - 2415018.5, 2, 'L-02', 'A', 0),
         (402, 103, julianday('2026-12-16') - 2415018.5, 1, 'L-03', 'A', 0);
INSERT INTO "vorna_pec.lote_abate_curral"(id_lote_abate_curral, id_item_recebimento_gado, id_lote_abate, numero_curral, quantidade, situacao)
  VALUES (600, 300, 400, '7', 20, 'A');
INSERT INTO "vorna_pec.nota_fiscal_produtor"(id_nota_fiscal_produtor, id_ordem_compra_gado, codigo_empresa, numero_nota_fiscal_produtor, serie, valor_total)
  VALUES (700, 100, 1, 123, '1', 50000);
INSERT INTO "vorna_pec.item_nota_fiscal_produtor"(id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, id_especie_gado, quantidade, valor)
  VALUES (800, 700, 1, 20, 50000);
INSERT INTO "vorna_pec.carcaca_pesagem"(id_carcaca_pesagem, id_lote_abate, carcaca1, peso1, peso2, origem, nome_terminal)
  VALUES (900, 400, 1, 140.25, 139.5, 'B', 'Balança Nória');
)SQL"));
}

std::vector<IntegrationPlant::LogRow> IntegrationPlant::logRows() {
    std::vector<LogRow> rows;
    db::Statement s = server::integrationWriter(*m_conn).prepareNative(QStringLiteral(
        "SELECT id_integracao_log, id_integracao_recurso, identificador, coalesce(chave_caracter, chave), "
        "situacao, "
        "json_envio, json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao, "
        "id_quorvaneapi_contingencia FROM \"vorna_mat.integracao_log\" ORDER BY id_integracao_log"));
    while (s.next()) {
        LogRow r;
        r.id = s.value(0).toInt();
        r.recurso = s.value(1).toInt();
        r.identificador = s.value(2).toString();
        r.chave = s.value(3).toString();
        r.situacao = s.value(4).toString();
        r.jsonEnvio = s.value(5).toString();
        r.jsonRetorno = s.value(6).toString();
        r.mensagemRetorno = s.value(7).toString();
        r.resolve = int(s.value(8).toInt());
        r.idResolve = s.value(9).toInt();
        r.contingencia = s.value(10).toInt();
        rows.push_back(r);
    }
    return rows;
}
