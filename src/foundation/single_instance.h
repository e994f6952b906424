#pragma once
// One running copy per user: both executables share one lock file, held for the life
// of the process (the system drops it when a holder dies, so a crash never leaves it
// stuck). The folder is $XDG_RUNTIME_DIR, else a per-user folder under /tmp.

#include <string>

namespace mbc {

// True when this process now holds the lock (or already did); false when another
// process holds it.
bool acquire_single_instance();
// Drops the lock (tests and the end of a run).
void release_single_instance();

// The lock file; its holder writes its process id into it.
std::string single_instance_lock_path();
// The process id written by the current holder; 0 when the file names none.
long single_instance_holder();

}  // namespace mbc
