#include "receiving/ChaveAcessoNFe.h"

#include "frame/Text.h"

namespace receiving {

QString DocumentoDaChave(const QString& chave) {
    return chave.mid(6, 14);
}

QString VerificaChaveAcessoNFe(const QString& chave, int codigoOrgaoSefaz, const QString& cpfCnpj,
                               const QDate& emissao, const QString& serie, qint64 numero) {
    const QString documento = DocumentoDaChave(chave);
    if (documento != cpfCnpj)
        return QStringLiteral("O CNPJ ") + documento +
               QStringLiteral(
                   " informado na chave de acesso diverge do CNPJ/CPF cadastrado na Propriedade rural "
                   "ou Entidade ") +
               cpfCnpj + QStringLiteral(" !");
    bool ok = false;
    const int serieNumero = serie.trimmed().toInt(&ok);
    // A series that is not a number never matches the key's three digits.
    return vorna::CheckAccessKey(chave, codigoOrgaoSefaz, cpfCnpj, emissao, 55, ok ? serieNumero : -1, numero,
                                 QString());
}

} // namespace receiving
