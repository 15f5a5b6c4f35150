#pragma once

#include <QString>

// The texts the scale driver shows, exactly as the plant's users know them.
namespace weighing::messages {

inline QString advertenciaCaption() {
    return QStringLiteral(".:: Advertência ::.");
}
inline QString atencaoCaption() {
    return QStringLiteral("Atenção");
}

// `port` is the name from the station's parameters ("COM3") or "host:port" of a network scale.
inline QString portaIndisponivel(const QString& port) {
    return QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.")
        .arg(port);
}
inline QString naoFoiPossivelAbrir(const QString& host, int port, const QString& error) {
    return QStringLiteral("Não foi possível abrir a porta de comunicação \"%1:%2\n%3")
        .arg(host)
        .arg(port)
        .arg(error);
}
inline QString dispositivoDesconhecido() {
    return QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!");
}
inline QString balancaNaoLocalizada() {
    return QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada "
                          "na Estação de Trabalho!!");
}
inline QString balancaNaoParametrizada() {
    return QStringLiteral("Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em "
                          "Parâmetros da Produção!");
}

} // namespace weighing::messages
