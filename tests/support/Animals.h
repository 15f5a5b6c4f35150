#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QStringList>

namespace vorna::test {

// A small table of animals for the list, filter, detail and listing windows
// ("vorna_pec.animal_teste": id, nome, peso, data_entrada, grupo, observacao), with five rows,
// one of them with a quote in its name.
void createAnimals(db::Connection& conn);
void addAnimal(db::Connection& conn, int id, const QString& nome, double peso, const QDate& entrada,
               int grupo);

// The statement of the animal lists, with the aliases the windows show.
QStringList animalsSql();

} // namespace vorna::test
