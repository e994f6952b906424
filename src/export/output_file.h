#pragma once
// An output file written whole or not at all: lines go to a new temporary file in the
// same folder (created exclusively, never through a link), which replaces the file of
// that name only when it is complete. A failed write asks the user to retry or
// abandon; abandoning removes the temporary file, keeps the previous file of that name
// and ends the program. A workbook of the same rows can go beside the text file, or in
// its place: it is made from the complete text file and appears the same way.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "export/export_options.h"
#include "export/xlsx_workbook.h"
#include "foundation/interaction.h"

namespace mbc {

class OutputFile {
 public:
  // How the temporary file is created; tests pass one that fails. The default creates
  // it new (create_new_file); a name already taken is replaced by another.
  using Opener = std::function<std::FILE*(const std::filesystem::path&)>;

  // How the folder is synced after a file is renamed into it; tests pass one that
  // records it. The default syncs it (best effort).
  using FolderSync = std::function<void(const std::filesystem::path&)>;

  OutputFile(Interaction& ui, std::filesystem::path final_path, Opener opener = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Follows the export's choice of format: with "xlsx" or "both" commit() also makes
  // the workbook (the same name with ".xlsx"); with "xlsx" the text file is only its
  // source and is not kept.
  void follow_format(const ExportOptions& opts);

  // Where the words a library wrote on the standard error stream while it made the
  // workbook go (the procedure trace): they never reach the user's view.
  void note_library_words(std::function<void(std::string_view)> note) {
    library_words_ = std::move(note);
  }

  // Writes `line` followed by CR LF.
  void write_line(std::string_view line);
  // Makes the file (and the workbook) visible under its name (replacing a file or a
  // link there).
  void commit();
  // commit() in two halves, where no workbook is wanted: start_commit() writes the
  // rows kept back (a failure asked as a failed line is) and leaves syncing and
  // renaming to a thread of its own; settle() waits for that thread and meets a failed
  // step as commit() does, asking to retry or abandon. Nothing else may be asked of
  // the object between the two; the destructor waits for the thread too, and then
  // gives up a file not committed.
  bool commits_in_background() const { return !workbook_wanted_; }
  void start_commit();
  void settle();
  void sync_folder_with(FolderSync sync) { folder_sync_ = std::move(sync); }
  // Gives the file up: the temporary files go, the files of that name stay as they were.
  void discard();
  // The files commit() made visible: the text file, the workbook, or both.
  const std::vector<std::filesystem::path>& written() const { return written_; }

  long lines() const { return lines_; }
  const std::filesystem::path& path() const { return final_; }
  const std::filesystem::path& temporary_path() const { return temp_; }

 private:
  // Asks whether to retry after a failed step; on abandon cleans up and ends the run.
  void retry_or_abandon(const std::string& what);
  void retry_or_abandon(const std::filesystem::path& file, const std::string& what);
  // A new temporary file for `final_path` (another name when one is taken).
  std::FILE* create_temporary(const std::filesystem::path& final_path, std::filesystem::path& temp,
                              int& error);
  void make_workbook();
  // The library's words, line by line, to library_words_.
  void note_library_words(const std::string& written, const std::string& said) const;
  void start_writeback();
  // Whether the file's space up to `end` is reserved, reserving more when needed.
  bool reserved_up_to(long end);
  // Writes the rows kept back; a failed write asks as a failed line does.
  void write_kept_rows();
  // Writes `bytes` and `ending` where the file's written part ends, asking on failure
  // until they are written whole or the run is abandoned.
  void write_at_end(std::string_view bytes, std::string_view ending);
  void rename_into_place(const std::filesystem::path& temp,
                         const std::filesystem::path& final_path);
  // The reserved space cut back, the file flushed and synced: 0, or the system's
  // error (-1 where it gave none).
  int try_sync();
  // try_sync() until it succeeds, asking after each failure.
  void sync_or_ask();
  // The text file closed and renamed into place, its folder synced; where the thread
  // of start_commit() stopped. 0, or the error of the rename.
  int try_place_text();
  void place_text_or_ask();
  void sync_final_folder();

  // What the thread of start_commit() met.
  enum class Stage { kNone, kSync, kRename };
  std::thread committer_;
  Stage failed_at_ = Stage::kNone;
  int failure_ = 0;

  Interaction& ui_;
  Opener opener_;
  FolderSync folder_sync_;
  std::function<void(std::string_view)> library_words_;
  std::filesystem::path final_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  bool keep_text_ = true;
  bool workbook_wanted_ = false;
  WorkbookSpec workbook_spec_;
  std::filesystem::path book_temp_;
  std::vector<std::filesystem::path> written_;
  long lines_ = 0;
  long written_bytes_ = 0;  // of the lines written whole
  // Rows are kept back and written some tens of kilobytes at a time where the file's
  // space is reserved ahead (a write there cannot fail for want of room, nor for the
  // size limit): a write of each 4 KB row cost as much as making it. Where the system
  // reserves nothing, or refuses, each row is written at once, so that a failure is
  // asked at the row that meets it.
  std::string kept_rows_;
  long reserved_to_ = 0;     // the file's space is reserved up to here
  bool row_by_row_ = false;  // a reservation failed or is not offered
  long writeback_from_ = 0;  // what the system was not yet asked to write out
  bool committed_ = false;
};

}  // namespace mbc
