#pragma once
// The presence and history fixtures of the database tests, as data, and a scratch
// folder per test.

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/sqlite_writer.h"
#include "support/suite_tables.h"

namespace mbc::test {

// A folder under the system's temporary folder, removed with the object.
class ScratchDir : public TempDir {
 public:
  ScratchDir() : TempDir("mbc-db") {}
};

// A stored employee record (UTF-8) of `length` characters with the fiscal code at
// characters 48-63 and accented letters throughout.
std::string stored_record(const std::string& code, const std::string& fiscal_code,
                          std::size_t length = 15000);

// "PRESENZE", "GRUPPI", "GIUSTIFICATIVI", "FESTIVITA" with a few rows.
std::vector<FixtureTable> presence_tables();
// "CEDSTORICO" with the records of the history tests; employee 0010000043 has a
// record of 1,200 characters with this fiscal code.
inline constexpr const char* kMediumCode = "BNCLCU75B02F205X";
std::vector<FixtureTable> history_tables();

// "VARIE": a column of every kind the writers know, a key, a plain and a unique index,
// and values a dump must keep apart: ';', quotes, line breaks, NULLs beside empty texts,
// binary bytes (0 and FF among them), text beyond Windows-1252, and dates of the years
// 632, 1899 and 9999.
FixtureTable assorted_table();

const char* kind_name(DbKind kind);

}  // namespace mbc::test
