#pragma once
// What an Access file says of its tables: the catalogue (MSysObjects), each table's
// definition (columns with their places in a row, indexes) and the pages of its rows
// (its usage map). Internal to databases/.

#include <cstdint>
#include <string>
#include <vector>

#include "databases/jet_file.h"

namespace mbc::db {

// Column types as the file numbers them.
enum JetType : unsigned {
  kJetBoolean = 0x01,
  kJetByte = 0x02,
  kJetInteger = 0x03,
  kJetLong = 0x04,
  kJetCurrency = 0x05,
  kJetSingle = 0x06,
  kJetDouble = 0x07,
  kJetDateTime = 0x08,
  kJetBinary = 0x09,
  kJetText = 0x0A,
  kJetOle = 0x0B,
  kJetMemo = 0x0C,
  kJetGuid = 0x0F,
  kJetDecimal = 0x10,
  kJetComplex = 0x12,  // multi-value and attachment columns: the id of their rows elsewhere
  kJetBigInt = 0x13,
  kJetDateTimeExtended = 0x14,
};

struct JetColumn {
  std::string name;  // Windows-1252
  unsigned type = 0;
  std::uint16_t number = 0;        // its bit in the null mask (deleted columns keep theirs)
  std::uint16_t var_index = 0;     // its entry in a row's variable offsets
  std::uint16_t fixed_offset = 0;  // where a fixed column lies after the row's column count
  std::uint16_t size = 0;          // bytes (text: of the stored form)
  bool fixed = false;
  bool calculated = false;  // the value is wrapped in a header of its own
  unsigned char scale = 0;  // Decimal
};

struct JetIndex {
  std::string name;                  // Windows-1252
  std::vector<std::size_t> columns;  // positions in JetTable::columns
  bool unique = false;
  bool primary = false;
  bool ascending = true;   // every column in increasing order
  std::uint32_t root = 0;  // the page its tree starts from (0: none)
};

struct JetTable {
  std::string name;  // as the catalogue names it
  std::uint32_t definition_page = 0;
  std::uint32_t rows = 0;  // as the definition says: an estimate, never trusted
  std::size_t var_columns = 0;
  std::vector<JetColumn> columns;  // in the order of their numbers
  std::vector<JetIndex> indexes;   // foreign-key entries left out
  std::uint32_t usage_map = 0;     // page << 8 | row of the map of its data pages
};

struct JetCatalogueEntry {
  std::string name;  // Windows-1252
  std::uint32_t definition_page = 0;
};

// The bytes of a value of a type of one size (numbers, dates, GUID, Decimal); 0 for the
// others.
std::size_t jet_value_size(unsigned type);

// The definition at `page`; 3343 naming the table when it does not hold together.
JetTable read_jet_table(JetFile& file, std::uint32_t page, std::string name);

// The table's data pages in increasing order, as its usage map lists them; 3343 when the
// map is damaged or names a page past the end of the file.
std::vector<std::uint32_t> jet_data_pages(JetFile& file, const JetTable& table);

// The user tables of the catalogue, in its order (system tables left out).
std::vector<JetCatalogueEntry> read_jet_catalogue(JetFile& file);

}  // namespace mbc::db
