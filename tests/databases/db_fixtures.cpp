/*
 * Builds the fixture tables of the database tests as plain data. stored_record lays out a record
 * of a given length in characters. presence_tables and history_tables take the table layouts from
 * suite_tables and fill in their rows. assorted_table describes VARIE whole, and kind_name names a
 * database kind for test labels.
 */
#include "databases/db_fixtures.h"

namespace mbc::test {

// The code is cut or padded to fill characters 3-12. The 32-character text is padded with dots up
// to 47. The fiscal code is then cut or padded to end at 63. A length below 63 still gives 63
// characters.
std::string stored_record(const std::string& code, const std::string& fiscal_code,
                          std::size_t length) {
  // Characters 1-2 filler, 3-12 the code, 13-47 filler, 48-63 the fiscal code.
  std::string r = "XX" + code;
  r.resize(12, ' ');
  r += "ANAGRAFICA DI PROVA CON ACCENTI ";
  r.resize(47, '.');
  r += fiscal_code;
  r.resize(63, ' ');
  // UTF-8 "àèìòù" pieces: each counts as one character.
  std::size_t chars = 63;
  // Each piece is 10 characters in 13 bytes. For a length of 1200 this adds 113 pieces, reaching
  // 1193 characters, and the loop below adds 7 "Z".
  while (chars + 10 <= length) {
    r += "\xC3\xA0"
         "bcd\xC3\xA8"
         "fgh\xC3\xB9"
         "l";
    chars += 10;
  }
  while (chars < length) {
    r += "Z";
    ++chars;
  }
  return r;
}

std::vector<FixtureTable> presence_tables() {
  FixtureTable presenze = presenze_table();
  auto day = [](std::string emp, std::string date, std::string mark, std::string hours,
                std::string g1, std::string h1) {
    FixtureRow r{emp, date, mark, hours, g1, h1};
    // The six given values are followed by eight NULLs, so each row has 14 cells.
    for (int i = 6; i <= 13; ++i) r.push_back(std::nullopt);
    return r;
  };
  presenze.rows = {
      day("0010000001", "20240301", "X", "8:00", "", ""),
      day("0010000001", "20240302", "", "", "12", "08:00"),
      day("0010000002", "20240301", "X", "7:30", "7", "00:30"),
      day("00100abc01", "20240301", "X", "6:00", "", ""),
      day("0010000001", "20240401", "X", "4:00", "", ""),
  };

  FixtureTable giustificativi = giustificativi_table();
  giustificativi.rows = {{"7", "Permesso retribuito", "P"},
                         {"12", "Malattia \xE2\x80\x94 perch\xC3\xA9 \xCE\xA9", "A"}};
  FixtureTable festivita = festivita_table();
  festivita.rows = {{"0101", "Capodanno"}, {"1225", "Natale"}, {"0815", "Ferragosto"}};
  FixtureTable gruppi{"GRUPPI",
                      {{"GRUP_0", ColumnType::Text, 10},
                       {"GRUP_1", ColumnType::Text, 50},
                       {"GRUP_N", ColumnType::Long},
                       {"GRUP_Q", ColumnType::Double}},
                      {"GRUP_0"},
                      {{"A", "Gruppo A", "-7", "3.25"}, {"B", std::nullopt, std::nullopt, "0.1"}}};
  // Rows are set only for these four tables, returned in this order.
  return {presenze, gruppi, giustificativi, festivita};
}

std::vector<FixtureTable> history_tables() {
  FixtureTable t = cedstorico_table();
  auto add = [&](std::string key, std::string period, std::string kind, std::string fc) {
    t.rows.push_back({key, period, kind, stored_record(key, fc)});
  };
  add("0010000001", "202403", "0", "RSSMRA80A01H501U");
  add("0010000001", "202403", "1", "RSSMRA80A01H501U");
  // Same person under another code in the same year, stored twice in the period
  // ordering: "20240301" sorts before "20240302".
  add("0010000777", "20240302", "0", "BNCLGU75B02F205X");
  add("0010000555", "20240301", "0", "BNCLGU75B02F205X");
  add("0010000888", "202403", "0", "FRRNNA90D44F839Y");
  // Another company (first 3 characters differ) with the same fiscal code.
  add("0020000009", "202403", "0", "VRDGPP70C03L219Z");
  // The whole record is then replaced by "breve", a five-character value far shorter than the
  // fiscal code's position.
  add("0010000042", "202403", "0", "short");
  t.rows.back()[3] = "breve";
  // Long enough to leave the row, short enough for one long-value page.
  t.rows.push_back({"0010000043", "202403", "0", stored_record("0010000043", kMediumCode, 1200)});
  return {t};
}

FixtureTable assorted_table() {
  return {
      "VARIE",
      {{"ID", ColumnType::Long},
       {"T", ColumnType::Text, 60},
       {"M", ColumnType::Memo},
       {"D", ColumnType::DateTime},
       {"B", ColumnType::Binary, 16},
       {"X", ColumnType::Double}},
      {"ID"},
      {{"1", "a;b", "riga 1\r\nriga 2\n", "0632-06-08 00:00:00", "00FF10", "1.5"},
       {"2", "dice \"ciao\"", std::nullopt, "1899-12-29 00:00:00", std::nullopt, "-2"},
       {"3", "", "\xCE\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "9999-12-31 23:59:59", "", std::nullopt},
       {"4", std::nullopt, "", "2026-11-15 08:30:00", "7F", "0.25"},
       {"5", "\\N", "\"", "1899-12-30 00:00:00", "0102030405060708090A0B0C0D0E0F10", "1250.125"}},
      0,
      {},
      {{"PER_TESTO", {"T"}, false}, {"PER_DATA", {"D"}, true}}};
}

const char* kind_name(DbKind kind) {
  // Any kind other than Jet is named "Sqlite".
  return kind == DbKind::Jet ? "Jet" : "Sqlite";
}

}  // namespace mbc::test
