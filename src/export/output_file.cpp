#include "export/output_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/platform.h"
#include "foundation/safe_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// The system's reason in Italian, as the other messages of the program give it.
std::string reason(int errnum) {
  return cp1252_to_utf8(system_error_text(errnum));
}

// The rows kept back are written once they reach this size; the space is reserved a
// step at a time.
constexpr std::size_t kKeptRows = 64 * 1024;
constexpr long kReserveStep = 1L << 20;

// Names tried before a folder full of names taken counts as a failed step.
constexpr int kNameAttempts = 100;

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

OutputFile::OutputFile(Interaction& ui, fs::path final_path, Opener opener)
    : ui_(ui), opener_(std::move(opener)), final_(std::move(final_path)) {
  treat_file_size_limit_as_error();
  for (;;) {
    int error = 0;
    file_ = create_temporary(final_, temp_, error);
    if (file_ != nullptr) return;
    retry_or_abandon(reason(error != 0 ? error : EIO));
  }
}

std::FILE* OutputFile::create_temporary(const fs::path& final_path, fs::path& temp, int& error) {
  const std::string name = final_path.filename().string();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = final_path.parent_path() / temporary_name_for(name);
    errno = 0;
    std::FILE* f = opener_ ? opener_(temp) : create_new_file(temp);
    if (f != nullptr) return f;
    error = errno;
    if (error != EEXIST) break;  // a taken name (or a link planted there): another name
  }
  temp.clear();
  return nullptr;
}

void OutputFile::follow_format(const ExportOptions& opts) {
  workbook_wanted_ = opts.output_format != OutputFormat::kTxt;
  keep_text_ = opts.output_format != OutputFormat::kXlsx;
  workbook_spec_.summary = opts.TipoStampaScelto != TipoStampa::kIndividuale;
  workbook_spec_.decimal_comma = opts.ChkVirgola;
}

OutputFile::~OutputFile() {
  if (committer_.joinable()) committer_.join();
  if (!committed_) discard();
}

void OutputFile::discard() {
  kept_rows_.clear();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // Only the files this object created: never a name someone else holds.
  if (!temp_.empty()) platform::remove_file(temp_);
  temp_.clear();
  if (!book_temp_.empty()) platform::remove_file(book_temp_);
  book_temp_.clear();
  committed_ = true;  // nothing left to clean up
}

void OutputFile::retry_or_abandon(const std::string& what) {
  retry_or_abandon(final_, what);
}

void OutputFile::retry_or_abandon(const fs::path& file, const std::string& what) {
  const std::string text = "Errore di scrittura del file " +
                           utf8_to_cp1252(file.filename().string()) + ": " + utf8_to_cp1252(what) +
                           ".";
  if (ui_.retry_write(text, "Verdemar")) return;
  discard();
  throw ProgramEnd{1, {}};
}

bool OutputFile::reserved_up_to(long end) {
  if (row_by_row_) return false;
  if (end <= reserved_to_) return true;
  const long to = (end + kReserveStep - 1) / kReserveStep * kReserveStep;
  // The file's size grows with the reservation; commit() cuts it back to the rows.
  if (platform::reserve(file_, reserved_to_, to - reserved_to_)) {
    reserved_to_ = to;
    return true;
  }
  row_by_row_ = true;
  return false;
}

void OutputFile::write_kept_rows() {
  if (kept_rows_.empty()) return;
  write_at_end(kept_rows_, {});
  kept_rows_.clear();
}

void OutputFile::write_line(std::string_view line) {
  const long end = written_bytes_ + static_cast<long>(kept_rows_.size() + line.size()) + 2;
  if (reserved_up_to(end)) {
    kept_rows_.append(line);
    kept_rows_.append(kLineEnd);
    ++lines_;
    if (kept_rows_.size() >= kKeptRows) write_kept_rows();
    return;
  }
  // From here on row by row: the rows kept back go first, in their order.
  write_kept_rows();
  write_at_end(line, kLineEnd);
  ++lines_;
}

void OutputFile::write_at_end(std::string_view bytes, std::string_view ending) {
  for (;;) {
    // The file is written from its start, one part after the other: where this part
    // begins is known without asking the system.
    const long start = written_bytes_;
    errno = 0;
    if (platform::write_two(file_, bytes, ending)) {
      written_bytes_ += static_cast<long>(bytes.size() + ending.size());
      start_writeback();
      return;
    }
    const std::string why = errno != 0 ? reason(errno) : "scrittura non riuscita";
    // Back to where the part began, so that a retry writes it once.
    std::clearerr(file_);
    if (start >= 0) {
      std::fseek(file_, start, SEEK_SET);
      if (!platform::truncate(file_, start)) { /* the retry overwrites it anyway */
      }
      reserved_to_ = std::min(reserved_to_, start);
    }
    retry_or_abandon(why);
  }
}

void OutputFile::start_writeback() {
  // The file is synced whole when it is committed; the system is asked to start
  // writing what is there at every 256 KB, so that the sync waits for the last part
  // only instead of the whole file (advice: whatever it answers, nothing changes). A
  // company's file of payslips is about a megabyte: a step that large left most of it
  // to the sync.
  constexpr long kWritebackStep = 1L << 18;
  if (written_bytes_ - writeback_from_ < kWritebackStep) return;
  platform::start_writeback(file_, writeback_from_, written_bytes_ - writeback_from_);
  writeback_from_ = written_bytes_;
}

void OutputFile::make_workbook() {
  const fs::path book_final = fs::path(final_).replace_extension(".xlsx");
  for (;;) {
    int error = 0;
    std::FILE* book = create_temporary(book_final, book_temp_, error);
    if (book == nullptr) {
      retry_or_abandon(book_final, reason(error != 0 ? error : EIO));
      continue;
    }
    // libxlsxwriter writes its own English lines on the standard error stream before
    // the Italian message could say anything: they go to the trace instead. Its scratch
    // files go to the system's temporary folder, not among the output files.
    platform::StderrCapture quiet;
    WorkbookResult r = write_workbook(platform::reopen_path(file_), platform::reopen_path(book),
                                      fs::path(), workbook_spec_);
    note_library_words(quiet.finish(), r.library);
    errno = 0;
    platform::keep_permissions(book_final, book);
    if (r.ok && !platform::sync_file(book)) {
      r.ok = false;
      r.why = reason(errno != 0 ? errno : EIO);
    }
    std::fclose(book);
    if (!r.ok) {
      platform::remove_file(book_temp_);
      book_temp_.clear();
      retry_or_abandon(book_final, r.why);
      continue;
    }
    const std::string name = utf8_to_cp1252(book_final.filename().string());
    if (r.rows_as_text > 0)
      ui_.warning("Nella cartella di lavoro " + name + " " + std::to_string(r.rows_as_text) +
                      " righe non hanno la forma prevista: sono scritte come testo, colonna "
                      "per colonna.",
                  kStyleExclamation, "Verdemar");
    if (r.lines_cut > 0) {
      // What the sheet cannot hold stays in the text file, which is kept whatever the
      // format asked.
      keep_text_ = true;
      ui_.warning("Nella cartella di lavoro " + name + " mancano " + std::to_string(r.lines_cut) +
                      " righe di corpo oltre l'ultima colonna del foglio: il file di testo " +
                      utf8_to_cp1252(final_.filename().string()) + " le contiene ed \xE8 scritto.",
                  kStyleExclamation, "Verdemar");
    }
    return;
  }
}

void OutputFile::note_library_words(const std::string& written, const std::string& said) const {
  if (!library_words_) return;
  std::size_t from = 0;
  while (from < written.size()) {
    std::size_t end = written.find('\n', from);
    if (end == std::string::npos) end = written.size();
    if (end > from) library_words_("libxlsxwriter: " + written.substr(from, end - from));
    from = end + 1;
  }
  if (!said.empty()) library_words_("libxlsxwriter: " + said);
}

void OutputFile::rename_into_place(const fs::path& temp, const fs::path& final_path) {
  for (;;) {
    // rename() replaces whatever holds the final name, a link included, without
    // following it.
    if (platform::replace(temp, final_path)) {
      written_.push_back(final_path);
      return;
    }
    retry_or_abandon(final_path, reason(errno));
  }
}

int OutputFile::try_sync() {
  // A payroll office may have kept the earlier file from some readers: so is this one.
  platform::keep_permissions(final_, file_);
  errno = 0;
  // The space reserved past the rows goes before the file is synced.
  if (reserved_to_ > written_bytes_ && platform::truncate(file_, written_bytes_))
    reserved_to_ = written_bytes_;
  if (reserved_to_ <= written_bytes_ && platform::sync_file(file_)) return 0;
  const int error = errno != 0 ? errno : -1;
  std::clearerr(file_);
  return error;
}

void OutputFile::sync_or_ask() {
  for (;;) {
    const int error = try_sync();
    if (error == 0) return;
    retry_or_abandon(error > 0 ? reason(error) : "scrittura non riuscita");
  }
}

int OutputFile::try_place_text() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // rename() replaces whatever holds the final name, a link included, without
  // following it.
  if (!platform::replace(temp_, final_)) return errno != 0 ? errno : EIO;
  written_.push_back(final_);
  temp_.clear();
  committed_ = true;
  sync_final_folder();
  return 0;
}

void OutputFile::sync_final_folder() {
  if (folder_sync_) {
    folder_sync_(final_.parent_path());
  } else {
    platform::sync_folder(final_.parent_path());
  }
}

void OutputFile::place_text_or_ask() {
  for (;;) {
    const int error = try_place_text();
    if (error == 0) return;
    retry_or_abandon(reason(error));
  }
}

void OutputFile::commit() {
  write_kept_rows();
  sync_or_ask();
  if (workbook_wanted_) make_workbook();
  std::fclose(file_);
  file_ = nullptr;
  if (workbook_wanted_) {
    rename_into_place(book_temp_, fs::path(final_).replace_extension(".xlsx"));
    book_temp_.clear();
  }
  if (!keep_text_) {
    platform::remove_file(temp_);
    temp_.clear();
    committed_ = true;
    sync_final_folder();
    return;
  }
  place_text_or_ask();
}

void OutputFile::start_commit() {
  if (!commits_in_background()) {
    commit();
    return;
  }
  write_kept_rows();
  failed_at_ = Stage::kNone;
  try {
    // Only system calls on the thread: what they meet is told by settle().
    committer_ = std::thread([this] {
      failure_ = try_sync();
      if (failure_ != 0) {
        failed_at_ = Stage::kSync;
        return;
      }
      failure_ = try_place_text();
      if (failure_ != 0) failed_at_ = Stage::kRename;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the run's own.
    commit();
  }
}

void OutputFile::settle() {
  if (!committer_.joinable()) return;
  committer_.join();
  const Stage stage = failed_at_;
  failed_at_ = Stage::kNone;
  if (stage == Stage::kSync) {
    retry_or_abandon(failure_ > 0 ? reason(failure_) : "scrittura non riuscita");
    sync_or_ask();
    place_text_or_ask();
  } else if (stage == Stage::kRename) {
    retry_or_abandon(reason(failure_));
    place_text_or_ask();
  }
}

}  // namespace mbc
