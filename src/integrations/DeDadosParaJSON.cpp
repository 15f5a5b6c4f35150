#include "integrations/DeDadosParaJSON.h"

#include "db/DataSet.h"

namespace integrations {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

Json valorPadrao(TJSONTipoCampo tipo) {
    switch (tipo) {
    case TJSONTipoCampo::tpString:
        return Json(std::string());
    case TJSONTipoCampo::tpBoolean:
        return Json(false);
    case TJSONTipoCampo::tpDate:
    case TJSONTipoCampo::tpDateTime:
        return Json(nullptr);
    case TJSONTipoCampo::tpNumeric:
    case TJSONTipoCampo::tpInteger:
        return Json(0);
    case TJSONTipoCampo::tpMoney:
        break;
    }
    return Json();
}

bool lerBooleano(const db::Value& v) {
    if (v.type() != db::FieldType::Text) return v.toInt() != 0;
    const QString t = v.toString().trimmed().toUpper();
    return t == u"TRUE" || t == u"T" || t == u"S" || t == u"Y" || t == u"1";
}

bool colunaInteira(const db::Field& campo, const db::Value& v) {
    if (campo.type() == db::FieldType::Integer) return true;
    return campo.type() == db::FieldType::Null && v.type() == db::FieldType::Integer;
}

Json valorDaColuna(const db::Field& campo, TJSONTipoCampo tipo) {
    const db::Value v = campo.value();
    switch (tipo) {
    case TJSONTipoCampo::tpString:
        return Json(utf8(v.toString()));
    case TJSONTipoCampo::tpNumeric:
        if (colunaInteira(campo, v)) return Json(v.toInt());
        return Json(v.toDouble());
    case TJSONTipoCampo::tpInteger:
        return Json(v.toInt());
    case TJSONTipoCampo::tpBoolean:
        return Json(lerBooleano(v));
    case TJSONTipoCampo::tpDate:
        if (v.toString().trimmed().isEmpty()) return Json(nullptr);
        return Json(utf8(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))));
    case TJSONTipoCampo::tpDateTime:
        if (v.toString().trimmed().isEmpty()) return Json(nullptr);
        return Json(utf8(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))));
    case TJSONTipoCampo::tpMoney:
        break;
    }
    return Json();
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The code of the "\uXXXX" escape at `pos` (pointing at the backslash), or -1.
int codigoDoEscape(const QString& t, qsizetype pos) {
    if (pos + 6 > t.size() || t[pos] != u'\\' || t[pos + 1] != u'u') return -1;
    int code = 0;
    for (qsizetype i = pos + 2; i < pos + 6; ++i) {
        const int d = hexDigit(t[i]);
        if (d < 0) return -1;
        code = code * 16 + d;
    }
    return code;
}

} // namespace

Json linhaParaJSON(const db::DataSet& dados, const MapeamentoDados& mapeamento) {
    Json objeto = Json::object();
    for (const TDeDadosParaJSON& entrada : mapeamento) {
        const TJSONTipoCampo tipo = entrada.TipoDoCampoJSON();
        if (tipo == TJSONTipoCampo::tpMoney) continue;
        const std::string chave = utf8(entrada.NomeColunaAPI());
        const QString coluna = entrada.NomeColunaDataSet().trimmed();
        const db::Field* campo = coluna.isEmpty() || !dados.active() ? nullptr : dados.findField(coluna);
        objeto[chave] = campo ? valorDaColuna(*campo, tipo) : valorPadrao(tipo);
    }
    return objeto;
}

Json linhasParaJSON(db::DataSet& dados, const MapeamentoDados& mapeamento) {
    Json lista = Json::array();
    if (!dados.active()) return lista;
    for (dados.first(); !dados.eof(); dados.next())
        lista.push_back(linhaParaJSON(dados, mapeamento));
    return lista;
}

QString textoJSON(const Json& valor) {
    const std::string s = valor.dump(-1, ' ', true, Json::error_handler_t::replace);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString reverterEscapesUnicode(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size();) {
        if (texto[i] != u'\\') {
            r += texto[i++];
            continue;
        }
        const int code = codigoDoEscape(texto, i);
        if (code < 0) {
            // Another escape ("\\", "\"", "\n" ...): copied whole, so that an escaped
            // backslash followed by the letter u is never read as the start of an escape.
            r += texto.mid(i, 2);
            i += 2;
            continue;
        }
        if (code < 0x20 || code == 0x22 || code == 0x5C) {
            r += texto.mid(i, 6);
            i += 6;
            continue;
        }
        if (QChar::isHighSurrogate(char32_t(code))) {
            const int low = codigoDoEscape(texto, i + 6);
            if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                r += QChar(char16_t(code));
                r += QChar(char16_t(low));
                i += 12;
            } else {
                r += texto.mid(i, 6);
                i += 6;
            }
            continue;
        }
        if (QChar::isLowSurrogate(char32_t(code))) {
            r += texto.mid(i, 6);
            i += 6;
            continue;
        }
        r += QChar(char16_t(code));
        i += 6;
    }
    return r;
}

} // namespace integrations
