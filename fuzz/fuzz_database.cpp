// The database readers on arbitrary file bytes: open (the header picks Access or
// SQLite), list, describe, every row of every table, seeks and field reads on the key.
// Access files go straight to the program's own reader, which checks every offset where
// it reads it: a fault here is a gap in those checks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "databases/database.h"
#include "foundation/errors.h"

namespace {

// The input as a file without touching the disk.
const std::string& input_path() {
  static const std::string path = [] {
    const int fd = ::memfd_create("fuzz.mdb", 0);
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

void read_everything(const std::string& path) {
  auto db = mbc::db::Database::open(path);
  for (const auto& name : db->table_names()) {
    const mbc::db::TableInfo info = db->describe(name);
    db->for_each_row(name, [](const std::vector<std::string>&) {});
    if (info.key_columns.empty()) continue;
    auto table = db->open_table(name);
    std::vector<std::string_view> keys(info.key_columns.size(), "0");
    if (table->seek(keys))
      for (const auto& c : info.columns) table->field(c.name);
    table->restrict_key(0, "0");
    if (table->seek(keys))
      for (const auto& c : info.columns) table->field_view(c.name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = input_path();
  const int fd = std::stoi(path.substr(path.rfind('/') + 1));
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    return 0;
  try {
    read_everything(path);
  } catch (const mbc::RunTimeError&) {
    // A file refused with its error is the expected outcome of most inputs.
  }
  return 0;
}
