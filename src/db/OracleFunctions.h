#pragma once

namespace db {

class Connection;

// Registers on the connection the Oracle built-in functions the translated statements call
// (NVL, DECODE, TO_CHAR, TO_DATE, TRUNC for dates, INSTR, LPAD, the concatenation that
// ignores NULL, accent-aware UPPER/LOWER ...).
void installOracleFunctions(Connection& c);
// Takes them back from a handle the connection does not own.
void uninstallOracleFunctions(Connection& c);

} // namespace db
