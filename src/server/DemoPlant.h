#pragma once

#include "db/Connection.h"

#include <QString>
#include <vector>

namespace server {

struct DemoOptions {
    // Station whose peripheral parameters get the virtual scale; empty: this machine's name.
    QString station;
    // Passwords of the demo's database users; empty: a random one is made (and returned).
    QString modulePassword;
    QString supervisorPassword;
    // Loopback port of the virtual scale indicator (vorna-scale-sim over TCP).
    int scalePort = 4001;
};

// The account of one outside service in the demo's integration registry.
struct DemoService {
    QString nome;
    QString url;
    QString usuario;
    QString senha;
};

struct DemoInfo {
    QString moduleUser;
    QString modulePassword;
    QString supervisorUser;
    QString supervisorPassword;
    // The services' accounts, each with a password of its own (random), when the registry
    // was written by this call (a registry left by an earlier plant stays as it was).
    std::vector<DemoService> services;
    double slaughterDate = 0; // the day the orders and the schedule are for (tomorrow)
    int64_t rows = 0;
};

// Fills an empty, installed plant with the demonstration plant: two companies, lines,
// producers, properties, transport, species, tomorrow's purchase orders with receipts,
// weighings, pens and the slaughter schedule, the station's scale, the integration registry
// on loopback addresses and the users. Deterministic apart from the passwords and the date.
// Refuses a plant that already has companies.
DemoInfo buildDemoPlant(db::Connection& conn, const DemoOptions& options = {});

// The name the module takes for this workstation (remote client name, else the computer's).
QString stationName();

} // namespace server
