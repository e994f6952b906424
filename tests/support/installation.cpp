/*
 * Builds a test installation on disk under one root folder: a catalogue file that gives each
 * numbered archive a name and a record length, fixed-length archive files, and the suite's path,
 * task and settings files. Each catalogue entry is held in memory and the whole catalogue file is
 * rewritten on every change. record_length, file_path and blank_record read that in-memory entry,
 * so an archive must be declared before its records or text file are written, or catalogue_.at
 * throws.
 */
#include "support/installation.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace mbc::test {
namespace {

namespace fs = std::filesystem;

// Width of one catalogue entry: 3 blanks, a 29-character name template and a 5-digit record
// length, padded with blanks to 79.
constexpr std::size_t kEntry = 79;

void write_all(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Cuts to `width` or pads with blanks, so the result is always exactly `width` characters long.
std::string fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

// Absolute, so that the settings and path files it writes name the folders from
// wherever the program is started.
Installation::Installation(fs::path root) : root_(fs::absolute(root).lexically_normal()) {
  fs::create_directories(archives());
  fs::create_directories(programs());
  fs::create_directories(drive_c());
  fs::create_directories(config_home());
  // The runtime folder as the system makes it: this user's alone.
  fs::create_directories(root_ / "run");
  // owner_all replaces the folder's permissions, so group and others lose all access.
  fs::permissions(root_ / "run", fs::perms::owner_all);
}

void Installation::declare_file(int number, std::string_view name_template, long record_length) {
  char length[6];
  std::snprintf(length, sizeof length, "%05ld", record_length);
  // Record length 350 gives "00350", so the length always sits at characters 32-36, where
  // record_length reads it back.
  std::string entry = "   " + fit(name_template, 29) + length;
  entry.resize(kEntry, ' ');
  catalogue_[number] = entry;
  write_catalogue();
}

void Installation::put_catalogue_entry(int number, std::string_view entry) {
  catalogue_[number] = fit(entry, kEntry);
  write_catalogue();
}

void Installation::write_catalogue() const {
  std::string bytes;
  int last = catalogue_.empty() ? 0 : catalogue_.rbegin()->first;
  // Entries are placed by number, (number - 1) * 79, and any missing numbers become blank entries;
  // a catalogue holding only entry 3 is 237 bytes with 158 leading blanks.
  bytes.assign(static_cast<std::size_t>(last) * kEntry, ' ');
  for (const auto& [number, entry] : catalogue_)
    bytes.replace(static_cast<std::size_t>(number - 1) * kEntry, kEntry, entry);
  write_all(archives() / "VDBASE.DAT", bytes);
}

long Installation::record_length(int number) const {
  const std::string& entry = catalogue_.at(number);
  return std::stol(entry.substr(32, 5));
}

fs::path Installation::file_path(int number) const {
  std::string name = catalogue_.at(number).substr(3, 29);
  // Removes the blank padding that declare_file added to the name.
  name.erase(name.find_last_not_of(' ') + 1);
  return archives() / name;
}

std::string Installation::blank_record(int number) const {
  return std::string(static_cast<std::size_t>(record_length(number)), ' ');
}

void Installation::put_record(int number, long record, std::string_view bytes) {
  const auto length = static_cast<std::size_t>(record_length(number));
  const fs::path p = file_path(number);
  fs::create_directories(p.parent_path());
  // Creates an empty file first, because an fstream opened for both in and out fails on a file
  // that does not exist.
  if (!fs::exists(p)) std::ofstream(p, std::ios::binary).close();
  // Written in place: a large installation is built record by record.
  const std::size_t end = static_cast<std::size_t>(record) * length;
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(0, std::ios::end);
  const auto size = static_cast<std::size_t>(f.tellp());
  // With record length 100, writing record 3 to an empty file first appends 200 blanks, then
  // writes the record at offset 200.
  if (size < end - length) {
    const std::string gap(end - length - size, ' ');
    f.write(gap.data(), static_cast<std::streamsize>(gap.size()));
  }
  f.seekp(static_cast<std::streamoff>(end - length));
  const std::string data = fit(bytes, length);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

void Installation::put_text_file(int number, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  write_all(file_path(number), bytes);
}

void Installation::put_path_files(std::string_view archives_line, std::string_view programs_line) {
  write_all(drive_c() / "VDSTUDIO" / "VDPERARK.VDP", std::string(archives_line) + "\r\n");
  write_all(drive_c() / "VDSTUDIO" / "VDPERPRO.VDP", std::string(programs_line) + "\r\n");
}

void Installation::put_task_file(std::string_view first_line) {
  write_all(drive_c() / "MBSTASK" / "MBSTASK.INI", std::string(first_line) + "\r\n");
}

namespace {

// A value as the settings file holds it: a backslash (a Windows folder's) doubled.
std::string settings_value(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // "C:\A" becomes "C:\\A".
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void Installation::put_stored_settings(std::string_view archives_dir,
                                       std::string_view programs_dir) {
  write_all(config_home() / "MONTEBRUNO" / "VERDEMAR.conf",
            "[General]\nPERCORSOARCHIVI=" + settings_value(archives_dir) +
                "\nPERCORSOPROGRAMMI=" + settings_value(programs_dir) + "\n");
}

std::map<std::string, std::string> Installation::environment() const {
  return {{"VERDEMAR_DRIVE_C", drive_c().string()},
          {"XDG_CONFIG_HOME", config_home().string()},
          {"XDG_RUNTIME_DIR", (root_ / "run").string()},
          {"XDG_STATE_HOME", (root_ / "state").string()}};
}

}  // namespace mbc::test
