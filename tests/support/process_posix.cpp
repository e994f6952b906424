// Processes, folders and the environment for the tests, on POSIX systems.
#include <fcntl.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/process.h"
#include "support/test_system.h"

extern char** environ;

namespace mbc::test {

std::string make_temp_dir(const std::string& prefix) {
  // mkdtemp replaces the trailing six X characters in place, so the string must end in them and be
  // writable.
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

std::map<std::string, std::string> environment_now() {
  std::map<std::string, std::string> vars;
  // environ is the process's own NAME=value list, ended by a null pointer.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv(*e);
    const auto eq = kv.find('=');
    // Splits at the first '=', so a value may itself hold '='; an entry with no '=' is skipped.
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  return vars;
}

void set_environment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void unset_environment(const std::string& name) {
  ::unsetenv(name.c_str());
}

namespace {

// The child's end: at once, or, with `when`, polled every millisecond and sent
// `signal_number` once `when` holds.
int wait_for(pid_t pid, const std::function<bool()>* when, int signal_number, bool& signalled) {
  // wstatus is the raw status from waitpid; run_watched decodes it.
  int wstatus = 0;
  if (when == nullptr) {
    ::waitpid(pid, &wstatus, 0);
    return wstatus;
  }
  // WNOHANG returns 0 while the child still runs, so the loop ends as soon as waitpid reports the
  // child's end.
  while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
    // The signal goes at most once; `signalled` is the caller's ProcessResult flag, so the result
    // records it.
    if (!signalled && (*when)()) {
      ::kill(pid, signal_number);
      signalled = true;
    }
    // One millisecond: 1,000,000 nanoseconds.
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  return wstatus;
}

ProcessResult run_watched(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::optional<std::string>& typed, const ProcessLimits& limits,
                          const std::function<bool()>* when, int signal_number) {
  // Output goes to files rather than pipes, so a child writing a lot never blocks on a full pipe
  // while the parent waits.
  const std::string dir = make_temp_dir("mbc-run");
  const std::string out_path = dir + "/out";
  const std::string err_path = dir + "/err";

  std::map<std::string, std::string> full = environment_now();
  // The caller's values replace inherited ones of the same name; the map keeps one entry per name.
  for (const auto& [k, v] : env) full[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : full) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // envp and argv point into env_strings and argv_strings, which must stay alive until execve, so
  // they are built before fork.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  // argv[0] is the program path itself.
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int terminal = -1;
  // Without typed text the child reads from /dev/null and sees end of input at once.
  std::string terminal_name = "/dev/null";
  if (typed) {
    // The master side stays with the parent; the child opens the slave by the name ptsname gives.
    terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
      throw std::runtime_error("no pseudo-terminal");
    terminal_name = ::ptsname(terminal);
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Run as root (containers, CI), the program would write read-only files and
    // folders; without these capabilities root is held to file modes as a user is.
    if (::geteuid() == 0) {
      for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    }
    // The terminal is opened for both reading and writing so the program can use it as a console;
    // O_NOCTTY keeps it from becoming the child's controlling terminal.
    const int in = ::open(terminal_name.c_str(), typed ? O_RDWR | O_NOCTTY : O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (limits.file_size >= 0) {
      // Soft and hard limits are the same, so the program cannot raise its own limit.
      const rlimit lim{static_cast<rlim_t>(limits.file_size),
                       static_cast<rlim_t>(limits.file_size)};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // Writing after fork is possible because the master buffers the text until the slave side reads
  // it.
  if (typed) {
    // Typed ahead: the line waits in the terminal until the program reads it.
    if (::write(terminal, typed->data(), typed->size()) < 0) throw std::runtime_error("typing");
  }
  ProcessResult r;
  const int wstatus = wait_for(pid, when, signal_number, r.signalled);
  // The master is closed only after the child has ended, so the slave never sees a hang-up while
  // the program reads.
  if (terminal >= 0) ::close(terminal);
  // A run ended by a signal reports 128 plus its number, as shells do: SIGINT (2) gives 130.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  // The output files are read before their folder goes.
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::optional<std::string>& typed, const ProcessLimits& limits) {
  // A null `when` makes wait_for block until the end, with no signal.
  return run_watched(program, args, env, typed, limits, nullptr, 0);
}

ProcessResult run_cli_signalled(const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::function<bool()>& when, int signal_number) {
  // No typed input and no limits; `when` is passed by address so wait_for can poll it.
  return run_watched(MBC_CLI_PATH, args, env, std::nullopt, {}, &when, signal_number);
}

}  // namespace mbc::test
