#include "export/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <random>

#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// The system's reason in Italian, as the other messages of the program give it.
std::string reason(int errnum) {
  return cp1252_to_utf8(system_error_text(errnum));
}

fs::path temporary_name(const fs::path& final_path) {
  std::random_device rd;
  return final_path.parent_path() /
         ("." + final_path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
}

}  // namespace

OutputFile::OutputFile(Interaction& ui, fs::path final_path, Opener opener)
    : ui_(ui), final_(std::move(final_path)), temp_(temporary_name(final_)) {
  for (;;) {
    file_ = opener ? opener(temp_) : std::fopen(temp_.c_str(), "wb");
    if (file_ != nullptr) return;
    retry_or_abandon(reason(errno));
  }
}

OutputFile::~OutputFile() {
  if (!committed_) discard();
}

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  fs::remove(temp_, ec);
}

void OutputFile::retry_or_abandon(const std::string& what) {
  const std::string text = "Errore di scrittura del file " +
                           utf8_to_cp1252(final_.filename().string()) + ": " +
                           utf8_to_cp1252(what) + ".\r\nRiprovare?";
  if (ui_.retry_write(text, "Verdemar")) return;
  discard();
  committed_ = true;  // nothing left to clean up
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
    std::error_code ec;
    fs::rename(temp_, final_, ec);
    if (!ec) {
      committed_ = true;
      return;
    }
    retry_or_abandon(reason(ec.value()));
  }
}

}  // namespace mbc
