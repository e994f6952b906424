#pragma once
// An output file written whole or not at all: lines go to a new temporary file in the
// same folder (created exclusively, never through a link), which replaces the file of
// that name only when it is complete. A failed write asks the user to retry or
// abandon; abandoning removes the temporary file, keeps the previous file of that name
// and ends the program.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/interaction.h"

namespace mbc {

class OutputFile {
 public:
  // How the temporary file is created; tests pass one that fails. The default creates
  // it new (create_new_file); a name already taken is replaced by another.
  using Opener = std::function<std::FILE*(const std::filesystem::path&)>;

  OutputFile(Interaction& ui, std::filesystem::path final_path, Opener opener = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `line` followed by CR LF.
  void write_line(std::string_view line);
  // Makes the file visible under its name (replacing a file or a link there).
  void commit();
  // Gives the file up: the temporary file goes, a file of that name stays as it was.
  void discard();

  long lines() const { return lines_; }
  const std::filesystem::path& path() const { return final_; }
  const std::filesystem::path& temporary_path() const { return temp_; }

 private:
  // Asks whether to retry after a failed step; on abandon cleans up and ends the run.
  void retry_or_abandon(const std::string& what);

  Interaction& ui_;
  std::filesystem::path final_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  long lines_ = 0;
  bool committed_ = false;
};

}  // namespace mbc
