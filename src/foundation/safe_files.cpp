/*
 * Writes and copies files so that a reader sees either the old file or the whole new one, and
 * clears temporaries that interrupted runs left behind. write_file_replacing and
 * copy_file_replacing both create a new name from temporary_name_for in the destination's folder,
 * write and sync it, rename it over the destination and sync the folder. On any failure the
 * temporary is removed and `why` is set. is_output_temporary and is_temporary_of recognise those
 * names again, so that remove_leftover_temporaries and remove_abandoned_copies can delete them;
 * the latter skips copies that another run still holds locked.
 */
#include "foundation/safe_files.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

#include "foundation/errors.h"
#include "foundation/platform.h"
#include "foundation/syncs.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// Temporary names are "." + final name + this marker + six random characters, e.g.
// ".CEDO0124.TXT.mbctmpa1B2c3".
constexpr std::string_view kMarker = ".mbctmp";
// Marker of earlier temporaries, followed by one to six digits; still recognised so their
// leftovers are cleared too.
constexpr std::string_view kOldMarker = ".tmp";

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only `s` is folded: its lower-case letters are raised before comparing, so `prefix` must already
// be upper case, as every caller's here is.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// Compares the last suffix.size() characters, under the same rule that the suffix is already upper
// case.
bool ends_with_nocase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         starts_with_nocase(s.substr(s.size() - suffix.size()), suffix);
}

// The name of an output file: CEDO... or RIEP... (or CONF..., a comparison of two
// months) ending in .TXT (or .xlsx, its workbook).
bool looks_like_output(std::string_view name) {
  // The length test rejects a bare name with nothing between prefix and extension, e.g. "CEDO.TXT"
  // (8 characters).
  return (starts_with_nocase(name, "CEDO") || starts_with_nocase(name, "RIEP") ||
          starts_with_nocase(name, "CONF")) &&
         (ends_with_nocase(name, ".TXT") || ends_with_nocase(name, ".XLSX")) && name.size() > 8;
}

// Joins the step label and the system's text for `error` as "step: reason".
std::string errno_text(const char* step, int error) {
  return std::string(step) + ": " + std::string(system_error_text(error));
}

}  // namespace

std::FILE* create_new_file(const fs::path& path) {
  return platform::create_new(path);
}

// The string starts as six '0's; each is replaced by one of the 62 characters of kChars, picked by
// the random device.
std::string random_suffix() {
  static constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device rd;
  std::string s(6, '0');
  for (auto& c : s) c = kChars[rd() % 62];
  return s;
}

void treat_file_size_limit_as_error() {
  platform::treat_file_size_limit_as_error();
}

// For "RIEP0324.TXT" this gives ".RIEP0324.TXT.mbctmp" plus six characters: the leading dot hides
// it from plain listings, and the random tail lets concurrent writers pick different names.
std::string temporary_name_for(std::string_view final_name) {
  return "." + std::string(final_name) + std::string(kMarker) + random_suffix();
}

bool is_output_temporary(std::string_view name) {
  // The leading dot is required, and it is stripped before either form is tried.
  if (name.size() < 2 || name[0] != '.') return false;
  name.remove_prefix(1);
  // This version: NAME.mbctmpXXXXXX.
  if (name.size() > kMarker.size() + 6) {
    const std::string_view tail = name.substr(name.size() - 6);
    const std::string_view marker = name.substr(name.size() - 6 - kMarker.size(), kMarker.size());
    bool random = true;
    for (char c : tail) random = random && is_alnum(c);
    if (random && marker == kMarker &&
        looks_like_output(name.substr(0, name.size() - 6 - kMarker.size())))
      return true;
  }
  // Earlier versions: NAME.tmpN with one to six digits.
  const std::size_t at = name.rfind(kOldMarker);
  if (at == std::string_view::npos) return false;
  // rfind takes the last ".tmp", so ".RIEP0324.TXT.tmp42" splits into the output name
  // "RIEP0324.TXT" and the digits "42".
  const std::string_view digits = name.substr(at + kOldMarker.size());
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return looks_like_output(name.substr(0, at));
}

bool is_temporary_of(std::string_view name, std::string_view final_name) {
  constexpr std::size_t kRandom = 6;
  // The exact length a match must have: for "CEDO0124.TXT" (12 characters) it is 1 + 12 + 7 + 6 =
  // 26, so any other length is rejected before any character is compared.
  const std::size_t size = 1 + final_name.size() + kMarker.size() + kRandom;
  if (name.size() != size || name[0] != '.') return false;
  std::string upper(final_name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // final_name is raised to upper case because starts_with_nocase expects an upper-case prefix.
  // The candidate's own letters are raised inside the comparison, so case differences on either
  // side do not matter.
  if (!starts_with_nocase(name.substr(1, final_name.size()), upper)) return false;
  if (name.substr(1 + final_name.size(), kMarker.size()) != kMarker) return false;
  for (const char c : name.substr(size - kRandom))
    if (!is_alnum(c)) return false;
  return true;
}

std::vector<std::string> remove_leftover_temporaries(const fs::path& folder) {
  std::vector<std::string> removed;
  std::error_code ec;
  // An error opening or advancing the listing ends the loop quietly; the names removed so far are
  // still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_output_temporary(name)) continue;
    // Checked after the name test: links and other kinds of entry with a matching name stay in
    // place.
    if (platform::kind_of(it->path()) != platform::FileKind::kRegular) continue;
    if (platform::remove_file(it->path())) removed.push_back(name);
  }
  return removed;
}

std::vector<std::string> remove_abandoned_copies(const fs::path& folder,
                                                 std::string_view final_name) {
  std::vector<std::string> removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_temporary_of(name, final_name)) continue;
    int error = 0;
    platform::FileKind found = platform::FileKind::kUnknown;
    // The file is opened rather than only inspected, so that the lock is tried on the very file;
    // an entry that open_regular refuses is skipped.
    std::FILE* f = platform::open_regular(it->path(), false, false, error, found);
    if (f == nullptr) continue;
    // A copy another run is still writing holds its lock.
    if (platform::lock_exclusive(platform::handle_of(f), error) == platform::LockResult::kHeld &&
        platform::remove_file(it->path()))
      removed.push_back(name);
    std::fclose(f);
  }
  return removed;
}

namespace {

// Where a redirection to `name` writes: the end of its chain of links, or the name
// itself when nothing is there.
fs::path redirection_target(const fs::path& name) {
  std::error_code ec;
  fs::path at = name;
  // At most 40 links are followed, so a loop of links ends at whichever link was reached last. A
  // relative link target is taken from the folder of the link that holds it.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) break;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

bool write_all(std::FILE* f, std::string_view bytes) {
  // fflush hands the buffered bytes to the system now, so a failure to write them is reported here
  // and not in a later close.
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
}

}  // namespace

bool written_in_place(const fs::path& to) {
  // /dev/stdout and the like lead to whatever the process has open there, a regular
  // file included: written in place as the redirection would, never replaced.
  const std::string named = to.string();
  // This is checked on the text before any link is followed, because such names lead to whatever
  // the process has open.
  if (named.starts_with("/dev/") || named.starts_with("/proc/")) return true;
  const platform::FileKind kind = platform::kind_of(redirection_target(to));
  // A missing name is created and a regular file is replaced; every other kind (device, FIFO,
  // unknown) is written in place.
  return kind != platform::FileKind::kRegular && kind != platform::FileKind::kMissing;
}

bool write_file_replacing(const fs::path& to, std::string_view bytes, std::string& why) {
  treat_file_size_limit_as_error();
  if (written_in_place(to)) {
    // A device or a FIFO: whatever reads it gets the bytes; it is never replaced.
    std::FILE* f = platform::open_to_write(to);
    if (f == nullptr) {
      why = errno_text("apertura", errno);
      return false;
    }
    // errno is cleared so that a value after write_all belongs to it, and that value is saved
    // before fclose, which may change errno.
    errno = 0;
    const bool written = write_all(f, bytes);
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    // When the write worked, only closing failed, so errno from fclose is reported; otherwise the
    // value saved after the write is reported.
    if (!written || !closed) why = errno_text("scrittura", written ? errno : error);
    return written && closed;
  }
  // The temporary goes beside the end of the link chain, so the rename replaces the file the link
  // leads to and leaves the link itself in place.
  const fs::path target = redirection_target(to);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::path temp;
  std::FILE* f = nullptr;
  // Up to 100 fresh random names are tried. A retry happens only when the name is already taken
  // (EEXIST); any other error stops the loop at once.
  for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt) {
    temp = folder / temporary_name_for(target.filename().string());
    f = platform::create_new(temp);
    if (f == nullptr && errno != EEXIST) break;
  }
  if (f == nullptr) {
    why = errno_text("creazione", errno);
    return false;
  }
  errno = 0;
  bool ok = write_all(f, bytes);
  // A short write without errno is reported as EIO.
  if (!ok) why = errno_text("scrittura", errno != 0 ? errno : EIO);
  // This runs whether or not the write worked, and before the sync, so that the renamed file
  // carries the replaced file's permissions.
  platform::keep_permissions(target, f);
  if (ok && !platform::sync_file(f)) {
    why = errno_text("scrittura", errno);
    ok = false;
  }
  if (std::fclose(f) != 0 && ok) {
    why = errno_text("scrittura", errno);
    ok = false;
  }
  // Reached only with every byte written, synced and closed, so the destination name never points
  // at a partial file.
  if (ok && !platform::replace(temp, target)) {
    why = errno_text("rinomina", errno);
    ok = false;
  }
  if (!ok) {
    platform::remove_file(temp);
    return false;
  }
  // Makes the rename itself durable.
  platform::sync_folder(folder);
  return true;
}

bool copy_file_replacing(const fs::path& from, const fs::path& to, std::string& why) {
  treat_file_size_limit_as_error();
  int error = 0;
  platform::FileKind found = platform::FileKind::kUnknown;
  // Only a regular file is opened; when it is not, `error` carries the reason.
  std::FILE* in = platform::open_regular(from, false, true, error, found);
  if (in == nullptr) {
    why = errno_text("lettura", error);
    return false;
  }
  // The temporary sits in the destination's folder, so the final rename stays within one folder.
  const fs::path temp = to.parent_path() / temporary_name_for(to.filename().string());
  std::FILE* out = platform::create_new(temp);
  if (out == nullptr) {
    why = errno_text("creazione", errno);
    std::fclose(in);
    return false;
  }
  // Held until the copy is closed: a run on another workstation sharing the folder
  // sees the copy under way and leaves it (remove_abandoned_copies).
  int lock_error = 0;
  // The lock's result does not stop the copy.
  platform::lock_exclusive(platform::handle_of(out), lock_error);
  std::array<char, 1 << 16> buf{};
  bool ok = true;
  for (;;) {
    errno = 0;
    // The file is read in chunks of 65536 bytes: a 150000-byte file is read as 65536, 65536 and
    // 18928, and the short read ends the loop.
    const std::size_t got = std::fread(buf.data(), 1, buf.size(), in);
    if (got < buf.size() && std::ferror(in)) {
      why = errno_text("lettura", errno != 0 ? errno : EIO);
      ok = false;
      break;
    }
    if (got > 0 && std::fwrite(buf.data(), 1, got, out) != got) {
      why = errno_text("scrittura", errno != 0 ? errno : EIO);
      ok = false;
      break;
    }
    if (got < buf.size()) break;
  }
  std::fclose(in);
  if (ok && !platform::sync_file(out)) {
    why = errno_text("scrittura", errno);
    ok = false;
  }
  if (std::fclose(out) != 0 && ok) {
    why = errno_text("scrittura", errno);
    ok = false;
  }
  if (ok && !platform::replace(temp, to)) {
    why = errno_text("rinomina", errno);
    ok = false;
  }
  // The new name made durable with the bytes: a power cut must not leave the folder
  // without it (or with the temporary again).
  if (ok) syncs::sync_folder(to.parent_path());
  // The temporary is removed on any failure, a failed rename included, so only `to` or nothing is
  // left.
  if (!ok) platform::remove_file(temp);
  return ok;
}

}  // namespace mbc
