#pragma once
// Runs the real command-line program for end-to-end tests.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mbc::test {

// Limits a run is started under.
struct ProcessLimits {
  long file_size = -1;  // RLIMIT_FSIZE in bytes; -1 leaves it as it is
};

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
  bool signalled = false;  // run_cli_signalled sent its signal
};

// Runs `program` with `args`, the current environment plus `env`, and no standard
// input; collects stdout, stderr and the exit status. A child of root runs without the
// capabilities that bypass file modes, so read-only files stay read-only to it.
// With `typed`, standard input is a terminal on which that text has been typed.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {},
                          const std::optional<std::string>& typed = std::nullopt,
                          const ProcessLimits& limits = {});

// The command-line program of this build.
ProcessResult run_cli(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {},
                      const std::optional<std::string>& typed = std::nullopt,
                      const ProcessLimits& limits = {});

// The command-line program run as run_cli does, sent `signal_number` as soon as `when`
// (asked every millisecond while it runs) says so; when `when` never does, the program
// runs to its end. Windows has no signal to send: the program runs to its end there.
ProcessResult run_cli_signalled(const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::function<bool()>& when, int signal_number);

// The whole content of a file (empty when it cannot be read).
std::string read_file(const std::filesystem::path& path);

// Everything in folder `from` copied into folder `to` (made when missing), as
// fs::copy(from, to, recursive) should; the C++ library of the Windows build refuses
// a `to` that already exists.
void copy_tree(const std::filesystem::path& from, const std::filesystem::path& to);

// A fresh empty folder under the system's temporary folder.
std::string make_temp_dir(const std::string& prefix);

// A fresh empty folder (make_temp_dir) removed with everything in it when the object
// goes, also when an assertion returns early.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix) : path_(make_temp_dir(prefix)) {}
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mbc::test
