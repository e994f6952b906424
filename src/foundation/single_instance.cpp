/*
 * Takes the per-user lock that keeps one copy of the program running. acquire picks a folder
 * through usable_folder (the configured one if it can be made private, else the fallback), opens
 * the lock file there, locks it exclusively and writes the process id into it. The handle stays
 * open until release or destruction. problem_ and notice_ carry reasons for the caller to show.
 */
#include "foundation/single_instance.h"

#include <fstream>
#include <string>
#include <system_error>

#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc {
namespace {

std::string reason(int error) {
  return cp1252_to_utf8(system_error_text(error));
}

}  // namespace

std::filesystem::path SingleInstance::lock_path() const {
  if (folder_.empty()) return {};
  return folder_ / "mbcedoxls.lock";
}

long SingleInstance::holder() const {
  // Without a folder there is no lock file to read.
  if (folder_.empty()) return 0;
  std::ifstream in(lock_path());
  long pid = 0;
  // A file that is missing, empty or not starting with a number, or that holds a negative number,
  // names no holder.
  if (!(in >> pid) || pid < 0) return 0;
  return pid;
}

std::filesystem::path SingleInstance::usable_folder() {
  std::string why;
  if (platform::make_private_folder(folder_, why)) return folder_;
  const std::string refused = "la cartella " + folder_.string() + " " + why;
  if (fallback_.empty()) {
    problem_ = "Il programma non parte senza il suo blocco: " + refused + ".";
    return {};
  }
  std::error_code ec;
  // Errors creating the parents are ignored here; only make_private_folder decides whether the
  // fallback is usable.
  std::filesystem::create_directories(fallback_.parent_path(), ec);
  std::string fallback_why;
  if (!platform::make_private_folder(fallback_, fallback_why)) {
    problem_ = "Il programma non parte senza il suo blocco: " + refused + ", la cartella " +
               fallback_.string() + " " + fallback_why + ".";
    return {};
  }
  notice_ = "Il blocco del programma \u00E8 in " + fallback_.string() + ": " + refused + ".";
  return fallback_;
}

bool SingleInstance::acquire() {
  // A held handle, or no configured folder, counts as success, so repeated calls are harmless.
  if (fd_ >= 0 || folder_.empty()) return true;
  problem_.clear();
  const std::filesystem::path folder = usable_folder();
  if (folder.empty()) return false;
  // folder_ takes the chosen folder, so lock_path and holder use the fallback from now on when it
  // was chosen.
  folder_ = folder;
  const std::filesystem::path path = lock_path();
  int error = 0;
  const platform::NativeHandle fd = platform::open_private_file(path, error);
  if (fd < 0) {
    problem_ = "Il programma non parte senza il suo blocco: il file " + path.string() +
               " non si pu\u00F2 usare (" + reason(error) + ").";
    return false;
  }
  const platform::LockResult locked = platform::lock_exclusive(fd, error);
  // kFailed is an error reported in problem_. Any other result that is not kHeld means another
  // process holds the lock; problem_ then stays empty, so the caller reports a running copy.
  if (locked != platform::LockResult::kHeld) {
    platform::close_handle(fd);
    if (locked == platform::LockResult::kFailed)
      problem_ = "Il programma non parte senza il suo blocco: il file " + path.string() +
                 " non si pu\u00F2 bloccare (" + reason(error) + ").";
    return false;
  }
  fd_ = fd;
  // Who holds it, for the message of a second copy; without it the message only
  // lacks the number.
  platform::rewrite(fd_, std::to_string(platform::process_id()) + "\n");
  return true;
}

void SingleInstance::release() {
  if (fd_ < 0) return;
  // Closing the handle gives up the lock.
  platform::close_handle(fd_);
  fd_ = platform::kNoHandle;
}

}  // namespace mbc
