#pragma once

#include "db/Connection.h"

namespace server {

// The demo plant's signature cards in force, so that a new receipt on an order whose
// destination requires the documentation check (the demo's UE: orders 4, 8 and 12) has a card
// to compare with: the producers of tomorrow's orders 1 to 4 of line 1 get a card in force with
// its picture (an SVG drawing); the producer of order 8 keeps only his expired card, so his
// order can receive nothing until he brings a new one. Run inside the demo builder's
// transaction, before its sequences are synchronized.
void addDemoSignatureCards(db::Connection& conn);

} // namespace server
