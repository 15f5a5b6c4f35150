#pragma once

#include "receiving/TCF_RecebimentoGadoDetalhePesagem.h"
#include "weighing/PeripheralParameters.h"

#include <QTimer>
#include <memory>

namespace weighing {
class ScaleReader;
class ZeroReturnGuard;
struct ScaleReading;
} // namespace weighing

namespace receiving {

// The weighing of one truckload of an order on the plant's truck scale: gross weight and tare
// from the truck scale's file (`arquivo_balancao`), from the station's scale through the
// shared scale reader (never an unstable, stale, negative or over-range reading; the station's
// return-to-zero rule), or copied from the plant's weighing register; the net weight, the
// weigher, the dates and the transport data. Its main table is the receiving detail's
// Q_Pesagem; the detail creates it for one include, change or delete and saves through the
// base (Grava).
class TF_RecebimentoGadoDetalhePesagem : public TCF_RecebimentoGadoDetalhePesagem {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalhePesagem(QWidget* owner);
    ~TF_RecebimentoGadoDetalhePesagem() override;

    void FormCreate();
    void FormDestroy();
    void FormShow() override;
    void FormClose();

    void b_PesoBrutoClick();
    void b_TaraClick();
    void b_PesagemClick();
    void DBNumEdit1Exit();
    void DBNumEdit2Exit();
    void b_ConfiguracaoClick();

    // A reading of the station's scale: shown, and taken as Numero when stable.
    void TratarLeitura(const weighing::ScaleReading& reading);

    weighing::ScaleReader& balanca() const { return *m_scale; }
    weighing::ZeroReturnGuard& retornoZero() const { return *m_guard; }
    const weighing::TParametrizacaoPeriferico& parametros() const { return m_parametros; }
    // The installation parameter read at the showing (null: the station's scale is used).
    const db::Value& arquivoBalancao() const { return arquivo_balancao; }
    double numero() const { return Numero; }

    // The plant register's search statement for a slaughter date.
    static QString sqlPesagemPlanta(const QDate& dataAbate);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Peso { Bruto, Tara };
    void pesar(Peso qual);
    // The weight of the truck scale's file; throws a refusal (message shown) when unreadable.
    bool lerArquivoBalancao(double& peso);
    bool lerBalancaEstacao(double& peso);
    void calculaLiquido();
    void atualizaStatus();
    void editar();

    double Numero = 0;
    double Data = 0;
    db::Value arquivo_balancao;
    weighing::TParametrizacaoPeriferico m_parametros;
    std::unique_ptr<weighing::ScaleReader> m_scale;
    std::unique_ptr<weighing::ZeroReturnGuard> m_guard;
    QTimer m_idade;
};

} // namespace receiving
