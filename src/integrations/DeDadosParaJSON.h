#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace db {
class DataSet;
}

namespace integrations {

// How a column travels in the JSON of the traceability service.
enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One entry of a mapping table: which data-set column fills which JSON key, and as what.
// A column name of one blank stands for no column at all: the key is always sent with the
// default of its type.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(QString nomeColunaDataSet, TJSONTipoCampo tipo, QString nomeColunaAPI)
        : FNomeColunaDataSet(std::move(nomeColunaDataSet)), FNomeColunaAPI(std::move(nomeColunaAPI)),
          FTipoDoCampoJSON(tipo) {}

    const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

using MapeamentoDados = std::vector<TDeDadosParaJSON>;

// The object of the data set's current row, built entry by entry in the table's order.
// Raises db::ConversionError when a column cannot be read as its entry's type.
nlohmann::ordered_json linhaParaJSON(const db::DataSet& dados, const MapeamentoDados& mapeamento);

// One object per row of the data set (from its first row; the data set is left after its
// last row). An inactive data set gives an empty array.
nlohmann::ordered_json linhasParaJSON(db::DataSet& dados, const MapeamentoDados& mapeamento);

// JSON text as the JSON writer of the service clients writes it: compact, with every
// character other than ASCII written as a "\uXXXX" escape.
QString textoJSON(const nlohmann::ordered_json& valor);

// Turns the "\uXXXX" escapes of a JSON text back into the characters they stand for:
// accented letters escaped by a JSON writer are sent as the letters themselves. A pair of
// escapes for one character outside the basic plane becomes that character; escapes of
// control characters, of the quote and of the backslash stay, and an escaped backslash
// followed by "u" is left alone, so the text is still the same JSON.
QString reverterEscapesUnicode(const QString& texto);

} // namespace integrations
