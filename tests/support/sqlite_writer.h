#pragma once
// The SQLite form of the fixture databases: same tables and fields, "CHIAVE" as
// the PRIMARY KEY in key order, memo columns declared LONGTEXT.

#include <filesystem>
#include <vector>

#include "support/jet_writer.h"

namespace mbc::test {

// Replaces `file`. Throws std::runtime_error on failure.
void write_sqlite_database(const std::filesystem::path& file,
                           const std::vector<FixtureTable>& tables);

// Both kinds, chosen by a flag: the test suites that run on both backends.
enum class DbKind { Jet, Sqlite };
void write_database(DbKind kind, const std::filesystem::path& file,
                    const std::vector<FixtureTable>& tables);

}  // namespace mbc::test
