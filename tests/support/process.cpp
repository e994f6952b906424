/*
 * Test helpers that work the same on every platform: reading a whole file, copying a folder tree,
 * removing a TempDir's folder, and starting the program found at MBC_CLI_PATH through the
 * platform's run_process.
 */
#include "support/process.h"

#include <filesystem>
#include <fstream>

namespace mbc::test {
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    // Each entry keeps its place relative to `from`, so from/a/b.txt lands at to/a/b.txt.
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(path_, ec);
}

ProcessResult run_cli(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env,
                      const std::optional<std::string>& typed, const ProcessLimits& limits) {
  return run_process(MBC_CLI_PATH, args, env, typed, limits);
}

}  // namespace mbc::test
