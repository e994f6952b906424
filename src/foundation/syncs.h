#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>

// The syncs that make a change durable, made through the platform layer and told to a
// watcher when one is set: a missing sync shows nothing until the power is cut, so the
// tests watch for it here.
namespace mbc::syncs {

// The stream's file made durable (platform::sync_file); `name` is what the watcher is
// told. False with errno set.
bool sync_file(std::FILE* f, const std::filesystem::path& name);
// The folder's entries made durable (platform::sync_folder), best effort.
void sync_folder(const std::filesystem::path& folder);

// Told the name of each file or folder after its sync is made, from whatever thread made
// it. One watcher at a time, for as long as the object lives.
class Watch {
 public:
  explicit Watch(std::function<void(const std::filesystem::path&)> watcher);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
};

}  // namespace mbc::syncs
