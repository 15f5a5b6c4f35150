#pragma once

#include "db/Connection.h"

namespace server {

// The demo plant's signature cards in force, so that a new receipt on an order whose
// destination requires the documentation check has a card to compare with: the producers of
// orders 1, 2 and 3 get a card in force with its picture (an SVG drawing), the producer of
// order 4 keeps only an expired one (his orders can receive nothing until he brings a new
// card). Run inside the demo builder's transaction, before its sequences are synchronized.
void addDemoSignatureCards(db::Connection& conn);

} // namespace server
