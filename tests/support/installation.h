#pragma once
// Writes a real installation folder for tests, the demo and the benchmarks: the base
// catalogue, fixed-length archive files whose records are set field by field, text
// files, the suite's path and task files on the C drive, and the stored settings.
//
// Layout under root: ARCHIVI/ (archives folder), PROGRAMMI/ (programs folder),
// C/ (what VERDEMAR_DRIVE_C points to), config/ (what XDG_CONFIG_HOME points to).

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mbc::test {

class Installation {
 public:
  // `root` may be relative: it is made absolute at once.
  explicit Installation(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path archives() const { return root_ / "ARCHIVI"; }
  std::filesystem::path programs() const { return root_ / "PROGRAMMI"; }
  std::filesystem::path drive_c() const { return root_ / "C"; }
  std::filesystem::path config_home() const { return root_ / "config"; }

  // Catalogue entry of archive file `number`: name template (up to 29 characters,
  // markers allowed) and record length; rewrites VDBASE.DAT.
  void declare_file(int number, std::string_view name_template, long record_length);
  // Writes the raw 79-byte catalogue entry of `number` (for malformed catalogues).
  void put_catalogue_entry(int number, std::string_view entry);
  long record_length(int number) const;
  // The file's path when its template has no markers.
  std::filesystem::path file_path(int number) const;

  // A record-length text of blanks for file `number`.
  std::string blank_record(int number) const;
  // Writes record `record` (1-based) of archive file `number`, padded with blanks or cut
  // to the record length; records before it that do not exist yet are blank.
  void put_record(int number, long record, std::string_view bytes);
  // Text file (Windows-1252 lines, CR LF).
  void put_text_file(int number, const std::vector<std::string>& lines);

  // The suite's fixed files on drive C.
  void put_path_files(std::string_view archives_line, std::string_view programs_line);
  void put_task_file(std::string_view first_line);
  // The stored settings file (UTF-8 INI) under config_home().
  void put_stored_settings(std::string_view archives, std::string_view programs);

  // Environment for a run on this installation: VERDEMAR_DRIVE_C, XDG_CONFIG_HOME, a
  // private XDG_RUNTIME_DIR and XDG_STATE_HOME.
  std::map<std::string, std::string> environment() const;

 private:
  void write_catalogue() const;

  std::filesystem::path root_;
  std::map<int, std::string> catalogue_;  // number -> 79-byte entry
};

}  // namespace mbc::test
