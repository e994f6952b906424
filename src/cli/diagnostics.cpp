/*
 * Builds the second-copy message from the lock's path. It adds the holder's process id when that
 * id is positive, and the process name when /proc/<pid>/comm gives a non-empty line.
 */
#include "cli/diagnostics.h"

#include <fstream>

namespace mbc {

std::string second_copy_message(const SingleInstance& lock) {
  std::string text = "MBCEDOXLS: il programma \u00E8 gi\u00E0 in esecuzione.\n  Blocco " +
                     lock.lock_path().string();
  if (const long pid = lock.holder(); pid > 0) {
    text += ", tenuto dal processo " + std::to_string(pid);
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) text += " (" + name + ")";
  }
  return text + ".";
}

}  // namespace mbc
