#include "export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/safe_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// The system's reason in Italian, as the other messages of the program give it.
std::string reason(int errnum) {
  return cp1252_to_utf8(system_error_text(errnum));
}

// Names tried before a folder full of names taken counts as a failed step.
constexpr int kNameAttempts = 100;

// The folder's entry made durable after a rename (best effort: not every file system
// lets a folder be synced).
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) { /* nothing more can be done */
  }
  ::close(fd);
}

}  // namespace

OutputFile::OutputFile(Interaction& ui, fs::path final_path, Opener opener)
    : ui_(ui), final_(std::move(final_path)) {
  treat_file_size_limit_as_error();
  const std::string name = final_.filename().string();
  for (;;) {
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      temp_ = final_.parent_path() / temporary_name_for(name);
      errno = 0;
      file_ = opener ? opener(temp_) : create_new_file(temp_);
      if (file_ != nullptr) return;
      error = errno;
      if (error != EEXIST) break;  // a taken name (or a link planted there): another name
    }
    temp_.clear();
    retry_or_abandon(reason(error != 0 ? error : EIO));
  }
}

OutputFile::~OutputFile() {
  if (!committed_) discard();
}

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // Only the file this object created: never a name someone else holds.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  committed_ = true;  // nothing left to clean up
}

void OutputFile::retry_or_abandon(const std::string& what) {
  const std::string text = "Errore di scrittura del file " +
                           utf8_to_cp1252(final_.filename().string()) + ": " +
                           utf8_to_cp1252(what) + ".";
  if (ui_.retry_write(text, "Verdemar")) return;
  discard();
  throw ProgramEnd{1, {}};
}

void OutputFile::write_line(std::string_view line) {
  for (;;) {
    const long start = std::ftell(file_);
    errno = 0;
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                    std::fwrite("\r\n", 1, 2, file_) == 2 && std::fflush(file_) == 0;
    if (ok) {
      ++lines_;
      return;
    }
    const std::string why = errno != 0 ? reason(errno) : "scrittura non riuscita";
    // Back to where the line began, so that a retry writes it once.
    std::clearerr(file_);
    if (start >= 0) {
      std::fseek(file_, start, SEEK_SET);
      if (::ftruncate(::fileno(file_), start) != 0) { /* the retry overwrites it anyway */
      }
    }
    retry_or_abandon(why);
  }
}

void OutputFile::commit() {
  for (;;) {
    errno = 0;
    if (std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0) break;
    const std::string why = errno != 0 ? reason(errno) : "scrittura non riuscita";
    std::clearerr(file_);
    retry_or_abandon(why);
  }
  std::fclose(file_);
  file_ = nullptr;
  for (;;) {
    // rename() replaces whatever holds the final name, a link included, without
    // following it.
    if (::rename(temp_.c_str(), final_.c_str()) == 0) {
      committed_ = true;
      sync_folder(final_.parent_path());
      return;
    }
    retry_or_abandon(reason(errno));
  }
}

}  // namespace mbc
