#include "weighing/PeripheralParameters.h"

#include "db/Connection.h"
#include "weighing/ScaleLog.h"

#include <QStringList>

namespace weighing {

namespace {

// Scale columns an item may set for itself, else taken from the station row.
const char* const kItemOverStation[] = {"ARMAZENA_BUFFER",
                                        "BITS_DADOS",
                                        "BITS_PARADA",
                                        "BITS_SEGUNDOS",
                                        "CARACTER_ESTAB",
                                        "CARACTER_ZERADA",
                                        "CASAS_DECIMAIS_ARREDONDA_PESO",
                                        "CONTROLE_FLUXO",
                                        "FIM_STRING",
                                        "INICIO_STRING",
                                        "INTERVALO_PESO",
                                        "MASCARA_STRING_PESO",
                                        "NUMERO_DECIMAIS",
                                        "PARIDADE",
                                        "PORTA",
                                        "POSICOES_ESTAB",
                                        "POSICOES_PESO",
                                        "QUANTIDADE_VERIFICACAO_PESO",
                                        "SLEEP",
                                        "TAMANHO_STRING",
                                        "UTILIZA_ESTABILIZACAO_BALANCA",
                                        "VARIACAO_VERIFICACAO_PESO"};

// Set on the item, else on the scale model.
const char* const kItemOverModel[] = {"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM",
                                      "TAMANHO_SEQ_PESAGEM"};

const char* const kItemOnly[] = {"COMANDO_LEITURA_BALANCA",
                                 "PROTOCOLO_CAPTURA_PESO",
                                 "COMUNICACAO",
                                 "ID_PARAMETRO_BALANCA_ITEM",
                                 "detectar_porta_serial",
                                 "IP",
                                 "IP_PORTA"};

// The station row's own columns: readers, pH, classification, printers, terminal.
const char* const kStationOnly[] = {"ID_PARAMETRO_BALANCA",
                                    "UTILIZA_ESTABILIZACAO_BALANCAO",
                                    "PORTA_LEITOR",
                                    "TIPO_LEITOR",
                                    "STRING_INICIO_LEITOR",
                                    "STRING_FIM_LEITOR",
                                    "BITS_SEGUNDOS_LEITOR",
                                    "BITS_DADOS_LEITOR",
                                    "BITS_PARADA_LEITOR",
                                    "Paridade_Leitor",
                                    "Controle_Fluxo_Leitor",
                                    "ENVIAR_FEEDBACK_LEITOR_SERIAL",
                                    "ATIVA_LEITOR_2",
                                    "PORTA_LEITOR_2",
                                    "TIPO_LEITOR_2",
                                    "STRING_INICIO_LEITOR_2",
                                    "STRING_FIM_LEITOR_2",
                                    "BITS_SEGUNDOS_LEITOR_2",
                                    "BITS_DADOS_LEITOR_2",
                                    "BITS_PARADA_LEITOR_2",
                                    "Paridade_Leitor_2",
                                    "Controle_Fluxo_Leitor_2",
                                    "ENV_FEEDBACK_LEITOR_SERIAL_2",
                                    "PORTA_LEITOR_PH",
                                    "TIPO_LEITOR_PH",
                                    "BITS_SEGUNDOS_LEITOR_PH",
                                    "BITS_DADOS_LEITOR_PH",
                                    "BITS_PARADA_LEITOR_PH",
                                    "Paridade_Leitor_PH",
                                    "Controle_Fluxo_Leitor_PH",
                                    "UTILIZA_LEITOR_PH",
                                    "STRING_INICIO_LEITOR_PH",
                                    "STRING_FIM_LEITOR_PH",
                                    "TAMANHO_MEDICAO_PH",
                                    "POSICAO_INICIO_MEDICAO_PH",
                                    "NUMERO_DECIMAIS_MEDICAO_PH",
                                    "USA_SPOOL_IMPRESSAO_ETIQUETA",
                                    "TERMINAL_SEM_PORTA_SERIAL",
                                    "UTILIZA_RFID",
                                    "EQUIP_CLAS_CONFIRMACAO_AUTO",
                                    "EQUIP_CLAS_CARC_INI_STR",
                                    "EQUIP_CLAS_CARC_FIM_STR",
                                    "EQUIP_CLAS_PORTA",
                                    "EQUIP_CLAS_BITS_SEGUNDOS",
                                    "EQUIP_CLAS_BITS_DADOS",
                                    "EQUIP_CLAS_BITS_PARADA",
                                    "EQUIP_CLAS_PARIDADE",
                                    "EQUIP_CLAS_CONTROLE_FLUXO",
                                    "EQUIP_CLAS_INICIO_TOUCINHO",
                                    "EQUIP_CLAS_TAMANHO_TOUCINHO",
                                    "EQUIP_CLAS_INICIO_LOMBO",
                                    "EQUIP_CLAS_TAMANHO_LOMBO",
                                    "EQUIP_CLAS_INICIO_PCM",
                                    "EQUIP_CLAS_TAMANHO_PCM",
                                    "TROCAR_PROD_BALANCA_ZERADA",
                                    "PORTA_IMPRESSORA_1",
                                    "PORTA_IMPRESSORA_2",
                                    "TERMINAL_DIF"};

QStringList statementLines(bool oneItem) {
    QStringList sql;
    sql << QStringLiteral("SELECT ");
    for (const char* c : kItemOverStation) {
        const QString col = QString::fromLatin1(c);
        sql << QStringLiteral("       NVL(PBI.%1, P.%1) %1, ").arg(col);
    }
    sql << QStringLiteral("       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA, ")
        << QStringLiteral("       NVL(B.ROTINA, 'G') ROTINA, ")
        << QStringLiteral("       NVL(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER, ");
    for (const char* c : kItemOverModel)
        sql << QStringLiteral("       NVL(PBI.%1, B.%1) %1, ").arg(QString::fromLatin1(c));
    for (const char* c : kItemOnly)
        sql << QStringLiteral("       PBI.%1, ").arg(QString::fromLatin1(c));
    const int n = int(std::size(kStationOnly));
    for (int i = 0; i < n; ++i)
        sql << QStringLiteral("       P.%1%2")
                   .arg(QString::fromLatin1(kStationOnly[i]),
                        i + 1 < n ? QStringLiteral(", ") : QStringLiteral(" "));
    sql << QStringLiteral("  FROM VORNA_PCP.PARAMETRO_BALANCA P ")
        << QStringLiteral("  LEFT JOIN VORNA_PCP.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = "
                          "PBI.ID_PARAMETRO_BALANCA ")
        << QStringLiteral("  LEFT JOIN VORNA_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA ")
        << QStringLiteral(" WHERE P.ESTACAO = :NOME_ESTACAO ")
        << QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA ");
    if (oneItem) {
        sql << QStringLiteral("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA ");
    } else {
        sql << QStringLiteral("   AND NVL(PBI.PADRAO,1) = 1 ")
            << QStringLiteral(" AND :ITEM_BALANCA = :ITEM_BALANCA");
    }
    // Several default items: the lowest item is the one taken, the same on every station.
    sql << QStringLiteral(" ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM");
    return sql;
}

class Row {
public:
    Row(const db::QueryResult& r) : m_r(r) {}
    db::Value v(const char* column) const { return m_r.value(0, QString::fromLatin1(column)); }
    QString text(const char* c) const { return v(c).toString(); }
    QString upper(const char* c) const { return text(c).toUpper(); }
    QString first(const char* c) const { return text(c).left(1); }
    qint32 i32(const char* c) const { return qint32(v(c).toInt()); }
    qint16 i16(const char* c) const { return static_cast<qint16>(v(c).toInt()); }
    double real(const char* c) const { return v(c).toDouble(); }
    bool one(const char* c) const { return v(c).toInt() == 1; }
    TParidadePeriferico parity(const char* c) const { return parityFromText(text(c)); }
    TControleFluxo flow(const char* c) const { return flowControlFromText(text(c)); }

private:
    const db::QueryResult& m_r;
};

} // namespace

TParidadePeriferico parityFromText(const QString& text) {
    const QString t = text.toUpper();
    if (t == QStringLiteral("NENHUM")) return ppNenhum;
    if (t == QStringLiteral("PAR")) return ppPar;
    if (t == QStringLiteral("ÍMPAR")) return ppImpar;
    if (t == QStringLiteral("MARCA")) return ppMarca;
    // Any other text is space parity, which a scale rarely uses: a misspelt "IMPAR" would
    // otherwise turn into garbled readings with nothing to say why.
    if (!t.isEmpty() && t != QStringLiteral("ESPAÇO") && t != QStringLiteral("ESPACO"))
        warnOnce(
            QStringLiteral("paridade"), text,
            QStringLiteral("paridade \"%1\" desconhecida: usada paridade de espaço (textos aceitos: NENHUM, "
                           "PAR, ÍMPAR, MARCA, ESPAÇO)")
                .arg(text));
    return ppEspaco;
}

TControleFluxo flowControlFromText(const QString& text) {
    const QString t = text.toUpper();
    if (t == QStringLiteral("HARDWARE")) return cfHardware;
    if (t == QStringLiteral("SOFTWARE")) return cfSoftware;
    if (!t.isEmpty() && t != QStringLiteral("NENHUM"))
        warnOnce(
            QStringLiteral("controle de fluxo"), text,
            QStringLiteral("controle de fluxo \"%1\" desconhecido: usado nenhum (textos aceitos: NENHUM, "
                           "HARDWARE, SOFTWARE)")
                .arg(text));
    return cfNenhum;
}

TParametrizacaoPeriferico LoadPeripheralParameters(db::Connection& connection, int company,
                                                   const QString& station, int item) {
    TParametrizacaoPeriferico p;
    db::Params params{{QStringLiteral("NOME_ESTACAO"), station},
                      {QStringLiteral("CODIGO_EMPRESA"), company},
                      {QStringLiteral("ITEM_BALANCA"), item}};
    const db::QueryResult result =
        connection.query(statementLines(item != 0).join(QLatin1Char('\n')), params);
    if (result.empty()) return p;

    const Row r(result);
    p.Parametrizado = true;
    p.ArmazenaBuffer = r.one("ARMAZENA_BUFFER");
    p.Balanca = r.upper("NOME_MODELO_BALANCA");
    p.TipoRotinaBalanca = r.upper("ROTINA");
    p.PortaComunicacao = r.upper("PORTA");
    p.TempoEspera = r.i32("SLEEP");
    p.CaracterEstab = r.first("CARACTER_ESTAB");
    p.CaracterOsc = r.first("CARACTER_ZERADA");
    p.MascaraStringPeso = r.text("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = r.i32("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = r.i32("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = r.i32("TAMANHO_BUFFER");
    p.TamanhoString = r.i32("TAMANHO_STRING");
    p.NumeroDecimais = r.i32("NUMERO_DECIMAIS");
    p.CaracterInicio = r.i32("INICIO_STRING");
    p.CaracterFim = r.i32("FIM_STRING");
    p.PosicoesInicioPeso = r.i32("POSICOES_PESO");
    p.PosicoesInicioEstab = r.i32("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = r.i32("QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = double(r.i32("VARIACAO_VERIFICACAO_PESO"));
    p.BitsSegundos = r.i32("BITS_SEGUNDOS");
    p.BitsDados = r.i32("BITS_DADOS");
    p.BitsParada = r.real("BITS_PARADA");
    p.Paridade = r.parity("PARIDADE");
    p.ControleFluxo = r.flow("CONTROLE_FLUXO");
    p.IntervaloPeso = r.i32("INTERVALO_PESO");

    p.PortaComunicacaoLeitor = r.upper("PORTA_LEITOR");
    p.TipoLeitor = r.text("TIPO_LEITOR");
    p.StringInicioLeitor = r.text("STRING_INICIO_LEITOR");
    p.StringFimLeitor = r.text("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = r.i32("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = r.i32("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = r.real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = r.parity("Paridade_Leitor");
    p.ControleFluxoLeitor = r.flow("Controle_Fluxo_Leitor");
    p.EnviarFeedBackLeitorSerial = r.i32("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = r.i32("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = r.i32("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = r.i32("TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = r.i32("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = r.upper("PORTA_LEITOR_2");
    p.TipoLeitor2 = r.text("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = r.text("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = r.text("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = r.i32("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = r.i32("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = r.real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = r.parity("Paridade_Leitor_2");
    p.ControleFluxoLeitor2 = r.flow("Controle_Fluxo_Leitor_2");
    p.EnviarFeedBackLeitorSerial2 = r.i32("ENV_FEEDBACK_LEITOR_SERIAL_2");
    p.PortaComunicacaoLeitorPH = r.upper("PORTA_LEITOR_PH");
    p.TipoLeitorPH = r.text("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = r.i32("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = r.i32("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = r.real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = r.parity("Paridade_Leitor_PH");
    p.ControleFluxoLeitorPH = r.flow("Controle_Fluxo_Leitor_PH");
    p.TerminalPossuiLeitorPH = r.i32("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = r.text("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = r.text("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = r.i32("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = r.i32("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = r.i32("NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = r.one("USA_SPOOL_IMPRESSAO_ETIQUETA");
    p.TerminalSemPortaSerial = r.i32("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = r.i32("UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = r.one("EQUIP_CLAS_CONFIRMACAO_AUTO");
    p.EquipClasCarcIniStr = r.text("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = r.text("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = r.upper("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = r.i32("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = r.i32("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = double(r.i32("EQUIP_CLAS_BITS_PARADA"));
    p.EquipClasParidade = r.parity("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = r.flow("EQUIP_CLAS_CONTROLE_FLUXO");
    p.PosicaoInicialToucinho = r.i16("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = r.i16("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = r.i16("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = r.i16("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = r.i16("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = r.i16("EQUIP_CLAS_TAMANHO_PCM");
    p.ComandoLeituraPrix = r.i16("COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = r.i16("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = r.i16("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = r.i16("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = r.text("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = r.text("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = r.text("COMUNICACAO");
    p.balancaIP = r.text("IP");
    p.balancaIpPorta = r.i16("IP_PORTA");
    p.terminalDIF = r.i16("TERMINAL_DIF");
    p.detectar_porta_serial = r.i16("detectar_porta_serial");
    p.id_parametro_balanca_item = r.v("ID_PARAMETRO_BALANCA_ITEM").toInt();
    p.id_parametro_balanca = r.v("ID_PARAMETRO_BALANCA").toInt();
    return p;
}

void SaveDetectedSerialPort(db::Connection& connection, const TParametrizacaoPeriferico& parameters,
                            const QString& port) {
    if (port.trimmed().isEmpty()) return;
    const QStringList block{
        QStringLiteral(" begin  "),
        QStringLiteral(
            "   "
            "vorna_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, "),
        QStringLiteral(":p_porta); "), QStringLiteral(" end; ")};
    db::Params params{{QStringLiteral("p_id_parametro_balanca_item"), parameters.id_parametro_balanca_item},
                      {QStringLiteral("p_porta"), port}};
    connection.execute(block.join(QLatin1Char('\n')), params);
}

} // namespace weighing
