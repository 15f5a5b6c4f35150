#pragma once

#include "db/Connection.h"

namespace server {

// What the demo plant holds for the producer invoice windows: the ICMS groups by region (the
// first company's purchases from other regions taxed at 12 %, in-state ones not taxed; the
// second company on a group of its own), the invoices' operation natures by the property's
// state, and an electronic invoice with a valid access key, two items with their ICMS and a
// sanitary certificate on order 3. Runs inside the demo builder's transaction, after its
// orders.
void addProducerInvoiceDemo(db::Connection& conn, double today);

// The check digit of the first 43 digits of an NF-e access key (modulus 11, weights 2 to 9).
int nfeKeyCheckDigit(const QString& first43);

} // namespace server
