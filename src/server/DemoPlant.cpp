#include "server/DemoPlant.h"

#include "server/DemoConferenciaDocumentacao.h"
#include "server/DemoLotDetail.h"
#include "server/DemoProducerInvoices.h"
#include "server/DemoReceiptClosing.h"
#include "server/DemoReceiptEntry.h"
#include "server/DemoReceiptWeighing.h"
#include "server/DemoReceivingDetail.h"
#include "server/DemoSchedule.h"
#include "server/DemoScheduleClosing.h"
#include "server/DemoScheduleReports.h"
#include "server/DemoWeighing.h"
#include "server/Loader.h"
#include "server/Native.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/Users.h"

#include <QRandomGenerator>
#include <QSysInfo>
#include <cmath>

namespace server {

namespace {

using V = db::Value;
using Cols = QStringList;

QString randomPassword() {
    static const char16_t kAlphabet[] = u"abcdefghjkmnpqrstuvwxyz23456789";
    QString p;
    for (int i = 0; i < 12; ++i)
        p += QChar(kAlphabet[QRandomGenerator::system()->bounded(int(std::size(kAlphabet) - 1))]);
    return p;
}

Cols cols(const char* list) {
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

V date(double day) {
    return V::dateTime(day);
}

V text(const char* utf8) {
    return V(QString::fromUtf8(utf8));
}

struct Producer {
    const char* nome;
    const char* fazenda;
    int cidade;
    bool juridica;
};

} // namespace

QString stationName() {
    const QString client = qEnvironmentVariable("ClientName").trimmed();
    if (client.size() >= 4 && client != u"Console" && client != u"MS Sans Serif" && !client.contains(u'?') &&
        !client.contains(QChar(0xFF)))
        return client;
    return QSysInfo::machineHostName().toUpper();
}

DemoInfo buildDemoPlant(db::Connection& conn, const DemoOptions& options) {
    if (nativeScalar(conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.empresa\"")).toInt() > 0)
        throw db::ValidationError(QStringLiteral("O banco de dados já tem empresas cadastradas; a planta de "
                                                 "demonstração só é criada num banco vazio."));
    DemoInfo info;
    info.moduleUser = QStringLiteral("VORNA");
    info.supervisorUser = QStringLiteral("SUPERVISOR");
    info.modulePassword = options.modulePassword.isEmpty() ? randomPassword() : options.modulePassword;
    info.supervisorPassword =
        options.supervisorPassword.isEmpty() ? randomPassword() : options.supervisorPassword;
    const double today = std::floor(conn.serverNow());
    const double tomorrow = today + 1;
    info.slaughterDate = tomorrow;

    db::Transaction tx(conn);
    Loader L(conn);

    // Places.
    struct Uf {
        const char* uf;
        const char* nome;
        int regiao;
        int sefaz;
    };
    const Uf ufs[] = {{"SP", "São Paulo", 3, 35},    {"MS", "Mato Grosso do Sul", 5, 50},
                      {"MT", "Mato Grosso", 5, 51},  {"GO", "Goiás", 5, 52},
                      {"MG", "Minas Gerais", 3, 31}, {"PR", "Paraná", 4, 41}};
    for (const Uf& u : ufs)
        L.insert(QStringLiteral("vorna_mat.estado"), cols("uf,nome,codigo_regiao_uf,codigo_orgao_sefaz"),
                 {text(u.uf), text(u.nome), u.regiao, u.sefaz});
    struct City {
        int id;
        const char* nome;
        const char* uf;
        int ibge;
        const char* cep;
        const char* rua;
    };
    const City cities[] = {
        {1, "Presidente Prudente", "SP", 3541406, "19010-000", "Avenida Washington Luiz"},
        {2, "Campo Grande", "MS", 5002704, "79002-000", "Rua 14 de Julho"},
        {3, "Cuiabá", "MT", 5103403, "78005-000", "Avenida Getúlio Vargas"},
        {4, "Rio Verde", "GO", 5218805, "75901-000", "Rua Augusta Bastos"},
        {5, "Uberaba", "MG", 3170107, "38010-000", "Rua Artur Machado"},
        {6, "Umuarama", "PR", 4128104, "87501-000", "Avenida Paraná"},
        {7, "Aquidauana", "MS", 5001102, "79200-000", "Rua Manoel Paes de Barros"},
        {8, "Dracena", "SP", 3514403, "17900-000", "Avenida José Bonifácio"},
    };
    for (const City& c : cities) {
        L.insert(QStringLiteral("vorna_fin.cidade"), cols("id_cidade,nome,uf,codigo_ibge"),
                 {c.id, text(c.nome), text(c.uf), c.ibge});
        L.insert(QStringLiteral("vorna_fin.cep"), cols("cep,codigo_cidade,endereco,bairro"),
                 {text(c.cep), c.id, text(c.rua), text("Centro")});
    }

    // Companies, lines and parameters. Company 1 approves its purchase orders, company 2 does not.
    L.insert(QStringLiteral("vorna_fis.empresa"),
             cols("codigo_empresa,razao_social,fantasia,cgc,inscricao_estadual,uf,cep,endereco,sif"),
             {1, text("Frigorífico Vale do Paranapanema Ltda"), text("Vale do Paranapanema"), cnpjFrom(1),
              text("562.123.456.110"), text("SP"), text("19010-000"), text("Rodovia Raposo Tavares, km 561"),
              text("1234")});
    L.insert(QStringLiteral("vorna_fis.empresa"),
             cols("codigo_empresa,razao_social,fantasia,cgc,inscricao_estadual,uf,cep,endereco,sif"),
             {2, text("Frigorífico Pantanal Carnes S.A."), text("Pantanal Carnes"), cnpjFrom(2),
              text("28.345.678-9"), text("MS"), text("79002-000"), text("Rodovia BR-163, km 480"),
              text("4321")});
    for (int e : {1, 2})
        L.insert(QStringLiteral("vorna_fis.filial"), cols("codigo_empresa,codigo_empresa_filial"), {e, e});
    struct Line {
        int id;
        int empresa;
        const char* nome;
        const char* tipo;
    };
    const Line lines[] = {{1, 1, "Abate Bovinos - Linha 1", "M"},
                          {2, 1, "Abate Bovinos - Linha 2", "M"},
                          {3, 2, "Abate Bovinos e Bubalinos", "M"},
                          {4, 1, "Desossa", "D"}};
    for (const Line& l : lines)
        L.insert(
            QStringLiteral("vorna_pcp.linha_producao"),
            cols("id_linha_producao,codigo_empresa,descricao,ativa,tipo_processo,pesagem_item_recebimento,"
                 "utiliza_integ_api_quorvane,modo_operacao_integracao"),
            {l.id, l.empresa, text(l.nome), 1, text(l.tipo), l.empresa == 1 ? 1 : 0, l.id == 1 ? 1 : 0, 0});
    L.insert(QStringLiteral("vorna.config_vorna"),
             cols("id_config,calculo_faturamento,codigo_pais_empresa,layout_escala_abate,layout_ticket_"
                  "balancao_receb,lotes_abate_manual_reservados,utiliza_ordem_recebimento,utiliza_"
                  "rastreabilidade,permite_pecuarista_nulo_oc"),
             {1, 1, 55, text("A"), text("1"), 0, 0, 1, 0});
    for (int e : {1, 2}) {
        L.insert(
            QStringLiteral("vorna_pec.parametros"),
            cols("codigo_empresa,aprovacao_ordem_compra,balanca,pesagem_recebimento,itens_compra_automatico,"
                 "itens_recebido_automatico,pesagem_item_recebimento,tipo_lote_abate,informar_veiculo_ponto1,"
                 "local_recebimento_animais,natureza_dentro_estado,natureza_fora_estado,sequencial_grupo_"
                 "icms,forma_escala_abate,quantidade_cabeca_abate_hora,hora_inicio_abate,limite_horas_inicio_"
                 "abate,habilitado_ue,imprime_procedencia,fechamento_escala_abate,lote_abate_reserva_"
                 "pecuarista,obrigatorio_fechar_rec_gado,incluir_rastreado_mesmo_lote"),
            {e,
             e == 1 ? 1 : 0,
             text("TOLEDO"),
             1,
             1,
             1,
             e == 1 ? 1 : 0,
             text(e == 1 ? "M" : "A"),
             0,
             text("Curral"),
             1101,
             2101,
             1,
             text(e == 1 ? "L" : "E"),
             e == 1 ? 120 : 80,
             text("06:00"),
             text("12:00"),
             e == 1 ? 1 : 0,
             1,
             1,
             0,
             0,
             0});
        L.insert(QStringLiteral("vorna_pec.parametro_ordem_compra_gado"),
                 cols("codigo_empresa,exibicao_assessor_recebimento,utiliza_fechamento_previsao,utiliza_"
                      "integracao_niceplanet,niceplanet_codigo_unidade,niceplanet_id_api"),
                 {e, text(e == 1 ? "R" : "F"), e == 1 ? 1 : 0, e == 1 ? 1 : 0, e == 1 ? text("UN-0001") : V(),
                  e == 1 ? V(3) : V()});
        L.insert(QStringLiteral("vorna_mat.nota_entrada_parametros"),
                 cols("codigo_empresa,mascara_numero_documento"), {e, text("000000000")});
    }
    L.insert(QStringLiteral("vorna_fin.previsao_escala_abate"),
             cols("id_previsao_escala_abate,codigo_empresa,periodo,quantidade"),
             {1, 1,
              date(db::toDayNumber(
                  db::fromDayNumber(tomorrow).date().addDays(1 - db::fromDayNumber(tomorrow).date().day()))),
              24000});
    L.insert(QStringLiteral("vorna_fin.previsao_escala_empresa"),
             cols("id_previsao_escala_empresa,id_previsao_escala_abate,codigo_empresa_filial,data,quantidade,"
                  "situacao"),
             {1, 1, 1, date(tomorrow), 900, text("A")});

    // Fiscal tables.
    struct Nature {
        int code;
        const char* text;
    };
    for (const Nature& n : {Nature{1101, "Compra para industrialização"},
                            Nature{2101, "Compra para industrialização (fora do estado)"},
                            Nature{1901, "Entrada para industrialização por encomenda"},
                            Nature{2901, "Entrada para industrialização por encomenda (fora do estado)"}})
        L.insert(QStringLiteral("vorna_mat.natureza_operacao"),
                 cols("codigo_natureza_operacao,descricao,nome"), {n.code, text(n.text), text(n.text)});
    L.insert(QStringLiteral("vorna_fis.situacao_tributaria"),
             cols("codigo_situacao_tributaria,descricao,codigo_tipo_tributacao"),
             {41, text("Não tributada"), 4});
    L.insert(QStringLiteral("vorna_fis.situacao_tributaria"),
             cols("codigo_situacao_tributaria,descricao,codigo_tipo_tributacao"), {90, text("Outras"), 9});
    L.insert(QStringLiteral("vorna_ven.item_grupo_icms"),
             cols("sequencial_grupo_icms,destino,codigo_natureza_operacao,codigo_situacao_tributaria,"
                  "aliquota_icms"),
             {1, text("SP"), 1101, 41, 0.0});
    L.insert(QStringLiteral("vorna_ven.item_grupo_icms"),
             cols("sequencial_grupo_icms,destino,codigo_natureza_operacao,codigo_situacao_tributaria,"
                  "aliquota_icms"),
             {1, text("MS"), 2101, 90, 12.0});

    // Entity types and entities.
    struct Tipo {
        int id;
        int codigo;
        const char* nome;
    };
    for (const Tipo& t : {Tipo{1, 5, "Pecuarista"}, Tipo{2, 6, "Assessor Pecuário"},
                          Tipo{3, 7, "Transportadora"}, Tipo{4, 8, "Funcionário"}})
        L.insert(QStringLiteral("vorna_ven.tipo_entidade"),
                 cols("id_tipo_entidade,codigo_tipo_entidade,descricao"), {t.id, t.codigo, text(t.nome)});
    int64_t entity = 0;
    const auto addEntity = [&](const QString& nome, const QString& fantasia, bool juridica, int cidade,
                               int tipo, bool ativa = true) {
        ++entity;
        const City& c = cities[cidade - 1];
        L.insert(QStringLiteral("vorna_ven.entidade"),
                 cols("id_entidade,codigo_entidade,nome,fantasia,cpf_cnpj,tipo_entidade,inscricao_estadual,"
                      "rg_inscricao,numero_rg,data_nascimento,endereco,numero,bairro,cep,id_cidade,uf,"
                      "telefone,e_mail,ativa"),
                 {V(entity), V(1000 + entity), nome, fantasia,
                  juridica ? cnpjFrom(100 + entity) : cpfFrom(100 + entity), text(juridica ? "J" : "F"),
                  QStringLiteral("%1.%2").arg(100 + entity).arg(entity * 37 % 1000, 3, 10, QLatin1Char('0')),
                  juridica ? V() : V(QStringLiteral("%1").arg(20000000 + entity * 131)),
                  juridica ? V() : V(QStringLiteral("%1").arg(30000000 + entity * 17)),
                  juridica ? V()
                           : date(db::toDayNumber(
                                 QDate(1960 + int(entity % 30), 1 + int(entity % 12), 1 + int(entity % 27)))),
                  text(c.rua), QString::number(100 + entity * 3), text("Centro"), text(c.cep), c.id,
                  text(c.uf),
                  QStringLiteral("(%1) 9%2").arg(11 + entity % 80).arg(80000000 + entity * 7919 % 10000000),
                  QStringLiteral("contato%1@exemplo.com.br").arg(entity), ativa ? 1 : 0});
        L.insert(QStringLiteral("vorna_ven.relacionamento_entidade"), cols("id_entidade,id_tipo_entidade"),
                 {V(entity), tipo});
        return entity;
    };

    const Producer producers[] = {
        {"João Batista de Oliveira", "Fazenda Santa Luzia", 1, false},
        {"Maria Aparecida Ferreira", "Fazenda Boa Esperança", 2, false},
        {"Agropecuária Três Irmãos Ltda", "Fazenda Três Irmãos", 3, true},
        {"Antônio Carlos Mendes", "Sítio São José", 8, false},
        {"Pecuária Rio Verde S.A.", "Fazenda Rio Verde", 4, true},
        {"Sebastião Rodrigues da Silva", "Fazenda Água Limpa", 5, false},
        {"Luiz Fernando Gonçalves", "Fazenda Estrela do Sul", 6, false},
        {"Ana Cláudia Prado", "Fazenda Recanto do Pantanal", 7, false},
    };
    std::vector<int64_t> producerEntity, property;
    int64_t pecuarista = 0;
    for (const Producer& p : producers) {
        const int64_t e = addEntity(QString::fromUtf8(p.nome), QString(), p.juridica, p.cidade, 1);
        producerEntity.push_back(e);
        ++pecuarista;
        L.insert(QStringLiteral("vorna_pec.pecuarista"),
                 cols("id_pecuarista,id_entidade,cpf_cnpj,utiliza_cnpj_sefaz,id_integracao,status"),
                 {V(pecuarista), V(e), p.juridica ? cnpjFrom(100 + e) : cpfFrom(100 + e), 0,
                  QStringLiteral("NP-%1").arg(e), text("ATIVO")});
        L.insert(QStringLiteral("vorna_pec.pecuarista_assinatura"),
                 cols("id_pecuarista_assinatura,id_pecuarista,cartao_assinatura_nome,data_vigencia"),
                 {V(pecuarista), V(pecuarista), QStringLiteral("cartao-assinatura-%1.png").arg(pecuarista),
                  date(today - 200)});
        const int64_t prop = int64_t(property.size()) + 1;
        property.push_back(prop);
        const City& c = cities[p.cidade - 1];
        L.insert(QStringLiteral("vorna_pec.propriedade_rural"),
                 cols("id_propriedade_rural,id_entidade,descricao,cep,endereco,numero,bairro,cnpj_"
                      "propriedade,inscricao_produtor,numero_car,nirf,incra,distancia_terra,distancia_"
                      "asfalto,codigo_fazenda_integracao,id_integracao_vinculo,ativa"),
                 {V(prop), V(e), text(p.fazenda), text(c.cep),
                  QStringLiteral("Estrada vicinal, km %1").arg(prop * 4), text("s/n"), text("Zona Rural"),
                  p.juridica ? cnpjFrom(500 + prop) : V(),
                  QStringLiteral("%1.%2").arg(300 + prop).arg(prop * 77 % 1000, 3, 10, QLatin1Char('0')),
                  QStringLiteral("%1-%2-%3")
                      .arg(QString::fromLatin1(c.uf))
                      .arg(c.ibge)
                      .arg(QStringLiteral("%1")
                               .arg(0x1A2B3C4D5E6F7081ULL + uint64_t(prop) * 0x9E3779B97F4A7C15ULL, 16, 16,
                                    QLatin1Char('0'))
                               .toUpper()),
                  QStringLiteral("%1").arg(1000000 + prop * 4567),
                  QStringLiteral("%1").arg(900000000000LL + prop * 98765), double(10 + prop * 3),
                  double(40 + prop * 11), QStringLiteral("FZ-%1").arg(prop),
                  QStringLiteral("VN-%1").arg(prop), 1});
    }
    // One blocked property in the history, to show the check.
    L.insert(QStringLiteral("vorna_pec.historico_bloqueio_propriedade"),
             cols("id_historico_bloqueio,id_propriedade_rural,data,tipo,motivo,usuario"),
             {1, 6, date(today - 30), text("B"), text("Embargo ambiental em análise"), text("SUPERVISOR")});
    L.insert(QStringLiteral("vorna_pec.historico_bloqueio_propriedade"),
             cols("id_historico_bloqueio,id_propriedade_rural,data,tipo,motivo,usuario"),
             {2, 6, date(today - 5), text("L"), text("Embargo suspenso"), text("SUPERVISOR")});
    const int64_t assessorA =
        addEntity(QStringLiteral("Ricardo Almeida Santos"), QStringLiteral("Ricardo Assessor"), false, 1, 2);
    const int64_t assessorB =
        addEntity(QStringLiteral("Cláudio Moreira Lima"), QStringLiteral("Cláudio Gado"), false, 2, 2);

    // Transport.
    struct Carrier {
        const char* nome;
        int cidade;
    };
    const Carrier carriers[] = {{"Transportadora Boiadeira Paulista Ltda", 1},
                                {"Rodoboi Transportes de Animais Ltda", 2},
                                {"Expresso Pantaneiro Ltda", 7}};
    for (int i = 0; i < 3; ++i) {
        const int64_t e = addEntity(QString::fromUtf8(carriers[i].nome), QString(), true, carriers[i].cidade,
                                    3, i != 2 || true);
        L.insert(QStringLiteral("vorna_ven.transportadora"),
                 cols("sequencial_transportadora,id_entidade,razao_social"),
                 {i + 1, V(e), text(carriers[i].nome)});
        L.insert(QStringLiteral("vorna_mat.fornecedor"), cols("codigo_fornecedor,id_entidade,razao_social"),
                 {i + 1, V(e), text(carriers[i].nome)});
    }
    L.insert(QStringLiteral("vorna_fis.controle_timbrado"),
             cols("id_controle_timbrado,codigo_fornecedor,numero_timbrado,data_validade"),
             {1, 1, text("TB-000123"), date(today + 365)});
    struct Driver {
        const char* nome;
        bool ativo;
    };
    const Driver drivers[] = {{"José Carlos Pereira", true},
                              {"Marcos Vinícius Souza", true},
                              {"Pedro Henrique Costa", true},
                              {"Raimundo Nonato Dias", false}};
    for (int i = 0; i < 4; ++i) {
        const int64_t e =
            addEntity(QString::fromUtf8(drivers[i].nome), QString(), false, 1 + i, 4, drivers[i].ativo);
        L.insert(QStringLiteral("vorna_rh.funcionario"),
                 cols("codigo_funcionario,id_entidade,nome,username,situacao,permite_recepcionar_especie,"
                      "permite_pesomanual_recebimento"),
                 {i + 1, V(e), text(drivers[i].nome), V(), text(drivers[i].ativo ? "A" : "D"), 0, 0});
    }
    // The module's user and the supervisor are employees too (rights of the receipt windows).
    L.insert(QStringLiteral("vorna_rh.funcionario"),
             cols("codigo_funcionario,id_entidade,nome,username,situacao,permite_recepcionar_especie,permite_"
                  "pesomanual_recebimento"),
             {10, V(), text("Operador do Módulo"), info.moduleUser, text("A"), 1, 1});
    L.insert(QStringLiteral("vorna_rh.funcionario"),
             cols("codigo_funcionario,id_entidade,nome,username,situacao,permite_recepcionar_especie,permite_"
                  "pesomanual_recebimento"),
             {11, V(), text("Supervisor de Recebimento"), info.supervisorUser, text("A"), 1, 1});
    L.insert(QStringLiteral("vorna_fro.tipo_frota"), cols("codigo_tipo,descricao,visibilidade_compras"),
             {1, text("Carreta Boiadeira"), 1});
    L.insert(QStringLiteral("vorna_fro.tipo_frota"), cols("codigo_tipo,descricao,visibilidade_compras"),
             {2, text("Truck Boiadeiro"), 1});
    L.insert(QStringLiteral("vorna_fro.tipo_frota"), cols("codigo_tipo,descricao,visibilidade_compras"),
             {3, text("Veículo de Apoio"), 0});
    struct Vehicle {
        const char* placa;
        const char* uf;
        int tipo;
        const char* ativo;
    };
    const Vehicle vehicles[] = {{"ABC1D23", "SP", 1, "A"},
                                {"BOI2E45", "MS", 1, "A"},
                                {"GAD3F67", "MT", 2, "A"},
                                {"RUM4G89", "SP", 2, "I"}};
    for (int i = 0; i < 4; ++i)
        L.insert(QStringLiteral("vorna_fro.equipamento"),
                 cols("codigo_equipamento,codigo_tipo,descricao,numero_placa,uf_placa,carimbo_recepcao,ativo_"
                      "inativo"),
                 {i + 1, vehicles[i].tipo,
                  QStringLiteral("%1 %2").arg(QString::fromUtf8(i < 2 ? "Carreta" : "Truck")).arg(i + 1),
                  text(vehicles[i].placa), text(vehicles[i].uf), QStringLiteral("CARIMBO-%1").arg(i + 1),
                  text(vehicles[i].ativo)});

    // Species, breeds, destinations, products.
    struct Species {
        int id;
        const char* nome;
        const char* sexo;
        int ativo;
    };
    const Species species[] = {{1, "BOI", "M", 1},     {2, "VACA", "F", 1},   {3, "NOVILHA", "F", 1},
                               {4, "TOURO", "M", 1},   {5, "OVINOS", "M", 1}, {6, "BÚFALO", "M", 1},
                               {7, "BÚFALA", "F", 1},  {8, "VITELO", "M", 1}, {9, "VAQUILLAS", "F", 1},
                               {10, "GARROTE", "M", 0}};
    for (const Species& s : species) {
        L.insert(QStringLiteral("vorna_ven.produto"), cols("codigo_material,descricao,unidade"),
                 {5000 + s.id, QStringLiteral("GADO EM PÉ - %1").arg(QString::fromUtf8(s.nome)), text("CB")});
        L.insert(QStringLiteral("vorna_pec.especie_gado"),
                 cols("id_especie_gado,descricao,sexo,ativo,codigo_material_recebimento,peso_medio"),
                 {s.id, text(s.nome), text(s.sexo), s.ativo, 5000 + s.id, s.sexo[0] == 'M' ? 540.0 : 430.0});
    }
    struct Breed {
        int id;
        const char* code;
        const char* nome;
    };
    for (const Breed& b : {Breed{1, "NEL", "NELORE"}, Breed{2, "ANG", "ANGUS"}, Breed{3, "BRG", "BRANGUS"},
                           Breed{4, "GIR", "GIROLANDO"}, Breed{5, "MES", "MESTIÇO"},
                           Breed{6, "MUR", "MURRAH"}, Breed{7, "SIN", "SANTA INÊS"}})
        L.insert(QStringLiteral("vorna_pec.raca"), cols("id_raca,codigo_raca,descricao"),
                 {b.id, text(b.code), text(b.nome)});
    struct Destination {
        int id;
        const char* sigla;
        const char* nome;
        const char* tipo;
        int prioridade;
        int exige;
    };
    for (const Destination& d :
         {Destination{1, "UE", "União Europeia", "P", 1, 1}, Destination{2, "CHN", "China", "P", 2, 1},
          Destination{3, "MI", "Mercado Interno", "P", 3, 0},
          Destination{4, "EMG", "Abate de Emergência", "E", 9, 0}})
        L.insert(
            QStringLiteral("vorna_pec.destino_abate"),
            cols("id_destino_abate,sigla,descricao,tipo_destino,ativo,prioridade,exige_conferencia_"
                 "assinatura,rebaixa_procedencia_lote_aut"),
            {d.id, text(d.sigla), text(d.nome), text(d.tipo), 1, d.prioridade, d.exige, d.id == 1 ? 1 : 0});
    int motivo = 0;
    for (const char* m : {"Cartão de assinatura divergente", "Responsável sem procuração", "GTA com rasura"})
        L.insert(QStringLiteral("vorna_pec.motivo_recusa_documentacao"),
                 cols("id_motivo_recusa_documentacao,motivo"), {++motivo, text(m)});
    L.insert(QStringLiteral("vorna_pec.categoria_pesagem"),
             cols("id_categoria_pesagem,descricao,visualiza_recebimento"),
             {1, text("Recebimento de Gado"), 1});
    L.insert(QStringLiteral("vorna_pec.categoria_pesagem"),
             cols("id_categoria_pesagem,descricao,visualiza_recebimento"), {2, text("Expedição"), 0});
    for (int i = 0; i < 4; ++i)
        L.insert(QStringLiteral("vorna_pec.pesagem"),
                 cols("id_pesagem,id_categoria_pesagem,placa,uf_placa,data_criacao,peso_bruto,data_peso_"
                      "bruto,tara,data_tara,peso_liquido,observacao,cancelado"),
                 {i + 1, i == 3 ? 2 : 1, text(vehicles[i].placa), text(vehicles[i].uf),
                  date(today + 0.3 + i * 0.05), 48000.0 + i * 1500, date(today + 0.3 + i * 0.05),
                  17500.0 + i * 200, date(today + 0.32 + i * 0.05), 30500.0 + i * 1300,
                  QStringLiteral("Pesagem do balanção nº %1").arg(i + 1), i == 2 ? 1 : 0});

    // Tomorrow's purchase orders. Company 1 approves: AP and RE are listed, FE and AB are not;
    // company 2 does not approve: FE and RE are listed, AP is not.
    struct Order {
        int linha;
        int empresa;
        const char* situacao;
        int produtor;
        int especieA;
        int qtdA;
        int especieB;
        int qtdB;
        int recebido;
    };
    const Order orders[] = {
        {1, 1, "AP", 0, 1, 40, 2, 20, 0}, {1, 1, "RE", 1, 1, 36, 0, 0, 2}, {1, 1, "RE", 2, 2, 30, 3, 12, 1},
        {1, 1, "AP", 3, 4, 2, 1, 18, 0},  {1, 1, "FE", 4, 1, 25, 0, 0, 0}, {1, 1, "AB", 5, 2, 15, 0, 0, 0},
        {2, 1, "RE", 6, 8, 20, 9, 22, 1}, {2, 1, "AP", 7, 1, 44, 0, 0, 0}, {3, 2, "FE", 0, 6, 12, 7, 10, 0},
        {3, 2, "RE", 1, 1, 38, 2, 4, 1},  {3, 2, "FE", 4, 5, 60, 0, 0, 0}, {3, 2, "AP", 5, 2, 20, 0, 0, 0},
    };
    int64_t oc = 0, item = 0, pesagem = 0, receb = 0, itemReceb = 0, curral = 0, lotePesagem = 0, lote = 0,
            nfp = 0, itemNfp = 0, gta = 0, dia = 0;
    QHash<int, int> sequencePerLine;
    for (const Order& o : orders) {
        ++oc;
        const int64_t prod = producerEntity[size_t(o.produtor)];
        const int64_t prop = property[size_t(o.produtor)];
        const int cabecas = o.qtdA + o.qtdB;
        const bool fechada = std::string(o.situacao) != "AB";
        L.insert(QStringLiteral("vorna_pec.ordem_compra_gado"),
                 cols("id_ordem_compra_gado,codigo_empresa,id_linha_producao,data_compra,data_abate,id_"
                      "entidade_acessor,id_entidade_proprietario,id_propriedade_rural,usuario,valor_total,"
                      "situacao,usuario_fechamento,data_fechamento,usuario_aprovacao,data_aprovacao,pesar_"
                      "balanca,sequencial_transportadora,observacao_recebimento,rastreado,id_destino_abate,"
                      "peso_morto,km_negociado,cabecas_negociada"),
                 {V(oc),
                  o.empresa,
                  o.linha,
                  date(today - 3 - int(oc % 4)),
                  date(tomorrow),
                  V(oc % 2 ? assessorA : assessorB),
                  V(prod),
                  V(prop),
                  text("COMPRADOR"),
                  double(cabecas) * 3150.0,
                  text(o.situacao),
                  fechada ? V(QStringLiteral("COMPRADOR")) : V(),
                  fechada ? date(today - 2) : V(),
                  std::string(o.situacao) == "AP" || std::string(o.situacao) == "RE"
                      ? V(QStringLiteral("SUPERVISOR"))
                      : V(),
                  std::string(o.situacao) == "AP" || std::string(o.situacao) == "RE" ? date(today - 1) : V(),
                  1,
                  int(oc % 3) + 1,
                  oc % 3 == 0 ? V(QStringLiteral("Animais de pasto; descarregar no curral 5")) : V(),
                  oc % 2 ? 1 : 0,
                  oc % 4 == 0 ? 1 : 3,
                  0.0,
                  double(60 + oc * 7),
                  cabecas});
        for (const auto& [esp, qtd] : {std::pair{o.especieA, o.qtdA}, std::pair{o.especieB, o.qtdB}}) {
            if (!esp || !qtd) continue;
            ++item;
            L.insert(QStringLiteral("vorna_pec.item_ordem_compra_gado"),
                     cols("id_item_ordem_compra_gado,id_ordem_compra_gado,id_especie_gado,id_raca,quantidade,"
                          "valor_unitario,valor_total"),
                     {V(item), V(oc), esp,
                      esp >= 6 ? (esp == 6 || esp == 7 ? 6
                                  : esp == 5           ? 7
                                                       : 1)
                               : 1,
                      qtd, 3150.0, 3150.0 * qtd});
        }
        if (!o.recebido) continue;
        // Receipts: one truck weighing and one receipt per truck, items, pens and weighings.
        int restanteA = o.qtdA, restanteB = o.qtdB;
        std::vector<int64_t> pens;
        for (int t = 0; t < o.recebido; ++t) {
            ++pesagem;
            const int qa = t + 1 == o.recebido ? restanteA : restanteA / 2;
            const int qb = t + 1 == o.recebido ? restanteB : restanteB / 2;
            restanteA -= qa;
            restanteB -= qb;
            const double bruto = 17000.0 + (qa + qb) * 505.0, tara = 16800.0 + t * 150;
            const Vehicle& v = vehicles[size_t((oc + t) % 3)];
            L.insert(QStringLiteral("vorna_pec.pesagem_gado"),
                     cols("id_pesagem_gado,id_ordem_compra_gado,data,placa_caminhao,uf_placa,km_rodado,data_"
                          "embarque,data_chegada,motorista,quantidade_bovino,peso_bruto,data_peso_bruto,tara,"
                          "data_tara,peso_liquido,balanceiro,observacao"),
                     {V(pesagem), V(oc), date(today), text(v.placa), text(v.uf), double(70 + oc * 7),
                      date(today - 0.4), date(today + 0.25 + t * 0.04), text(drivers[t % 3].nome), qa + qb,
                      bruto, date(today + 0.26 + t * 0.04), tara, date(today + 0.3 + t * 0.04), bruto - tara,
                      info.moduleUser, V()});
            ++receb;
            L.insert(QStringLiteral("vorna_pec.recebimento_gado"),
                     cols("id_recebimento_gado,id_ordem_compra_gado,conferente,data_emissao,id_propriedade_"
                          "rural,id_entidade_proprietario,observacao,id_pesagem_gado,tempo_viagem,meio_"
                          "transporte,pecuarista_principal,sequencial_transportadora,data_embarque,motorista,"
                          "codigo_motorista,km_recebimento,km_negociado,data_chegada,placa_caminhao,uf_placa,"
                          "minuta,codigo_tipo_frota,equipamento_codigo,carimbo_recepcao"),
                     {V(receb),
                      V(oc),
                      info.moduleUser,
                      date(today),
                      V(prop),
                      V(prod),
                      V(),
                      V(pesagem),
                      text("05:30"),
                      text("Rodoviário"),
                      t == 0 ? 1 : 0,
                      int(oc % 3) + 1,
                      date(today - 0.4),
                      text(drivers[t % 3].nome),
                      t % 3 + 1,
                      double(70 + oc * 7),
                      double(60 + oc * 7),
                      date(today + 0.25 + t * 0.04),
                      text(v.placa),
                      text(v.uf),
                      QStringLiteral("MN-%1").arg(receb),
                      1,
                      int((oc + t) % 3) + 1,
                      QStringLiteral("CARIMBO-%1").arg((oc + t) % 3 + 1)});
            ++gta;
            L.insert(QStringLiteral("vorna_pec.gta"),
                     cols("id_gta,id_recebimento_gado,id_ordem_compra_gado,numero_gta,serie,uf,data_emissao,"
                          "quantidade"),
                     {V(gta), V(receb), V(oc), QStringLiteral("%1").arg(100000 + gta * 37), text("A"),
                      text(cities[size_t(producers[o.produtor].cidade - 1)].uf), date(today - 1), qa + qb});
            for (int d = 0; d < (oc % 2 ? qa + qb : 0); ++d) {
                ++dia;
                L.insert(QStringLiteral("vorna_pec.dia"),
                         cols("id_dia,id_gta,numero_dia,sisbov,desclassificado"),
                         {V(dia), V(gta), QStringLiteral("DIA%1").arg(dia, 8, 10, QLatin1Char('0')),
                          QStringLiteral("105%1").arg(dia, 12, 10, QLatin1Char('0')), d == 0 ? 1 : 0});
            }
            for (const auto& [esp, qtd] : {std::pair{o.especieA, qa}, std::pair{o.especieB, qb}}) {
                if (!esp || !qtd) continue;
                ++itemReceb;
                L.insert(QStringLiteral("vorna_pec.item_recebimento_gado"),
                         cols("id_item_recebimento_gado,id_recebimento_gado,id_especie_gado,id_raca,"
                              "quantidade,nr_lote_pecuarista"),
                         {V(itemReceb), V(receb), esp, 1, qtd, QStringLiteral("LP-%1").arg(oc)});
                ++curral;
                const int mortos = (itemReceb % 5 == 0) ? 1 : 0;
                L.insert(
                    QStringLiteral("vorna_pec.lote_abate_curral"),
                    cols("id_lote_abate_curral,id_item_recebimento_gado,numero_curral,quantidade,observacao,"
                         "situacao,quantidade_morto,quantidade_rejeitado,quantidade_emergencia,rastreado"),
                    {V(curral), V(itemReceb), QString::number(curral % 24 + 1), qtd - mortos, V(), text("C"),
                     mortos, 0, 0, oc % 2 ? 1 : 0});
                pens.push_back(curral);
                for (int w = 0, left = qtd; left > 0; ++w) {
                    const int n = std::min(left, 6);
                    left -= n;
                    ++lotePesagem;
                    L.insert(
                        QStringLiteral("vorna_pec.lote_abate_pesagem"),
                        cols("id_lote_abate_pesagem,id_item_recebimento_gado,id_lote_abate_curral,numero_"
                             "curral,quantidade,peso,tara,manual,tipo_pesagem,data_criacao,usuario_criacao"),
                        {V(lotePesagem), V(itemReceb), V(curral), QString::number(curral % 24 + 1), n,
                         n * 498.5 + 850, 850.0, 0, text(mortos && w == 0 ? "M" : "V"), date(today),
                         info.moduleUser});
                }
            }
        }
        // The slaughter lot of the order, next in its line's schedule of tomorrow.
        ++lote;
        const int seq = ++sequencePerLine[o.linha];
        L.insert(
            QStringLiteral("vorna_pec.lote_abate"),
            cols("id_lote_abate,id_ordem_compra_gado,data,sequencia,numero_lote,situacao_lote,observacoes,"
                 "rastreado,id_destino_abate,emergencia,camara_resfriamento,dif,dia_provavel_desossa"),
            {V(lote), V(oc), date(tomorrow), seq, QStringLiteral("%1").arg(oc * 10 + 1), text("C"), V(),
             oc % 2 ? 1 : 0, oc % 4 == 0 ? 1 : 3, 0, QStringLiteral("Câmara %1").arg(seq), 0,
             date(tomorrow + 2)});
        for (int64_t pen : pens) {
            db::Statement s =
                conn.prepareNative(QStringLiteral("UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate "
                                                  "= :L WHERE id_lote_abate_curral = :C"));
            s.bind(db::Params{{QStringLiteral("L"), V(lote)}, {QStringLiteral("C"), V(pen)}});
            s.execute();
        }
        // The producer's invoice for what was received.
        ++nfp;
        L.insert(QStringLiteral("vorna_pec.nota_fiscal_produtor"),
                 cols("id_nota_fiscal_produtor,id_ordem_compra_gado,id_recebimento_gado,codigo_empresa,id_"
                      "entidade,id_propriedade_rural,codigo_natureza_operacao,numero_nota_fiscal_produtor,"
                      "serie,especie,modelo_documento_fiscal,data_emissao,data_entrada,base_calculo_icms,"
                      "aliquota_icms,valor_icms,valor_total,valor_icms_frete_rec_origem,forma_pagamento"),
                 {V(nfp), V(oc), V(receb), o.empresa, V(prod), V(prop), o.empresa == 1 ? 1101 : 2101,
                  int(5000 + nfp), text("1"), text("NF"), 4, date(today - 1), date(today), 0.0, 0.0, 0.0,
                  cabecas * 3150.0, 0.0, text("P")});
        for (const auto& [esp, qtd] : {std::pair{o.especieA, o.qtdA}, std::pair{o.especieB, o.qtdB}}) {
            if (!esp || !qtd) continue;
            ++itemNfp;
            L.insert(QStringLiteral("vorna_pec.item_nota_fiscal_produtor"),
                     cols("id_item_nota_fiscal_produtor,id_nota_fiscal_produtor,id_especie_gado,quantidade,"
                          "valor,base_calculo_icms,aliquota_icms,valor_icms"),
                     {V(itemNfp), V(nfp), esp, qtd, qtd * 3150.0, 0.0, 0.0, 0.0});
        }
        L.insert(QStringLiteral("vorna_pec.atestado_sanitario"),
                 cols("id_atestado_sanitario,id_nota_fiscal_produtor,numero_atestado"),
                 {V(nfp), V(nfp), QStringLiteral("AS-%1").arg(7000 + nfp)});
    }
    // What the schedule reports and the searches show beyond the orders: the species groups the
    // inspection notice counts by, the price per arroba of the ordered animals, the farms'
    // phones, and the heading the second company prints on its notices.
    for (const auto& [id, nome] : {std::pair{1, "BOVINO"}, std::pair{2, "BUBALINO"}, std::pair{3, "OVINO"}})
        L.insert(QStringLiteral("vorna_pec.grupo_especie_gado"), cols("id_grupo_especie_gado,descricao"),
                 {id, text(nome)});
    conn.executeNative(
        QStringLiteral("UPDATE \"vorna_pec.especie_gado\" SET id_grupo_especie_gado = CASE WHEN "
                       "id_especie_gado IN (6, 7) THEN 2 "
                       "  WHEN id_especie_gado = 5 THEN 3 ELSE 1 END;"
                       "UPDATE \"vorna_pec.item_ordem_compra_gado\" SET valor_arroba = (SELECT CASE e.sexo "
                       "WHEN 'M' THEN 312.5 "
                       "  ELSE 298 END FROM \"vorna_pec.especie_gado\" e WHERE e.id_especie_gado = "
                       "  \"vorna_pec.item_ordem_compra_gado\".id_especie_gado);"
                       "UPDATE \"vorna_pec.propriedade_rural\" SET telefone = '(18) 9' || (97000000 + "
                       "id_propriedade_rural * 1234);"
                       "UPDATE \"vorna_pec.parametros\" SET identificacao_empresa_escala = 'Frigorífico "
                       "Pantanal Carnes - Unidade "
                       "  Campo Grande' WHERE codigo_empresa = 2;"));
    // A documentation check of the first received order.
    L.insert(
        QStringLiteral("vorna_pec.recebimento_gado_assinatura"),
        cols("id_recebimento_gado_assinatura,id_pecuarista_assinatura,id_ordem_compra_gado,data_conferencia,"
             "usuario_conferencia,responsavel_propriedade_nome,responsavel_propriedade_cpf,documentacao_"
             "aceita"),
        {1, 2, 2, date(today + 0.2), info.supervisorUser, text("João Batista de Oliveira"), cpfFrom(900), 1});
    db::Statement link = conn.prepareNative(
        QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_assinatura = 1 WHERE "
                       "id_ordem_compra_gado = 2"));
    link.execute();

    addReceivingDetailDemo(conn, today);
    addReceiptClosingDemo(conn);
    addReceiptEntryDemo(conn, today);
    addProducerInvoiceDemo(conn, today);

    // This station's peripherals: a virtual scale on a loopback TCP port (vorna-scale-sim).
    struct Scale {
        int id;
        const char* modelo;
        const char* rotina;
    };
    for (const Scale& s : {Scale{1, "TOLEDO", "M"}, Scale{2, "LIDER", "M"}, Scale{3, "GENERICA", "G"}})
        L.insert(QStringLiteral("vorna_pcp.balanca"),
                 cols("id_balanca,nome_modelo_balanca,rotina,forma_envio_peso,posicao_inicio_seq_pesagem,"
                      "tamanho_seq_pesagem"),
                 {s.id, text(s.modelo), text(s.rotina), 0, 0, 0});
    const QString station = options.station.isEmpty() ? stationName() : options.station.toUpper();
    for (int e : {1, 2}) {
        L.insert(QStringLiteral("vorna_pcp.parametro_balanca"),
                 cols("id_parametro_balanca,estacao,codigo_empresa,terminal_sem_porta_serial,utiliza_rfid,"
                      "porta_impressora_1"),
                 {e, station, e, 0, 0, text("LPT1")});
        L.insert(QStringLiteral("vorna_pcp.parametro_balanca_item"),
                 cols("id_parametro_balanca_item,id_parametro_balanca,id_balanca,padrao,armazena_buffer,"
                      "porta,sleep,caracter_estab,caracter_zerada,mascara_string_peso,utiliza_estabilizacao_"
                      "balanca,utiliza_estabilizacao_balancao,tamanho_buffer,tamanho_string,numero_decimais,"
                      "inicio_string,fim_string,posicoes_peso,posicoes_estab,quantidade_verificacao_peso,"
                      "variacao_verificacao_peso,bits_segundos,bits_dados,bits_parada,paridade,controle_"
                      "fluxo,intervalo_peso,comunicacao,ip,ip_porta,detectar_porta_serial"),
                 {e, e, 3, 1, 0, text("COM1"), 0, text("E"), text("Z"), text("#,##0"), 1, 1, 0, 6, 0,
                  // The frames of the virtual scale: STX, the mark E (stable) or I, six
                  // digits, CR.
                  2, 13, 3, 2, 3, 5, 9600, 8, 1.0, text("NENHUM"), text("NENHUM"), 0, text("I"),
                  text("127.0.0.1"), options.scalePort, 0});
    }
    addWeighingDemo(conn);
    // Users: the module's and a supervisor who confirms logins; INAC exists without a login.
    addUser(conn, info.moduleUser, info.modulePassword, false);
    addUser(conn, info.supervisorUser, info.supervisorPassword, true);
    addUser(conn, QStringLiteral("INAC"), QString(), false);
    for (int e : {1, 2}) {
        grantCompany(conn, info.moduleUser, e);
        grantCompany(conn, info.supervisorUser, e);
    }

    addDemoSchedule(conn, today);
    addDemoSignatureCards(conn);
    addDemoLotDetail(conn, today);
    addDemoScheduleClosing(conn, tomorrow);
    addDemoScheduleReports(conn, today);
    // Keys taken above by hand: the sequences go on after them.
    syncSequences(conn);
    addReceiptWeighingDemo(conn);
    info.rows = L.rows();
    tx.commit();

    // The integration registry, in its own file, on loopback addresses.
    db::Connection& w = integrationWriter(conn);
    // A registry left beside the file by an earlier plant stays as it is.
    if (nativeScalar(w, QStringLiteral("SELECT COUNT(*) FROM \"vorna_mat.integracao_api\"")).toInt() > 0)
        return info;
    db::Transaction itx(w);
    Loader I(w);
    struct Api {
        int id;
        const char* nome;
        const char* url;
    };
    const Api apis[] = {{1, "QUORVANEAPI", "http://127.0.0.1:18081"},
                        {2, "QuorvaneWebhooks", "http://127.0.0.1:18082/webhooks"},
                        {3, "SMGEO", "http://127.0.0.1:18083"},
                        {4, "ECOTRACE", "http://127.0.0.1:18084"}};
    // Each service its own account, with a password made here and shown once: no login of the
    // plant ever goes out to a service.
    for (const Api& a : apis) {
        DemoService service{
            QString::fromLatin1(a.nome), QString::fromLatin1(a.url),
            QStringLiteral("integracao.%1@exemplo.com.br").arg(QString::fromLatin1(a.nome).toLower()),
            randomPassword()};
        I.insert(QStringLiteral("vorna_mat.integracao_api"),
                 cols("id_integracao_api,nome,url,usuario,senha,dominio"),
                 {a.id, service.nome, service.url, service.usuario, service.senha,
                  a.id == 3 ? V(QStringLiteral("demo")) : V()});
        info.services.push_back(std::move(service));
    }
    struct Resource {
        int api;
        const char* nome;
        const char* path;
    };
    const Resource resources[] = {
        {1, "Recebimento", "/api/recebimento"},
        {1, "EscalaAbate", "/api/escala-abate"},
        {1, "PesagemAbate", "/api/pesagem-abate"},
        {2, "RecebimentoAnimais", "/recebimento-animais"},
        {3, "Autenticacao", "/api/autenticacao"},
        {3, "Solicitacao", "/api/solicitacao"},
        {3, "Solicitacao_Consulta", "/api/solicitacao/consulta"},
        {3, "Monitoramento", "/api/monitoramento"},
        {4, "EscalaAbate", "http://127.0.0.1:18084/escala-abate"},
        {4, "SolicitaCodigoBarras", "http://127.0.0.1:18084/codigo-barras"},
        {4, "EnviaCorrelacionamentoAbate", "http://127.0.0.1:18084/correlacionamento"},
        {4, "EnviaClassificacaoAbate", "http://127.0.0.1:18084/classificacao"},
        {4, "AtualizaPesoResgate", "http://127.0.0.1:18084/peso-resgate"},
        {4, "AtualizaPeso", "http://127.0.0.1:18084/peso"},
        {4, "CancelaPeso", "http://127.0.0.1:18084/cancela-peso"},
        {4, "CancelaPesoMorto", "http://127.0.0.1:18084/cancela-peso-morto"},
        {4, "ConsultaSequencial", "consulta-sequencial"},
    };
    int r = 0;
    for (const Resource& res : resources)
        I.insert(QStringLiteral("vorna_mat.integracao_recurso"),
                 cols("id_integracao_recurso,id_integracao_api,nome_recurso,stored_procedure,resolve_"
                      "automatico,ativo"),
                 {++r, res.api, text(res.nome), text(res.path), 0, 1});
    itx.commit();
    info.rows += I.rows();

    syncSequences(w);
    return info;
}

} // namespace server
