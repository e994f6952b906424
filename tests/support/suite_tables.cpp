/*
 * Returns table descriptions without rows: each has a name, columns with their types and sizes,
 * and the key columns. Callers add the rows their case needs.
 */
#include "support/suite_tables.h"

#include <string>

namespace mbc::test {

FixtureTable presenze_table() {
  FixtureTable t{"PRESENZE",
                 {{"PRES_0", ColumnType::Text, 10},
                  {"PRES_1", ColumnType::Text, 8},
                  {"PRES_2", ColumnType::Text, 1}},
                 {"PRES_0", "PRES_1"}};
  // Adds PRES_3 to PRES_13, eleven text columns of width 5, for 14 columns in all.
  for (int i = 3; i <= 13; ++i)
    t.columns.push_back({"PRES_" + std::to_string(i), ColumnType::Text, 5});
  return t;
}

FixtureTable giustificativi_table() {
  return {"GIUSTIFICATIVI",
          {{"GIUS_0", ColumnType::Text, 5},
           {"GIUS_1", ColumnType::Text, 50},
           {"GIUS_2", ColumnType::Text, 1}},
          {"GIUS_0"}};
}

FixtureTable festivita_table() {
  return {
      "FESTIVITA", {{"FEST_0", ColumnType::Text, 4}, {"FEST_1", ColumnType::Text, 50}}, {"FEST_0"}};
}

FixtureTable gruppi_table() {
  return {
      "GRUPPI", {{"GRUP_0", ColumnType::Text, 10}, {"GRUP_1", ColumnType::Text, 50}}, {"GRUP_0"}};
}

// The key has three parts; the memo column is given no size.
FixtureTable cedstorico_table() {
  return {"CEDSTORICO",
          {{"KDIPENDENTE", ColumnType::Text, 10},
           {"KPERIODO", ColumnType::Text, 8},
           {"KTIPOELAB", ColumnType::Text, 1},
           {"CED_DIPE", ColumnType::Memo}},
          {"KDIPENDENTE", "KPERIODO", "KTIPOELAB"}};
}

}  // namespace mbc::test
