#pragma once

#include <QDate>
#include <QString>

namespace receiving {

// The check of an electronic invoice's (model 55) access key against the producer's invoice as
// the clerk typed it. The issuer's document in the key (positions 7 to 20) is compared first
// with the producer's registered CPF/CNPJ (`cpfCnpj`, 14 digits with leading zeros), so that
// a key of another producer is named as such; then the whole key goes through
// vorna::CheckAccessKey: length, check digit, state (`codigoOrgaoSefaz`), month and year of
// issue, model 55, series and number.
//
// Empty when the key agrees; otherwise the message to show. `serie` is the typed series; one
// that is not a number cannot agree with the key's digits and is reported as a wrong series.
QString VerificaChaveAcessoNFe(const QString& chave, int codigoOrgaoSefaz, const QString& cpfCnpj,
                               const QDate& emissao, const QString& serie, qint64 numero);

// The issuer's document inside a key (positions 7 to 20).
QString DocumentoDaChave(const QString& chave);

} // namespace receiving
