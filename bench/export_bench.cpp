// The whole export of an installation at the format's ceiling: 9,999 employees in 40
// companies, payslips of 10 to 40 items, a 31-day attendance month, on Access and on
// SQLite databases, individual payslips and the per-company summary (whose rows pass
// 300 body lines), the text files alone and with their workbooks. It runs the
// real command-line program and reports: time (databases opened included), employees
// per second, the child's peak memory, the bytes written, and the ratio to the time of
// writing the same bytes to disk (the I/O floor).
//
//   export_bench [--benchmark_filter=...]   installations are generated once into
//                                           $TMPDIR/mbc_export_bench_v2 (kept between runs)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/demo_installation.h"

namespace {

namespace fs = std::filesystem;
using mbc::test::DbKind;

constexpr int kEmployees = 9999;
constexpr int kCompanies = 40;
// Formulas the employees' last three items use in turn: a company's summary gathers
// more than 300 body lines.
constexpr int kVariedFormulas = 500;

fs::path installation(DbKind kind) {
  const fs::path dir = fs::temp_directory_path() / "mbc_export_bench_v2" /
                       (kind == DbKind::Jet ? "access" : "sqlite");
  if (!fs::exists(dir / "ARCHIVI" / "VDBASE.DAT")) {
    fs::remove_all(dir);
    // Generated in a child process, so that this process stays small.
    const pid_t pid = ::fork();
    if (pid == 0) {
      mbc::test::Installation inst(dir);
      mbc::test::DemoSpec spec;
      spec.employees = kEmployees;
      spec.companies = kCompanies;
      spec.databases = kind;
      spec.varied_formulas = kVariedFormulas;
      mbc::test::write_demo_installation(inst, spec);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  return dir;
}

std::uintmax_t bytes_in(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir)) total += e.file_size();
  return total;
}

// Writing `bytes` in lines of the export's length, then syncing: what no export of
// that output can beat.
double io_floor_seconds(const fs::path& dir, std::uintmax_t bytes) {
  const std::string line(5000, 'x');
  const auto start = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen((dir / "floor.tmp").c_str(), "wb");
  for (std::uintmax_t written = 0; written < bytes; written += line.size())
    std::fwrite(line.data(), 1, line.size(), f);
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove(dir / "floor.tmp");
  return s;
}

void BM_Export(benchmark::State& state) {
  const DbKind kind = state.range(0) == 0 ? DbKind::Jet : DbKind::Sqlite;
  const char* output_kind = state.range(1) == 0 ? "individuale" : "ditta";
  const char* format = state.range(2) == 0 ? "txt" : "both";
  const fs::path dir = installation(kind);
  mbc::test::Installation inst(dir);
  std::uintmax_t bytes = 0;
  double seconds = 0;
  rusage usage{};
  for (auto _ : state) {
    fs::remove_all(inst.programs() / "DATACEDO");
    auto env = inst.environment();
    env["SOURCE_DATE_EPOCH"] = "1765497600";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(MBC_CLI_PATH, MBC_CLI_PATH, "export", "--yes", "--kind", output_kind, "--format",
              format, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::wait4(pid, &status, 0, &usage);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("export failed");
    bytes = bytes_in(inst.programs() / "DATACEDO");
  }
  state.counters["employees_per_s"] = kEmployees / seconds;
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["x_io_floor"] = seconds / io_floor_seconds(inst.programs(), bytes);
}
BENCHMARK(BM_Export)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"sqlite", "summary", "xlsx"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
