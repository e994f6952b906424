#include "support/process.h"

#include <filesystem>
#include <fstream>

namespace mbc::test {
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ProcessResult run_cli(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env,
                      const std::optional<std::string>& typed, const ProcessLimits& limits) {
  return run_process(MBC_CLI_PATH, args, env, typed, limits);
}

}  // namespace mbc::test
