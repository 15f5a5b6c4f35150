#pragma once

#include "weighing/FrameVerdict.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace weighing {

// The generic reading routine (routine code "G"): the weight sits at fixed positions of each
// reading and stability comes either from the indicator's mark or from repeated equal
// readings. One object per weighing window; it carries the previous weight, the previous
// verdict and the count of equal readings from one reading to the next.
class TBalanca {
public:
    TBalanca() = default;

    // Turns one reading into Peso / PesoEstavel. Never raises. A reading whose field is not a
    // weight (unreadable, signed, over range) leaves the previous weight standing for the
    // display, but is not stable, resets the count of equal readings and says why in
    // verdict(). A reading that cannot be taken at all (no text) repeats the previous
    // weight and stability.
    void processarString(const QVariant& stringBalanca);
    void processarString(const QString& stringBalanca) { processarString(QVariant(stringBalanca)); }

    // The weight field of a reading; an unreadable field gives the previous weight.
    double lerPeso(const QString& reading) const;
    // What the last reading was: a weight or why not.
    FrameVerdict verdict() const { return FVerdict; }
    // The character at the stability position (empty when the reading is shorter).
    QString lerCaracterEstabilizacao(const QString& reading) const;

    // Properties, in the order the weighing windows know them.
    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString& v) { FCaracterPesoEstavel = v; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 v) { FPosicaoInicioPeso = v; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 v) { FTamanhoPeso = v; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 v) { FCasasDecimaisPeso = v; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 v) { FUtilizaEstabilizacaoBalanca = v; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 v) { FQuantidadeVerificacoesPeso = v; }
    double Peso() const { return FPeso; }
    void setPeso(double v) { FPeso = v; }
    bool PesoEstavel() const { return FPesoEstavel; }
    void setPesoEstavel(bool v) { FPesoEstavel = v; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 v) { FProtocoloCapturaPeso = v; }
    qint32 CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(qint32 v) { FCaracterInicioString = v; }
    QDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime& v) { FUltimaLeituraBalanca = v; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 v) { FTamanhoBuffer = v; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 v) { FFormaEnvioPeso = v; }

    // Fields, in their given order.
    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    qint32 FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;
    qint32 QuantidadeVezesPesoVerificado = 0;
    qint32 QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;
    FrameVerdict FVerdict = FrameVerdict::None;

private:
    // The weight field as a number; nothing when it holds anything but a plain number.
    std::optional<double> readField(const QString& reading) const;
};

// Removes every carriage return and line feed: indicators end their readings with either.
QString removeLineBreaks(const QString& text);

} // namespace weighing
