#include "weighing/PeripheralParameters.h"

#include "TestSupport.h"
#include "db/Connection.h"
#include "server/Server.h"
#include "weighing/PeripheralPort.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace weighing;
using namespace weighing::test;

namespace {

class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        conn = db::Connection::open(dir.filePath(QStringLiteral("plant.db")));
        server::install(*conn);
        native(R"(INSERT INTO "vorna_pcp.balanca"(id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
                    posicao_inicio_seq_pesagem, tamanho_seq_pesagem) VALUES (1, 'lider', 'm', 7, 8, 9))");
        native(
            R"(INSERT INTO "vorna_pcp.parametro_balanca"(id_parametro_balanca, estacao, codigo_empresa, balanca,
                    porta, sleep, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, caracter_estab,
                    utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, terminal_sem_porta_serial,
                    porta_leitor, paridade_leitor, bits_parada_leitor, equip_clas_bits_parada, equip_clas_inicio_lombo,
                    terminal_dif, usa_spool_impressao_etiqueta)
                  VALUES (10, 'BALANCA-01', 1, 'toledo', 'com1', 40, 9600, 8, 1.5, NULL, NULL, 'ST',
                    0, 1, 0, 'com5', 'par', 2, 1.6, 70000, 1, 1))");
    }

    void native(const char* sql) { conn->executeNative(QString::fromUtf8(sql)); }

    QString itemPort(int item) {
        auto st = conn->prepareNative(
            QStringLiteral(
                "SELECT porta FROM \"vorna_pcp.parametro_balanca_item\" WHERE id_parametro_balanca_item = %1")
                .arg(item));
        return st.next() ? st.value(0).toString() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;
    WorkFolderScope work;
    DialogsScope dialogs;
};

} // namespace

TEST_F(ParametersTest, AStationWithoutParametersKeepsTheDefaults) {
    const TParametrizacaoPeriferico p = LoadPeripheralParameters(*conn, 1, QStringLiteral("OUTRA-ESTACAO"));
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(p.Paridade, ppNenhum);
    EXPECT_EQ(p.ControleFluxo, cfNenhum);
    EXPECT_TRUE(p.Balanca.isEmpty());
    EXPECT_EQ(p.id_parametro_balanca_item, 0);
    // Another company's station of the same name is not this one's.
    EXPECT_FALSE(LoadPeripheralParameters(*conn, 2, QStringLiteral("BALANCA-01")).Parametrizado);
}

TEST_F(ParametersTest, AStationWithoutItemsUsesItsOwnRowAndTheGenericRoutine) {
    const TParametrizacaoPeriferico p = LoadPeripheralParameters(*conn, 1, QStringLiteral("BALANCA-01"));
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.Balanca, QStringLiteral("TOLEDO"));      // the station's own model, upper case
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G")); // no model: generic routine
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));
    EXPECT_EQ(p.TempoEspera, 40);
    EXPECT_DOUBLE_EQ(p.BitsParada, 1.5);             // stop bits keep their fraction
    EXPECT_EQ(p.Paridade, ppEspaco);                 // null parity
    EXPECT_EQ(p.ControleFluxo, cfNenhum);            // null flow control
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S")); // first character of "ST"
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("COM5"));
    EXPECT_EQ(p.ParidadeLeitor, ppPar);
    EXPECT_DOUBLE_EQ(p.BitsParadaLeitor, 2);
    EXPECT_DOUBLE_EQ(p.EquipClasBitsParada, 2);                   // read as a whole number
    EXPECT_EQ(p.PosicaoInicialLombo, static_cast<qint16>(70000)); // a 16-bit field
    EXPECT_EQ(p.terminalDIF, 1);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.TamanhoBuffer, 0);
    EXPECT_EQ(p.id_parametro_balanca, 10);
    EXPECT_EQ(p.id_parametro_balanca_item, 0);
}

TEST_F(ParametersTest, ItemsOverrideTheStationAndFallBackToTheModel) {
    native(
        R"(INSERT INTO "vorna_pcp.parametro_balanca_item"(id_parametro_balanca_item, id_parametro_balanca, id_balanca,
                padrao, porta, sleep, paridade, controle_fluxo, variacao_verificacao_peso, tamanho_seq_pesagem,
                comunicacao, ip, ip_porta, detectar_porta_serial, tamanho_buffer, protocolo_captura_peso,
                comando_leitura_balanca)
              VALUES (21, 10, 1, NULL, 'com3', NULL, 'ímpar', 'hardware', 2.6, 4, 'I', '10.0.0.7', 50000, 1, 64, 2, 5))");
    native(
        R"(INSERT INTO "vorna_pcp.parametro_balanca_item"(id_parametro_balanca_item, id_parametro_balanca, id_balanca,
                padrao, porta, comunicacao)
              VALUES (22, 10, NULL, 1, 'com4', 'S'))");
    native(
        R"(INSERT INTO "vorna_pcp.parametro_balanca_item"(id_parametro_balanca_item, id_parametro_balanca, padrao, porta)
              VALUES (23, 10, 0, 'com9'))");

    // Item 0: both default items qualify (PADRAO null counts as 1); the first row is taken.
    const TParametrizacaoPeriferico p = LoadPeripheralParameters(*conn, 1, QStringLiteral("BALANCA-01"));
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item, 21);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM3")); // the item's
    EXPECT_EQ(p.TempoEspera, 40);                          // the station's, the item has none
    EXPECT_EQ(p.Balanca, QStringLiteral("LIDER"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("M"));
    EXPECT_EQ(p.Paridade, ppImpar);
    EXPECT_EQ(p.ControleFluxo, cfHardware);
    EXPECT_DOUBLE_EQ(p.VariacaoVerificacaoPeso, 3); // 2.6 read as a whole number
    EXPECT_EQ(p.FormaEnvioPeso, 7);                 // the model's
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 8);
    EXPECT_EQ(p.TamanhoIndicadorPesagem, 4); // the item's
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(p.balancaIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(networkScalePort(p), 50000);
    EXPECT_EQ(p.detectar_porta_serial, 1);
    EXPECT_EQ(p.TamanhoBuffer, 64);
    EXPECT_EQ(p.protocoloCapturaPeso, 2);
    EXPECT_EQ(p.protocoloBalancaPrix, 2);
    EXPECT_EQ(p.ComandoLeituraPrix, 5);

    // A given item, default or not.
    const TParametrizacaoPeriferico other =
        LoadPeripheralParameters(*conn, 1, QStringLiteral("BALANCA-01"), 23);
    ASSERT_TRUE(other.Parametrizado);
    EXPECT_EQ(other.PortaComunicacao, QStringLiteral("COM9"));
    EXPECT_EQ(other.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(other.Balanca, QStringLiteral("TOLEDO"));
    EXPECT_FALSE(LoadPeripheralParameters(*conn, 1, QStringLiteral("BALANCA-01"), 99).Parametrizado);
}

TEST_F(ParametersTest, TextMappings) {
    // Texts the tables do not know keep their mapping, and the log names each one once.
    const struct {
        const char* text;
        TParidadePeriferico parity;
        TControleFluxo flow;
        int warnings; // parity and flow control together
    } cases[] = {{"NENHUM", ppNenhum, cfNenhum, 0},     {"par", ppPar, cfNenhum, 1},
                 {"Ímpar", ppImpar, cfNenhum, 1},       {"marca", ppMarca, cfNenhum, 1},
                 {"", ppEspaco, cfNenhum, 0},           {"hardware", ppEspaco, cfHardware, 1},
                 {"Software", ppEspaco, cfSoftware, 1}, {"espaço", ppEspaco, cfNenhum, 1},
                 {"IMPAR", ppEspaco, cfNenhum, 2}};
    for (const auto& c : cases) {
        ScaleLogCapture logs;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(parityFromText(QString::fromUtf8(c.text)), c.parity) << c.text;
            EXPECT_EQ(flowControlFromText(QString::fromUtf8(c.text)), c.flow) << c.text;
        }
        EXPECT_EQ(logs.lines.size(), c.warnings)
            << c.text << ": " << logs.lines.join(QLatin1Char('\n')).toStdString();
        for (const QString& line : logs.lines)
            EXPECT_TRUE(line.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.text))))
                << line.toStdString();
    }
}

TEST_F(ParametersTest, ADetectedPortIsStoredOnTheScaleItem) {
    native(
        R"(INSERT INTO "vorna_pcp.parametro_balanca_item"(id_parametro_balanca_item, id_parametro_balanca, padrao, porta,
                comunicacao) VALUES (31, 10, 1, 'COM1', 'S'))");
    TParametrizacaoPeriferico p = LoadPeripheralParameters(*conn, 1, QStringLiteral("BALANCA-01"));
    ASSERT_EQ(p.id_parametro_balanca_item, 31);
    SaveDetectedSerialPort(*conn, p, QStringLiteral("   "));
    EXPECT_EQ(itemPort(31), QStringLiteral("COM1"));
    SaveDetectedSerialPort(*conn, p, QStringLiteral("COM6"));
    EXPECT_EQ(itemPort(31), QStringLiteral("COM6"));
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));
}

TEST_F(ParametersTest, DetectionWithTheConfiguredPortSilentStoresThePortThatAnswers) {
    native(
        R"(INSERT INTO "vorna_pcp.parametro_balanca_item"(id_parametro_balanca_item, id_parametro_balanca, padrao, porta,
                comunicacao, detectar_porta_serial) VALUES (41, 10, 1, 'COM1', 'S', 1))");
    Pty configured, scale;
    work.setPorts({{QStringLiteral("COM1"), configured.path()}, {QStringLiteral("COM3"), scale.path()}});
    const TParametrizacaoPeriferico p = LoadPeripheralParameters(*conn, 1, QStringLiteral("BALANCA-01"));
    ASSERT_EQ(p.detectar_porta_serial, 1);
    QSerialPort port;
    ASSERT_TRUE(OpenPeripheralPort(port, p));
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, [&] {
        scale.write("\x02"
                    "E000500\r");
    });
    talk.start(1);
    EXPECT_EQ(DetectSerialPort(p, port, conn.get()), QStringLiteral("COM3"));
    EXPECT_EQ(itemPort(41), QStringLiteral("COM3"));
    EXPECT_EQ(portStationName(port), QStringLiteral("COM3"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ParametersTest, DatabaseErrorsReachTheCaller) {
    auto bare = db::Connection::open(dir.filePath(QStringLiteral("empty.db")));
    EXPECT_THROW(LoadPeripheralParameters(*bare, 1, QStringLiteral("BALANCA-01")), db::Error);
    TParametrizacaoPeriferico p;
    p.id_parametro_balanca_item = 1;
    EXPECT_THROW(SaveDetectedSerialPort(*bare, p, QStringLiteral("COM2")), db::Error);
}
