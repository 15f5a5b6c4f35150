#include "support/Animals.h"

namespace vorna::test {

void createAnimals(db::Connection& conn) {
    conn.executeNative(QStringLiteral(
        "CREATE TABLE \"vorna_pec.animal_teste\" (id NUMBER(10) PRIMARY KEY, nome VARCHAR2(40), "
        "peso NUMBER(12,2), data_entrada DATE, grupo NUMBER(4), observacao VARCHAR2(200));"));
    addAnimal(conn, 1, QStringLiteral("Boi Gordo"), 512.5, QDate(2024, 1, 5), 1);
    addAnimal(conn, 2, QStringLiteral("Vaca Mansa"), 430.0, QDate(2024, 1, 31), 1);
    addAnimal(conn, 3, QStringLiteral("Boiadeiro"), 610.25, QDate(2024, 2, 1), 2);
    addAnimal(conn, 4, QStringLiteral("Novilha"), 300.0, QDate(2023, 12, 31), 2);
    addAnimal(conn, 5, QStringLiteral("O'Brien"), 455.0, QDate(2024, 1, 15), 1);
}

void addAnimal(db::Connection& conn, int id, const QString& nome, double peso, const QDate& entrada,
               int grupo) {
    conn.execute(QStringLiteral("insert into vorna_pec.animal_teste (id, nome, peso, data_entrada, grupo) "
                                "values (:id, :nome, :peso, :entrada, :grupo)"),
                 db::Params{{QStringLiteral("id"), id},
                            {QStringLiteral("nome"), nome},
                            {QStringLiteral("peso"), peso},
                            {QStringLiteral("entrada"), entrada},
                            {QStringLiteral("grupo"), grupo}});
}

QStringList animalsSql() {
    return {
        QStringLiteral(
            "select id \"Código\", nome \"Nome\", peso \"Peso\", data_entrada \"Entrada\", grupo \"Grupo\""),
        QStringLiteral("  from vorna_pec.animal_teste")};
}

} // namespace vorna::test
