/*
 * Reads back the dump script's tab-separated output into per-file tables, and finds a program on
 * PATH. Each line's first cell picks its kind: F switches to a named file, E stores that file's
 * error, T starts a table with its column names, and R adds a row to the latest table.
 */
#include "databases/script_dump.h"

#include <cstdlib>
#include <sstream>

namespace mbc::test {
namespace {

std::string unescape(const std::string& cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // A backslash at the very end of the cell is kept as it is.
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    const char c = cell[++i];
    // Only t, n and r map to control characters; any other escaped character stands for itself, so
    // a doubled backslash gives one backslash.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> program_on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  // PATH is split on ':', and an empty entry means the current folder; the first regular file
  // found wins.
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate =
        std::filesystem::path(dir.empty() ? "." : dir) / program;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::map<std::string, ScriptFile> parse_script_dump(const std::string& text) {
  std::map<std::string, ScriptFile> files;
  // Lines before any F line belong to the single-file entry "".
  ScriptFile* file = &files[""];
  ScriptTable* table = nullptr;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::stringstream parts(line);
    std::string cell;
    while (std::getline(parts, cell, '\t')) cells.push_back(cell);
    // getline drops a trailing empty cell, so "R\ta\t" would lose its last empty value without
    // this.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    if (cells.empty()) continue;
    if (cells[0] == "F" && cells.size() >= 2) {
      file = &files[cells[1]];
      // A new file needs its own T line, so R lines that come before it are dropped.
      table = nullptr;
    } else if (cells[0] == "E" && cells.size() >= 2) {
      file->error = unescape(cells[1]);
    } else if (cells[0] == "T" && cells.size() >= 2) {
      table = &file->tables[unescape(cells[1])];
      for (std::size_t i = 2; i < cells.size(); ++i) table->columns.push_back(unescape(cells[i]));
    } else if (cells[0] == "R" && table) {
      FixtureRow row;
      for (std::size_t i = 1; i < cells.size(); ++i)
        row.push_back(cells[i] == "\\N" ? FixtureCell() : FixtureCell(unescape(cells[i])));
      table->rows.push_back(std::move(row));
    }
  }
  return files;
}

}  // namespace mbc::test
