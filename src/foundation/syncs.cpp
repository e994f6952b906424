/*
 * Makes files and folders durable through the platform layer and reports each completed sync to
 * the one watcher a live Watch installs; a failed file sync is not reported.
 */
#include "foundation/syncs.h"

#include <mutex>
#include <utility>

#include "foundation/platform.h"

namespace mbc::syncs {

namespace {

std::mutex watcher_mutex;
std::function<void(const std::filesystem::path&)> watcher;

void tell(const std::filesystem::path& name) {
  // The lock is held during the callback, so a Watch being destroyed waits for it, and the
  // callback must not create or destroy a Watch.
  const std::lock_guard<std::mutex> hold(watcher_mutex);
  if (watcher) watcher(name);
}

}  // namespace

bool sync_file(std::FILE* f, const std::filesystem::path& name) {
  if (!platform::sync_file(f)) return false;
  tell(name);
  return true;
}

void sync_folder(const std::filesystem::path& folder) {
  platform::sync_folder(folder);
  tell(folder);
}

Watch::Watch(std::function<void(const std::filesystem::path&)> w) {
  const std::lock_guard<std::mutex> hold(watcher_mutex);
  watcher = std::move(w);
}

Watch::~Watch() {
  const std::lock_guard<std::mutex> hold(watcher_mutex);
  watcher = nullptr;
}

}  // namespace mbc::syncs
