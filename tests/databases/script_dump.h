#pragma once
// What tests/tools/dump_mdb.mjs prints (the JavaScript reader mdb-reader, which shares
// nothing with ours), read back, and where the tools the oracle tests run are found.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/jet_writer.h"

namespace mbc::test {

// `program` in a folder of PATH.
std::optional<std::filesystem::path> program_on_path(const char* program);

struct ScriptTable {
  std::vector<std::string> columns;
  std::vector<FixtureRow> rows;  // NULL as nullopt
};
struct ScriptFile {
  std::string error;  // why the script could not read the file
  std::map<std::string, ScriptTable> tables;
};

// The script's output, per file; the output of a single file is under "".
std::map<std::string, ScriptFile> parse_script_dump(const std::string& text);

}  // namespace mbc::test
