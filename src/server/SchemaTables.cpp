// The tables of the plant database as the module sees them: the Oracle names and declared
// types, so that the engine hands the column types on to the data sets. Columns beyond what
// the module reads stay out; a later version adds them with an upgrade step.
#include "server/Schema.h"

namespace server::detail {

// Version 1 of the plant file. Never edit a statement of a released version: add an upgrade
// step instead (see Schema.cpp), so that a file made by an older program is brought forward.
const char* const kPlantTablesV1 = R"SQL(
CREATE TABLE "vorna.config_vorna" (
  id_config NUMBER(10) PRIMARY KEY,
  calculo_faturamento NUMBER(10),
  codigo_pais_empresa NUMBER(10),
  layout_escala_abate VARCHAR2(20),
  layout_ticket_balancao_receb VARCHAR2(20),
  lotes_abate_manual_reservados NUMBER(10),
  utiliza_ordem_recebimento NUMBER(10),
  utiliza_rastreabilidade NUMBER(10),
  arquivo_balancao VARCHAR2(255),
  permite_pecuarista_nulo_oc NUMBER(10)
);
CREATE TABLE "vorna.vorna_session" (
  id_session INTEGER PRIMARY KEY,
  name VARCHAR2(100) NOT NULL,
  c_value VARCHAR2(2000),
  n_value NUMBER
);
CREATE TABLE "vorna_mat.estado" (
  uf VARCHAR2(2) PRIMARY KEY,
  nome VARCHAR2(60),
  codigo_regiao_uf NUMBER(10),
  codigo_orgao_sefaz NUMBER(10)
);
CREATE TABLE "vorna_fin.cidade" (
  id_cidade NUMBER(10) PRIMARY KEY,
  nome VARCHAR2(100) NOT NULL,
  uf VARCHAR2(2) REFERENCES "vorna_mat.estado"(uf),
  codigo_ibge NUMBER(10)
);
CREATE TABLE "vorna_fin.cep" (
  cep VARCHAR2(9) PRIMARY KEY,
  codigo_cidade NUMBER(10) REFERENCES "vorna_fin.cidade"(id_cidade),
  endereco VARCHAR2(150),
  bairro VARCHAR2(100)
);

CREATE TABLE "vorna_fis.empresa" (
  codigo_empresa NUMBER(10) PRIMARY KEY,
  razao_social VARCHAR2(150) NOT NULL,
  fantasia VARCHAR2(100),
  cgc VARCHAR2(20),
  inscricao_estadual VARCHAR2(20),
  uf VARCHAR2(2),
  cep VARCHAR2(9),
  endereco VARCHAR2(150),
  sif VARCHAR2(10),
  logotipo BLOB
);
CREATE TABLE "vorna_fis.filial" (
  codigo_empresa NUMBER(10) NOT NULL REFERENCES "vorna_fis.empresa"(codigo_empresa),
  codigo_empresa_filial NUMBER(10) NOT NULL REFERENCES "vorna_fis.empresa"(codigo_empresa),
  PRIMARY KEY (codigo_empresa, codigo_empresa_filial)
);
CREATE TABLE "vorna_fis.inconsistencia_contabilizacao" (
  id_inconsistencia NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(10),
  data DATE,
  chave VARCHAR2(100),
  especie VARCHAR2(30),
  documento VARCHAR2(60),
  descricao_erro VARCHAR2(4000),
  usuario VARCHAR2(30)
);
CREATE TABLE "vorna_fis.situacao_tributaria" (
  codigo_situacao_tributaria NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(100),
  codigo_tipo_tributacao NUMBER(10)
);
CREATE TABLE "vorna_fis.controle_timbrado" (
  id_controle_timbrado NUMBER(10) PRIMARY KEY,
  codigo_fornecedor NUMBER(10),
  numero_timbrado VARCHAR2(30),
  data_validade DATE
);

CREATE TABLE "vorna_ven.entidade" (
  id_entidade NUMBER(10) PRIMARY KEY,
  codigo_entidade NUMBER(10) NOT NULL,
  nome VARCHAR2(150) NOT NULL,
  fantasia VARCHAR2(100),
  cpf_cnpj VARCHAR2(20),
  tipo_entidade VARCHAR2(1),
  inscricao_estadual VARCHAR2(20),
  rg_inscricao VARCHAR2(20),
  numero_rg VARCHAR2(20),
  rg_orgao_emissor VARCHAR2(20),
  data_nascimento DATE,
  endereco VARCHAR2(150),
  numero VARCHAR2(10),
  bairro VARCHAR2(100),
  cep VARCHAR2(9),
  id_cidade NUMBER(10) REFERENCES "vorna_fin.cidade"(id_cidade),
  uf VARCHAR2(2),
  telefone VARCHAR2(20),
  e_mail VARCHAR2(100),
  ativa NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE UNIQUE INDEX "vorna_ven.entidade_codigo" ON "vorna_ven.entidade"(codigo_entidade);
CREATE TABLE "vorna_ven.tipo_entidade" (
  id_tipo_entidade NUMBER(10) PRIMARY KEY,
  codigo_tipo_entidade NUMBER(10) NOT NULL,
  descricao VARCHAR2(60)
);
CREATE TABLE "vorna_ven.relacionamento_entidade" (
  id_entidade NUMBER(10) NOT NULL REFERENCES "vorna_ven.entidade"(id_entidade),
  id_tipo_entidade NUMBER(10) NOT NULL REFERENCES "vorna_ven.tipo_entidade"(id_tipo_entidade),
  PRIMARY KEY (id_entidade, id_tipo_entidade)
);
CREATE VIEW "vorna_ven.v_entidade" AS
  SELECT id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, tipo_entidade, ativa, uf, cep, id_cidade,
         e_mail, telefone
    FROM "vorna_ven.entidade";
CREATE TABLE "vorna_ven.transportadora" (
  sequencial_transportadora NUMBER(10) PRIMARY KEY,
  id_entidade NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  razao_social VARCHAR2(150)
);
CREATE TABLE "vorna_ven.produto" (
  codigo_material NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(150),
  unidade VARCHAR2(6)
);
CREATE TABLE "vorna_ven.item_grupo_icms" (
  sequencial_grupo_icms NUMBER(10) NOT NULL,
  destino VARCHAR2(2) NOT NULL,
  codigo_natureza_operacao NUMBER(10),
  codigo_situacao_tributaria NUMBER(10),
  aliquota_icms NUMBER(7,2),
  PRIMARY KEY (sequencial_grupo_icms, destino)
);

CREATE TABLE "vorna_mat.fornecedor" (
  codigo_fornecedor NUMBER(10) PRIMARY KEY,
  id_entidade NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  razao_social VARCHAR2(150)
);
CREATE TABLE "vorna_mat.natureza_operacao" (
  codigo_natureza_operacao NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(150) NOT NULL,
  nome VARCHAR2(60)
);
CREATE TABLE "vorna_mat.nota_entrada" (
  sequencial_nota_entrada NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(10),
  nota_entrada NUMBER(10),
  serie VARCHAR2(5),
  data_entrada DATE
);
CREATE TABLE "vorna_mat.nota_entrada_documentos" (
  sequencial_nota_entrada NUMBER(10) NOT NULL REFERENCES "vorna_mat.nota_entrada"(sequencial_nota_entrada),
  id_nota_fiscal_produtor NUMBER(10) NOT NULL,
  PRIMARY KEY (sequencial_nota_entrada, id_nota_fiscal_produtor)
);
CREATE TABLE "vorna_mat.nota_entrada_parametros" (
  codigo_empresa NUMBER(10) PRIMARY KEY,
  mascara_numero_documento VARCHAR2(30)
);

CREATE TABLE "vorna_rh.funcionario" (
  codigo_funcionario NUMBER(10) PRIMARY KEY,
  id_entidade NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  nome VARCHAR2(150),
  username VARCHAR2(30),
  situacao VARCHAR2(1) DEFAULT 'A',
  permite_recepcionar_especie NUMBER(1) DEFAULT 0,
  permite_pesomanual_recebimento NUMBER(1) DEFAULT 0
);
CREATE TABLE "vorna_fro.tipo_frota" (
  codigo_tipo NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(60) NOT NULL,
  visibilidade_compras NUMBER(1) DEFAULT 1
);
CREATE TABLE "vorna_fro.equipamento" (
  codigo_equipamento NUMBER(10) PRIMARY KEY,
  codigo_tipo NUMBER(10) REFERENCES "vorna_fro.tipo_frota"(codigo_tipo),
  descricao VARCHAR2(100),
  numero_placa VARCHAR2(10),
  uf_placa VARCHAR2(2),
  carimbo_recepcao VARCHAR2(60),
  ativo_inativo VARCHAR2(1) DEFAULT 'A'
);
CREATE INDEX "vorna_fro.equipamento_placa" ON "vorna_fro.equipamento"(numero_placa, uf_placa);

CREATE TABLE "vorna_pcp.linha_producao" (
  id_linha_producao NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(10) NOT NULL REFERENCES "vorna_fis.empresa"(codigo_empresa),
  descricao VARCHAR2(100) NOT NULL,
  ativa NUMBER(1) DEFAULT 1 NOT NULL,
  tipo_processo VARCHAR2(1),
  pesagem_item_recebimento NUMBER(1) DEFAULT 0,
  utiliza_integ_api_quorvane NUMBER(1) DEFAULT 0,
  modo_operacao_integracao NUMBER(1) DEFAULT 0
);
CREATE TABLE "vorna_pcp.quorvaneapi_contingencia" (
  id_quorvaneapi_contingencia NUMBER(10) PRIMARY KEY,
  id_linha_producao NUMBER(10) REFERENCES "vorna_pcp.linha_producao"(id_linha_producao),
  data_inicio DATE,
  data_fim DATE,
  usuario VARCHAR2(30)
);
CREATE TABLE "vorna_pcp.balanca" (
  id_balanca NUMBER(10) PRIMARY KEY,
  nome_modelo_balanca VARCHAR2(60),
  rotina VARCHAR2(10),
  forma_envio_peso NUMBER(10),
  posicao_inicio_seq_pesagem NUMBER(10),
  tamanho_seq_pesagem NUMBER(10)
);
CREATE TABLE "vorna_pcp.parametro_balanca" (
  id_parametro_balanca NUMBER(10) PRIMARY KEY,
  estacao VARCHAR2(60) NOT NULL,
  codigo_empresa NUMBER(10),
  porta_leitor VARCHAR2(20), tipo_leitor VARCHAR2(20), string_inicio_leitor VARCHAR2(20), string_fim_leitor VARCHAR2(20),
  bits_segundos_leitor NUMBER(10), bits_dados_leitor NUMBER(10), bits_parada_leitor NUMBER(5,1),
  paridade_leitor VARCHAR2(10), controle_fluxo_leitor VARCHAR2(10), enviar_feedback_leitor_serial NUMBER(10),
  ativa_leitor_2 NUMBER(10), porta_leitor_2 VARCHAR2(20), tipo_leitor_2 VARCHAR2(20),
  string_inicio_leitor_2 VARCHAR2(20), string_fim_leitor_2 VARCHAR2(20),
  bits_segundos_leitor_2 NUMBER(10), bits_dados_leitor_2 NUMBER(10), bits_parada_leitor_2 NUMBER(5,1),
  paridade_leitor_2 VARCHAR2(10), controle_fluxo_leitor_2 VARCHAR2(10), env_feedback_leitor_serial_2 NUMBER(10),
  porta_leitor_ph VARCHAR2(20), tipo_leitor_ph VARCHAR2(20), bits_segundos_leitor_ph NUMBER(10),
  bits_dados_leitor_ph NUMBER(10), bits_parada_leitor_ph NUMBER(5,1), paridade_leitor_ph VARCHAR2(10),
  controle_fluxo_leitor_ph VARCHAR2(10), utiliza_leitor_ph NUMBER(10), string_inicio_leitor_ph VARCHAR2(20),
  string_fim_leitor_ph VARCHAR2(20), tamanho_medicao_ph NUMBER(10), posicao_inicio_medicao_ph NUMBER(10),
  numero_decimais_medicao_ph NUMBER(10),
  usa_spool_impressao_etiqueta NUMBER(10), terminal_sem_porta_serial NUMBER(10), utiliza_rfid NUMBER(10),
  equip_clas_confirmacao_auto NUMBER(10), equip_clas_carc_ini_str VARCHAR2(20), equip_clas_carc_fim_str VARCHAR2(20),
  equip_clas_porta VARCHAR2(20), equip_clas_bits_segundos NUMBER(10), equip_clas_bits_dados NUMBER(10),
  equip_clas_bits_parada NUMBER(5,1), equip_clas_paridade VARCHAR2(10), equip_clas_controle_fluxo VARCHAR2(10),
  equip_clas_inicio_toucinho NUMBER(10), equip_clas_tamanho_toucinho NUMBER(10),
  equip_clas_inicio_lombo NUMBER(10), equip_clas_tamanho_lombo NUMBER(10),
  equip_clas_inicio_pcm NUMBER(10), equip_clas_tamanho_pcm NUMBER(10),
  trocar_prod_balanca_zerada NUMBER(10), porta_impressora_1 VARCHAR2(60), porta_impressora_2 VARCHAR2(60),
  terminal_dif NUMBER(10)
);
CREATE INDEX "vorna_pcp.parametro_balanca_estacao" ON "vorna_pcp.parametro_balanca"(estacao, codigo_empresa);
CREATE TABLE "vorna_pcp.parametro_balanca_item" (
  id_parametro_balanca_item NUMBER(10) PRIMARY KEY,
  id_parametro_balanca NUMBER(10) NOT NULL REFERENCES "vorna_pcp.parametro_balanca"(id_parametro_balanca),
  id_balanca NUMBER(10) REFERENCES "vorna_pcp.balanca"(id_balanca),
  padrao NUMBER(10),
  armazena_buffer NUMBER(10),
  porta VARCHAR2(60),
  sleep NUMBER(10),
  caracter_estab VARCHAR2(5),
  caracter_zerada VARCHAR2(5),
  mascara_string_peso VARCHAR2(30),
  utiliza_estabilizacao_balanca NUMBER(10),
  utiliza_estabilizacao_balancao NUMBER(10),
  tamanho_buffer NUMBER(10),
  tamanho_string NUMBER(10),
  numero_decimais NUMBER(10),
  inicio_string NUMBER(10),
  fim_string NUMBER(10),
  posicoes_peso NUMBER(10),
  posicoes_estab NUMBER(10),
  quantidade_verificacao_peso NUMBER(10),
  variacao_verificacao_peso NUMBER(10),
  bits_segundos NUMBER(10),
  bits_dados NUMBER(10),
  bits_parada NUMBER(5,1),
  paridade VARCHAR2(10),
  controle_fluxo VARCHAR2(10),
  intervalo_peso NUMBER(10),
  forma_envio_peso NUMBER(10),
  posicao_inicio_seq_pesagem NUMBER(10),
  tamanho_seq_pesagem NUMBER(10),
  comando_leitura_balanca NUMBER(10),
  protocolo_captura_peso NUMBER(10),
  comunicacao VARCHAR2(1),
  ip VARCHAR2(60),
  ip_porta NUMBER(10),
  detectar_porta_serial NUMBER(10)
);
CREATE INDEX "vorna_pcp.parametro_balanca_item_pai" ON "vorna_pcp.parametro_balanca_item"(id_parametro_balanca);

CREATE TABLE "vorna_pec.parametros" (
  codigo_empresa NUMBER(10) PRIMARY KEY REFERENCES "vorna_fis.empresa"(codigo_empresa),
  aprovacao_ordem_compra NUMBER(1) DEFAULT 0 NOT NULL,
  balanca VARCHAR2(30),
  pesagem_recebimento NUMBER(1) DEFAULT 0,
  itens_compra_automatico NUMBER(1) DEFAULT 0,
  itens_recebido_automatico NUMBER(1) DEFAULT 0,
  pesagem_item_recebimento NUMBER(1) DEFAULT 0,
  tipo_lote_abate VARCHAR2(1),
  informar_veiculo_ponto1 NUMBER(1) DEFAULT 0,
  local_recebimento_animais VARCHAR2(30),
  natureza_dentro_estado NUMBER(10),
  natureza_fora_estado NUMBER(10),
  sequencial_grupo_icms NUMBER(10),
  forma_escala_abate VARCHAR2(1),
  quantidade_cabeca_abate_hora NUMBER(10),
  hora_inicio_abate VARCHAR2(5),
  limite_horas_inicio_abate VARCHAR2(5),
  habilitado_ue NUMBER(1) DEFAULT 0,
  imprime_procedencia NUMBER(1) DEFAULT 0,
  fechamento_escala_abate NUMBER(1) DEFAULT 0,
  lote_abate_reserva_pecuarista NUMBER(1) DEFAULT 0,
  obrigatorio_fechar_rec_gado NUMBER(1) DEFAULT 0,
  incluir_rastreado_mesmo_lote NUMBER(1) DEFAULT 0
);
CREATE TABLE "vorna_pec.parametro_ordem_compra_gado" (
  codigo_empresa NUMBER(10) PRIMARY KEY REFERENCES "vorna_fis.empresa"(codigo_empresa),
  exibicao_assessor_recebimento VARCHAR2(1),
  utiliza_fechamento_previsao NUMBER(1) DEFAULT 0,
  utiliza_integracao_niceplanet NUMBER(1) DEFAULT 0,
  niceplanet_codigo_unidade VARCHAR2(30),
  niceplanet_id_api NUMBER(10)
);

CREATE TABLE "vorna_pec.pecuarista" (
  id_pecuarista NUMBER(10) PRIMARY KEY,
  id_entidade NUMBER(10) NOT NULL REFERENCES "vorna_ven.entidade"(id_entidade),
  cpf_cnpj VARCHAR2(20),
  cnpj VARCHAR2(20),
  utiliza_cnpj_sefaz NUMBER(1) DEFAULT 0,
  id_integracao VARCHAR2(60),
  status VARCHAR2(20)
);
CREATE INDEX "vorna_pec.pecuarista_entidade" ON "vorna_pec.pecuarista"(id_entidade);
CREATE TABLE "vorna_pec.pecuarista_assinatura" (
  id_pecuarista_assinatura NUMBER(10) PRIMARY KEY,
  id_pecuarista NUMBER(10) NOT NULL REFERENCES "vorna_pec.pecuarista"(id_pecuarista),
  cartao_assinatura_nome VARCHAR2(150),
  cartao_assinatura_arquivo BLOB,
  data_vigencia DATE
);
CREATE TABLE "vorna_pec.propriedade_rural" (
  id_propriedade_rural NUMBER(10) PRIMARY KEY,
  id_entidade NUMBER(10) NOT NULL REFERENCES "vorna_ven.entidade"(id_entidade),
  descricao VARCHAR2(150) NOT NULL,
  cep VARCHAR2(9) REFERENCES "vorna_fin.cep"(cep),
  endereco VARCHAR2(150),
  numero VARCHAR2(10),
  bairro VARCHAR2(100),
  cnpj_propriedade VARCHAR2(20),
  inscricao_produtor VARCHAR2(20),
  numero_car VARCHAR2(60),
  nirf VARCHAR2(20),
  incra VARCHAR2(20),
  distancia_terra NUMBER(10,1),
  distancia_asfalto NUMBER(10,1),
  codigo_fazenda_integracao VARCHAR2(60),
  id_integracao_vinculo VARCHAR2(60),
  ativa NUMBER(1) DEFAULT 1
);
CREATE INDEX "vorna_pec.propriedade_rural_entidade" ON "vorna_pec.propriedade_rural"(id_entidade);
CREATE TABLE "vorna_pec.historico_bloqueio_propriedade" (
  id_historico_bloqueio NUMBER(10) PRIMARY KEY,
  id_propriedade_rural NUMBER(10) NOT NULL REFERENCES "vorna_pec.propriedade_rural"(id_propriedade_rural),
  data DATE NOT NULL,
  tipo VARCHAR2(1),
  motivo VARCHAR2(400),
  usuario VARCHAR2(30)
);
CREATE INDEX "vorna_pec.historico_bloqueio_prop" ON "vorna_pec.historico_bloqueio_propriedade"(id_propriedade_rural, data);

CREATE TABLE "vorna_pec.especie_gado" (
  id_especie_gado NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(60) NOT NULL,
  sexo VARCHAR2(1),
  ativo NUMBER(1) DEFAULT 1,
  codigo_material_recebimento NUMBER(10),
  peso_medio NUMBER(10,2)
);
CREATE TABLE "vorna_pec.raca" (
  id_raca NUMBER(10) PRIMARY KEY,
  codigo_raca VARCHAR2(10),
  descricao VARCHAR2(60) NOT NULL
);
CREATE TABLE "vorna_pec.destino_abate" (
  id_destino_abate NUMBER(10) PRIMARY KEY,
  sigla VARCHAR2(10) NOT NULL,
  descricao VARCHAR2(100),
  tipo_destino VARCHAR2(1),
  ativo NUMBER(1) DEFAULT 1,
  prioridade NUMBER(10),
  exige_conferencia_assinatura NUMBER(1) DEFAULT 0,
  rebaixa_procedencia_lote_aut NUMBER(1) DEFAULT 0
);
CREATE TABLE "vorna_pec.motivo_recusa_documentacao" (
  id_motivo_recusa_documentacao NUMBER(10) PRIMARY KEY,
  motivo VARCHAR2(200) NOT NULL
);
CREATE TABLE "vorna_pec.categoria_pesagem" (
  id_categoria_pesagem NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(60),
  visualiza_recebimento NUMBER(1) DEFAULT 0
);
CREATE TABLE "vorna_pec.pesagem" (
  id_pesagem NUMBER(10) PRIMARY KEY,
  id_categoria_pesagem NUMBER(10) REFERENCES "vorna_pec.categoria_pesagem"(id_categoria_pesagem),
  placa VARCHAR2(10),
  uf_placa VARCHAR2(2),
  data_criacao DATE,
  peso_bruto NUMBER(15,2),
  data_peso_bruto DATE,
  tara NUMBER(15,2),
  data_tara DATE,
  peso_liquido NUMBER(15,2),
  observacao VARCHAR2(400),
  cancelado NUMBER(1) DEFAULT 0
);
CREATE INDEX "vorna_pec.pesagem_data" ON "vorna_pec.pesagem"(data_criacao);

CREATE TABLE "vorna_pec.ordem_compra_gado" (
  id_ordem_compra_gado NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(10) NOT NULL REFERENCES "vorna_fis.empresa"(codigo_empresa),
  id_linha_producao NUMBER(10) REFERENCES "vorna_pcp.linha_producao"(id_linha_producao),
  data_compra DATE,
  data_abate DATE,
  id_entidade_acessor NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  id_entidade_proprietario NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  id_propriedade_rural NUMBER(10) REFERENCES "vorna_pec.propriedade_rural"(id_propriedade_rural),
  id_propriedade_rural_receb NUMBER(10) REFERENCES "vorna_pec.propriedade_rural"(id_propriedade_rural),
  id_entidade_proprietario_receb NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  usuario VARCHAR2(30),
  valor_total NUMBER(15,2),
  situacao VARCHAR2(2) NOT NULL,
  usuario_fechamento VARCHAR2(30),
  data_fechamento DATE,
  usuario_aprovacao VARCHAR2(30),
  data_aprovacao DATE,
  pesar_balanca NUMBER(1) DEFAULT 0,
  sequencial_transportadora NUMBER(10) REFERENCES "vorna_ven.transportadora"(sequencial_transportadora),
  observacao_recebimento VARCHAR2(2000),
  rastreado NUMBER(1) DEFAULT 0,
  id_destino_abate NUMBER(10) REFERENCES "vorna_pec.destino_abate"(id_destino_abate),
  peso_morto NUMBER(15,2),
  prioridade_solicitacao NUMBER(10),
  numero_monitoramento_tac VARCHAR2(60),
  id_ordem_compra_integracao VARCHAR2(60),
  km_negociado NUMBER(10,1),
  cabecas_negociada NUMBER(10)
);
CREATE INDEX "vorna_pec.ordem_compra_linha_data" ON "vorna_pec.ordem_compra_gado"(id_linha_producao, data_abate);
CREATE INDEX "vorna_pec.ordem_compra_empresa_data" ON "vorna_pec.ordem_compra_gado"(codigo_empresa, data_abate);
CREATE TABLE "vorna_pec.item_ordem_compra_gado" (
  id_item_ordem_compra_gado NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  id_especie_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.especie_gado"(id_especie_gado),
  id_raca NUMBER(10) REFERENCES "vorna_pec.raca"(id_raca),
  quantidade NUMBER(10) NOT NULL,
  valor_unitario NUMBER(15,2),
  valor_total NUMBER(15,2)
);
CREATE INDEX "vorna_pec.item_ordem_compra_ordem" ON "vorna_pec.item_ordem_compra_gado"(id_ordem_compra_gado);
CREATE TABLE "vorna_pec.ordem_compra_monitoramento" (
  id_ordem_compra_monitoramento NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  id_propriedade_rural NUMBER(10),
  numero_car VARCHAR2(60),
  id_solicitacao VARCHAR2(60),
  id_monitoramento VARCHAR2(60),
  data_solicitacao DATE,
  usuario_solicitacao VARCHAR2(30),
  situacao_solicitacao VARCHAR2(10),
  situacao_monitoramento VARCHAR2(10),
  data_conclusao DATE,
  mensagem VARCHAR2(4000)
);
CREATE INDEX "vorna_pec.ordem_compra_monit_ordem" ON "vorna_pec.ordem_compra_monitoramento"(id_ordem_compra_gado);

CREATE TABLE "vorna_pec.pesagem_gado" (
  id_pesagem_gado NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  data DATE,
  placa_caminhao VARCHAR2(10),
  uf_placa VARCHAR2(2),
  km_rodado NUMBER(10,1),
  data_embarque DATE,
  data_chegada DATE,
  motorista VARCHAR2(100),
  quantidade_bovino NUMBER(10),
  peso_bruto NUMBER(15,2),
  data_peso_bruto DATE,
  tara NUMBER(15,2),
  data_tara DATE,
  peso_liquido NUMBER(15,2),
  balanceiro VARCHAR2(30),
  observacao VARCHAR2(2000)
);
CREATE INDEX "vorna_pec.pesagem_gado_ordem" ON "vorna_pec.pesagem_gado"(id_ordem_compra_gado);
CREATE TABLE "vorna_pec.recebimento_gado_assinatura" (
  id_recebimento_gado_assinatura NUMBER(10) PRIMARY KEY,
  id_pecuarista_assinatura NUMBER(10) REFERENCES "vorna_pec.pecuarista_assinatura"(id_pecuarista_assinatura),
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  data_conferencia DATE,
  usuario_conferencia VARCHAR2(30),
  responsavel_propriedade_nome VARCHAR2(150),
  responsavel_propriedade_cpf VARCHAR2(14),
  id_motivo_recusa_documentacao NUMBER(10) REFERENCES "vorna_pec.motivo_recusa_documentacao"(id_motivo_recusa_documentacao),
  documentacao_aceita NUMBER(1)
);
CREATE INDEX "vorna_pec.rec_gado_assinatura_ordem" ON "vorna_pec.recebimento_gado_assinatura"(id_ordem_compra_gado, data_conferencia);
CREATE TABLE "vorna_pec.recebimento_gado" (
  id_recebimento_gado NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  conferente VARCHAR2(30),
  data_emissao DATE,
  id_propriedade_rural NUMBER(10) REFERENCES "vorna_pec.propriedade_rural"(id_propriedade_rural),
  id_entidade_proprietario NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  observacao VARCHAR2(2000),
  id_pesagem_gado NUMBER(10),
  tempo_viagem VARCHAR2(5),
  meio_transporte VARCHAR2(30),
  pecuarista_principal NUMBER(1),
  sequencial_transportadora NUMBER(10) REFERENCES "vorna_ven.transportadora"(sequencial_transportadora),
  data_embarque DATE,
  motorista VARCHAR2(100),
  codigo_motorista NUMBER(10),
  km_recebimento NUMBER(10,1),
  km_negociado NUMBER(10,1),
  data_chegada DATE,
  placa_caminhao VARCHAR2(10),
  uf_placa VARCHAR2(2),
  minuta VARCHAR2(30),
  codigo_tipo_frota NUMBER(10) REFERENCES "vorna_fro.tipo_frota"(codigo_tipo),
  id_recebimento_gado_assinatura NUMBER(10) REFERENCES "vorna_pec.recebimento_gado_assinatura"(id_recebimento_gado_assinatura),
  equipamento_codigo NUMBER(10),
  carimbo_recepcao VARCHAR2(60),
  data_fechamento DATE,
  usuario_fechamento VARCHAR2(30),
  id_recebimento_gado_integra VARCHAR2(60)
);
CREATE INDEX "vorna_pec.recebimento_gado_ordem" ON "vorna_pec.recebimento_gado"(id_ordem_compra_gado);
CREATE TABLE "vorna_pec.item_recebimento_gado" (
  id_item_recebimento_gado NUMBER(10) PRIMARY KEY,
  id_recebimento_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.recebimento_gado"(id_recebimento_gado),
  id_especie_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.especie_gado"(id_especie_gado),
  id_raca NUMBER(10) REFERENCES "vorna_pec.raca"(id_raca),
  quantidade NUMBER(10) NOT NULL,
  nr_lote_pecuarista VARCHAR2(30)
);
CREATE INDEX "vorna_pec.item_recebimento_receb" ON "vorna_pec.item_recebimento_gado"(id_recebimento_gado);

CREATE TABLE "vorna_pec.lote_abate" (
  id_lote_abate NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  data DATE NOT NULL,
  sequencia NUMBER(10),
  numero_lote VARCHAR2(30),
  situacao_lote VARCHAR2(1),
  data_inicio DATE,
  data_fim DATE,
  observacoes VARCHAR2(2000),
  rastreado NUMBER(1) DEFAULT 0,
  id_destino_abate NUMBER(10) REFERENCES "vorna_pec.destino_abate"(id_destino_abate),
  emergencia NUMBER(1) DEFAULT 0,
  usuario_fechamento VARCHAR2(30),
  data_fechamento DATE,
  camara_resfriamento VARCHAR2(30),
  dif NUMBER(10),
  dia_provavel_desossa DATE,
  id_lote_abate_integra VARCHAR2(60),
  data_liberacao_fat DATE,
  usuario_liberacao_fat VARCHAR2(30)
);
CREATE INDEX "vorna_pec.lote_abate_data" ON "vorna_pec.lote_abate"(data, sequencia);
CREATE INDEX "vorna_pec.lote_abate_ordem" ON "vorna_pec.lote_abate"(id_ordem_compra_gado);
CREATE TABLE "vorna_pec.lote_abate_curral" (
  id_lote_abate_curral NUMBER(10) PRIMARY KEY,
  id_item_recebimento_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.item_recebimento_gado"(id_item_recebimento_gado),
  id_lote_abate NUMBER(10) REFERENCES "vorna_pec.lote_abate"(id_lote_abate),
  numero_curral VARCHAR2(20),
  quantidade NUMBER(10) DEFAULT 0,
  observacao VARCHAR2(400),
  situacao VARCHAR2(1),
  quantidade_morto NUMBER(10) DEFAULT 0,
  quantidade_rejeitado NUMBER(10) DEFAULT 0,
  quantidade_emergencia NUMBER(10) DEFAULT 0,
  rastreado NUMBER(1) DEFAULT 0
);
CREATE INDEX "vorna_pec.lote_abate_curral_item" ON "vorna_pec.lote_abate_curral"(id_item_recebimento_gado);
CREATE INDEX "vorna_pec.lote_abate_curral_lote" ON "vorna_pec.lote_abate_curral"(id_lote_abate);
CREATE TABLE "vorna_pec.lote_abate_pesagem" (
  id_lote_abate_pesagem NUMBER(10) PRIMARY KEY,
  id_item_recebimento_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.item_recebimento_gado"(id_item_recebimento_gado),
  id_lote_abate_curral NUMBER(10) REFERENCES "vorna_pec.lote_abate_curral"(id_lote_abate_curral),
  numero_curral VARCHAR2(20),
  quantidade NUMBER(10),
  peso NUMBER(15,2),
  tara NUMBER(15,2),
  manual NUMBER(1) DEFAULT 0,
  tipo_pesagem VARCHAR2(1),
  data_criacao DATE,
  usuario_criacao VARCHAR2(30)
);
CREATE INDEX "vorna_pec.lote_abate_pesagem_item" ON "vorna_pec.lote_abate_pesagem"(id_item_recebimento_gado);
CREATE TABLE "vorna_pec.lote_abate_preco" (
  id_lote_abate_preco NUMBER(10) PRIMARY KEY,
  id_lote_abate NUMBER(10) NOT NULL REFERENCES "vorna_pec.lote_abate"(id_lote_abate),
  id_especie_gado NUMBER(10),
  quantidade NUMBER(10),
  peso NUMBER(15,2),
  valor_unitario NUMBER(15,4),
  valor_total NUMBER(15,2)
);
CREATE INDEX "vorna_pec.lote_abate_preco_lote" ON "vorna_pec.lote_abate_preco"(id_lote_abate);
CREATE TABLE "vorna_pec.carcaca_pesagem" (
  id_carcaca_pesagem NUMBER(10) PRIMARY KEY,
  id_lote_abate NUMBER(10) NOT NULL REFERENCES "vorna_pec.lote_abate"(id_lote_abate),
  data_abate DATE,
  sequencial NUMBER(10),
  numero_lado NUMBER(1),
  peso NUMBER(15,2),
  id_especie_gado NUMBER(10),
  data_pesagem DATE,
  usuario VARCHAR2(30)
);
CREATE INDEX "vorna_pec.carcaca_pesagem_lote" ON "vorna_pec.carcaca_pesagem"(id_lote_abate);
CREATE TABLE "vorna_pec.carcaca_pesagem_ecotrace" (
  id_carcaca_pesagem NUMBER(10) PRIMARY KEY,
  codigo_barra VARCHAR2(100),
  data_abate DATE,
  sequencial NUMBER(10),
  numero_lote_abate VARCHAR2(30),
  tipo_selo VARCHAR2(10),
  peso_vivo NUMBER(15,2),
  peso_carcaca NUMBER(15,2),
  peso_pagadoria NUMBER(15,2),
  numero_lado NUMBER(1)
);

CREATE TABLE "vorna_pec.nota_fiscal_produtor" (
  id_nota_fiscal_produtor NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  id_recebimento_gado NUMBER(10),
  codigo_empresa NUMBER(10),
  id_entidade NUMBER(10) REFERENCES "vorna_ven.entidade"(id_entidade),
  id_propriedade_rural NUMBER(10) REFERENCES "vorna_pec.propriedade_rural"(id_propriedade_rural),
  codigo_natureza_operacao NUMBER(10) REFERENCES "vorna_mat.natureza_operacao"(codigo_natureza_operacao),
  numero_nota_fiscal_produtor NUMBER(10),
  serie VARCHAR2(5),
  especie VARCHAR2(5),
  modelo_documento_fiscal NUMBER(2),
  data_emissao DATE,
  data_entrada DATE,
  base_calculo_icms NUMBER(15,2),
  aliquota_icms NUMBER(7,2),
  valor_icms NUMBER(15,2),
  valor_total NUMBER(15,2),
  valor_icms_frete_rec_origem NUMBER(15,2),
  chave_acesso VARCHAR2(44),
  id_controle_timbrado NUMBER(10) REFERENCES "vorna_fis.controle_timbrado"(id_controle_timbrado),
  forma_pagamento VARCHAR2(1)
);
CREATE INDEX "vorna_pec.nota_fiscal_produtor_ordem" ON "vorna_pec.nota_fiscal_produtor"(id_ordem_compra_gado);
CREATE TABLE "vorna_pec.item_nota_fiscal_produtor" (
  id_item_nota_fiscal_produtor NUMBER(10) PRIMARY KEY,
  id_nota_fiscal_produtor NUMBER(10) NOT NULL REFERENCES "vorna_pec.nota_fiscal_produtor"(id_nota_fiscal_produtor),
  id_especie_gado NUMBER(10) REFERENCES "vorna_pec.especie_gado"(id_especie_gado),
  quantidade NUMBER(10),
  valor NUMBER(15,2),
  observacao VARCHAR2(400),
  base_calculo_icms NUMBER(15,2),
  aliquota_icms NUMBER(7,2),
  valor_icms NUMBER(15,2)
);
CREATE INDEX "vorna_pec.item_nfp_nota" ON "vorna_pec.item_nota_fiscal_produtor"(id_nota_fiscal_produtor);
CREATE TABLE "vorna_pec.atestado_sanitario" (
  id_atestado_sanitario NUMBER(10) PRIMARY KEY,
  id_nota_fiscal_produtor NUMBER(10) NOT NULL REFERENCES "vorna_pec.nota_fiscal_produtor"(id_nota_fiscal_produtor),
  numero_atestado VARCHAR2(30)
);
CREATE TABLE "vorna_pec.gta" (
  id_gta NUMBER(10) PRIMARY KEY,
  id_recebimento_gado NUMBER(10) REFERENCES "vorna_pec.recebimento_gado"(id_recebimento_gado),
  id_ordem_compra_gado NUMBER(10) REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  numero_gta VARCHAR2(20) NOT NULL,
  serie VARCHAR2(5),
  uf VARCHAR2(2),
  data_emissao DATE,
  quantidade NUMBER(10)
);
CREATE INDEX "vorna_pec.gta_recebimento" ON "vorna_pec.gta"(id_recebimento_gado);
CREATE TABLE "vorna_pec.dia" (
  id_dia NUMBER(10) PRIMARY KEY,
  id_gta NUMBER(10) NOT NULL REFERENCES "vorna_pec.gta"(id_gta),
  numero_dia VARCHAR2(30),
  sisbov VARCHAR2(30),
  desclassificado NUMBER(1) DEFAULT 0
);
CREATE INDEX "vorna_pec.dia_gta" ON "vorna_pec.dia"(id_gta);

CREATE TABLE "vorna_pec.acerto" (
  id_acerto NUMBER(10) PRIMARY KEY,
  id_ordem_compra_gado NUMBER(10) NOT NULL REFERENCES "vorna_pec.ordem_compra_gado"(id_ordem_compra_gado),
  data_acerto DATE,
  encerrado NUMBER(1) DEFAULT 0,
  cancelado NUMBER(1) DEFAULT 0,
  valor_total NUMBER(15,2)
);
CREATE INDEX "vorna_pec.acerto_ordem" ON "vorna_pec.acerto"(id_ordem_compra_gado);
CREATE TABLE "vorna_pec.acerto_lote" (
  id_acerto NUMBER(10) NOT NULL REFERENCES "vorna_pec.acerto"(id_acerto),
  id_lote_abate NUMBER(10) NOT NULL,
  PRIMARY KEY (id_acerto, id_lote_abate)
);

CREATE TABLE "vorna_fin.previsao_escala_abate" (
  id_previsao_escala_abate NUMBER(10) PRIMARY KEY,
  codigo_empresa NUMBER(10) REFERENCES "vorna_fis.empresa"(codigo_empresa),
  periodo DATE NOT NULL,
  quantidade NUMBER(10)
);
CREATE TABLE "vorna_fin.previsao_escala_empresa" (
  id_previsao_escala_empresa NUMBER(10) PRIMARY KEY,
  id_previsao_escala_abate NUMBER(10) NOT NULL REFERENCES "vorna_fin.previsao_escala_abate"(id_previsao_escala_abate),
  codigo_empresa_filial NUMBER(10),
  data DATE,
  quantidade NUMBER(10),
  situacao VARCHAR2(2)
);
CREATE INDEX "vorna_fin.previsao_escala_emp_data" ON "vorna_fin.previsao_escala_empresa"(codigo_empresa_filial, data);

CREATE TABLE "inac.historico_exportacao_escala" (
  id_historico NUMBER(10) PRIMARY KEY,
  data_abate DATE NOT NULL,
  codigo_empresa NUMBER(10) NOT NULL,
  id_linha_producao NUMBER(10),
  data_exportacao DATE,
  usuario VARCHAR2(30)
);
CREATE INDEX "inac.historico_exportacao_data" ON "inac.historico_exportacao_escala"(data_abate, codigo_empresa);
)SQL";

// Version 2: database users with salted password hashes, the companies each may see, and
// the dictionary view the module asks whether a user exists; server settings.
const char* const kPlantTablesV2 = R"SQL(
CREATE TABLE "vorna.usuario" (
  user_id NUMBER(10) PRIMARY KEY,
  username VARCHAR2(30) NOT NULL UNIQUE,
  senha_hash VARCHAR2(200),
  supervisor NUMBER(1) DEFAULT 0 NOT NULL,
  created DATE
);
CREATE TABLE "vorna.usuario_empresa" (
  username VARCHAR2(30) NOT NULL,
  codigo_empresa NUMBER(10) NOT NULL,
  PRIMARY KEY (username, codigo_empresa)
);
CREATE VIEW all_users AS
  SELECT username AS username, user_id AS user_id, created AS created FROM "vorna.usuario";
CREATE TABLE "vorna.servidor_config" (
  chave VARCHAR2(60) PRIMARY KEY,
  valor VARCHAR2(400)
);
)SQL";

// Version 6: what the receipt, item, weighing, documentation, invoice, closing and slaughter
// schedule windows read that the earlier versions lacked. The new columns of existing tables
// are added by the step (Schema.cpp, kColumnsV6) before this text runs.
const char* const kPlantTablesV6 = R"SQL(
-- The inspection notice counts head per species group (bovine, buffalo ...), not per species.
CREATE TABLE "vorna_pec.grupo_especie_gado" (
  id_grupo_especie_gado NUMBER(10) PRIMARY KEY,
  descricao VARCHAR2(60) NOT NULL
);

-- The tax check reaches the city of a postal code through CIDADE.CODIGO, the invoice's ICMS
-- group check through CIDADE.ID_CIDADE: both must name the same city, so a city without its
-- own code takes its key.
UPDATE "vorna_fin.cidade" SET codigo = id_cidade WHERE codigo IS NULL;
CREATE TRIGGER "vorna_fin.cidade_codigo" AFTER INSERT ON "vorna_fin.cidade"
  FOR EACH ROW WHEN NEW.codigo IS NULL
BEGIN
  UPDATE "vorna_fin.cidade" SET codigo = NEW.id_cidade WHERE id_cidade = NEW.id_cidade;
END;
CREATE INDEX "vorna_fin.cidade_codigo" ON "vorna_fin.cidade"(codigo);

-- The invoice window lists its sanitary certificates ordered by ATESTADO_SANITARIO, a column
-- it never writes: it holds the order of entry.
UPDATE "vorna_pec.atestado_sanitario" SET atestado_sanitario = id_atestado_sanitario
 WHERE atestado_sanitario IS NULL;
CREATE TRIGGER "vorna_pec.atestado_sanitario_ordem" AFTER INSERT ON "vorna_pec.atestado_sanitario"
  FOR EACH ROW WHEN NEW.atestado_sanitario IS NULL
BEGIN
  UPDATE "vorna_pec.atestado_sanitario" SET atestado_sanitario = NEW.id_atestado_sanitario
   WHERE id_atestado_sanitario = NEW.id_atestado_sanitario;
END;
CREATE INDEX "vorna_pec.atestado_sanitario_nota" ON "vorna_pec.atestado_sanitario"(id_nota_fiscal_produtor);

-- Filters of the windows' statements that no key served.
CREATE INDEX "vorna_mat.nota_entrada_documentos_nfp" ON "vorna_mat.nota_entrada_documentos"(id_nota_fiscal_produtor);
CREATE INDEX "vorna_pec.recebimento_gado_conferencia" ON "vorna_pec.recebimento_gado"(id_recebimento_gado_assinatura);
CREATE INDEX "vorna_pec.recebimento_gado_pesagem" ON "vorna_pec.recebimento_gado"(id_pesagem_gado);
CREATE INDEX "vorna_pec.pecuarista_assinatura_pec" ON "vorna_pec.pecuarista_assinatura"(id_pecuarista, data_vigencia);
CREATE INDEX "vorna_mat.fornecedor_entidade" ON "vorna_mat.fornecedor"(id_entidade);
CREATE INDEX "vorna_rh.funcionario_username" ON "vorna_rh.funcionario"(username);
CREATE INDEX "vorna_fis.controle_timbrado_numero" ON "vorna_fis.controle_timbrado"(codigo_fornecedor, numero_timbrado);
CREATE INDEX "vorna_pec.lote_abate_pesagem_curral" ON "vorna_pec.lote_abate_pesagem"(id_lote_abate_curral);
CREATE INDEX "vorna_pec.gta_ordem" ON "vorna_pec.gta"(id_ordem_compra_gado);
CREATE INDEX "vorna_pec.lote_abate_integra" ON "vorna_pec.lote_abate"(id_lote_abate_integra);
CREATE INDEX "vorna_pec.recebimento_gado_integra" ON "vorna_pec.recebimento_gado"(id_recebimento_gado_integra);
CREATE INDEX "vorna_fin.previsao_escala_abate_periodo" ON "vorna_fin.previsao_escala_abate"(periodo, codigo_empresa);
CREATE INDEX "vorna_pec.especie_gado_grupo" ON "vorna_pec.especie_gado"(id_grupo_especie_gado);
)SQL";

// The integration registry and log, in a file of their own beside the plant file: the log
// is written by a connection of its own so that it survives the caller's rollback.
const char* const kIntegrationTablesV1 = R"SQL(
CREATE TABLE "vorna_mat.integracao_api" (
  id_integracao_api NUMBER(10) PRIMARY KEY,
  nome VARCHAR2(100) NOT NULL,
  url VARCHAR2(500),
  usuario VARCHAR2(200),
  senha VARCHAR2(200),
  dominio VARCHAR2(100),
  id_integracao_api_principal NUMBER(10)
);
CREATE TABLE "vorna_mat.integracao_recurso" (
  id_integracao_recurso NUMBER(10) PRIMARY KEY,
  id_integracao_api NUMBER(10) NOT NULL REFERENCES "vorna_mat.integracao_api"(id_integracao_api),
  nome_recurso VARCHAR2(100) NOT NULL,
  stored_procedure VARCHAR2(500),
  frequencia NUMBER(10),
  id_job NUMBER(10),
  ponteiro_integracao VARCHAR2(30),
  ultima_mensagem VARCHAR2(200),
  resolve_automatico NUMBER(1) DEFAULT 0,
  ativo NUMBER(1) DEFAULT 1
);
CREATE INDEX "vorna_mat.integracao_recurso_api" ON "vorna_mat.integracao_recurso"(id_integracao_api);
CREATE TABLE "vorna_mat.integracao_log" (
  id_integracao_log NUMBER(10) PRIMARY KEY,
  id_integracao_recurso NUMBER(10),
  timestamp_log VARCHAR2(30),
  data_log DATE,
  identificador VARCHAR2(200),
  chave VARCHAR2(200),
  chave_caracter VARCHAR2(200),
  situacao VARCHAR2(200),
  json_envio CLOB,
  json_retorno CLOB,
  mensagem_retorno CLOB,
  resolve_integracao NUMBER(1) DEFAULT 0,
  id_resolve_integracao NUMBER(10),
  id_quorvaneapi_contingencia NUMBER(10),
  usuario VARCHAR2(30)
);
CREATE INDEX "vorna_mat.integracao_log_recurso_chave" ON "vorna_mat.integracao_log"(id_integracao_recurso, chave, chave_caracter);
)SQL";

} // namespace server::detail
