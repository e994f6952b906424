#pragma once
// The suite's database tables as the fixtures write them, without rows: the attendance
// database's PRESENZE, GIUSTIFICATIVI, FESTIVITA and GRUPPI, and the history's
// CEDSTORICO.
// Callers add the rows (or a row generator) their case needs.

#include "support/jet_writer.h"

namespace mbc::test {

// PRES_0 employee code, PRES_1 date YYYYMMDD, PRES_2 day mark, PRES_3 hours,
// PRES_4..PRES_13 five (justification code, hours) pairs; CHIAVE (PRES_0, PRES_1).
FixtureTable presenze_table();
// GIUS_0 code, GIUS_1 description, GIUS_2 type; CHIAVE (GIUS_0).
FixtureTable giustificativi_table();
// FEST_0 MMDD, FEST_1 name; CHIAVE (FEST_0).
FixtureTable festivita_table();
// GRUP_0 code, GRUP_1 description; CHIAVE (GRUP_0).
FixtureTable gruppi_table();
// KDIPENDENTE, KPERIODO, KTIPOELAB, CED_DIPE (memo); CHIAVE on the first three.
FixtureTable cedstorico_table();

}  // namespace mbc::test
