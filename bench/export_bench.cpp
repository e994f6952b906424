// The whole export of an installation at three sizes up to the format's ceiling (1,000,
// 5,000 and 9,999 employees, 250 to a company), payslips of 10 to 40 items, a 31-day
// attendance month, on Access and on SQLite databases, individual payslips and the
// per-company summary (whose rows pass 300 body lines), the text files alone and, at
// the largest size, with their workbooks. It runs the real command-line program and
// reports: time (databases opened included), employees per second, the child's peak
// memory, the bytes written, and three ratios: to the whole job's floor (reading the
// installation's input files as the export's three passes over the list read them: the
// employee archive three times, every other file once; and writing and syncing the
// output's bytes), to a stricter floor that reads every file once, and to the output's
// floor alone. At the end it prints the table the README shows, with the
// time per additional employee between the sizes against the largest size's average.
// The machine's speed changes from minute to minute: text exports and floors are the
// fastest of five runs (a workbook export, seconds long, runs once).
//
//   export_bench [--benchmark_filter=...]   installations are generated once into
//                                           $TMPDIR/mbc_export_bench_v3 (kept between runs)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/demo_installation.h"
#include "support/standard_files.h"

namespace {

namespace fs = std::filesystem;
using mbc::test::DbKind;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {1000, 5000, 9999};
constexpr int kPerCompany = 250;
// Formulas the employees' last three items use in turn: a company's summary gathers
// more than 300 body lines.
constexpr int kVariedFormulas = 500;

fs::path installation(DbKind kind, int employees) {
  const fs::path dir = fs::temp_directory_path() / "mbc_export_bench_v3" /
                       ((kind == DbKind::Jet ? "access-" : "sqlite-") + std::to_string(employees));
  if (!fs::exists(dir / "ARCHIVI" / "VDBASE.DAT")) {
    fs::remove_all(dir);
    // Generated in a child process, so that this process stays small.
    const pid_t pid = ::fork();
    if (pid == 0) {
      mbc::test::Installation inst(dir);
      mbc::test::DemoSpec spec;
      spec.employees = employees;
      spec.companies = (employees + kPerCompany - 1) / kPerCompany;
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

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writing `bytes` in lines of the export's length, then syncing: what no export of
// that output can beat.
double write_floor_seconds(const fs::path& dir, std::uintmax_t bytes) {
  const std::string line(5000, 'x');
  const auto start = Clock::now();
  std::FILE* f = std::fopen((dir / "floor.tmp").c_str(), "wb");
  for (std::uintmax_t written = 0; written < bytes; written += line.size())
    std::fwrite(line.data(), 1, line.size(), f);
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
  const double s = seconds_since(start);
  fs::remove(dir / "floor.tmp");
  return s;
}

// Reading every file the export may read (the archives folder: archives, repository
// files, databases) once, in blocks of 1 MiB, from the page cache.
double read_floor_seconds(const fs::path& archives) {
  std::vector<char> block(1 << 20);
  const auto start = Clock::now();
  for (const auto& e : fs::directory_iterator(archives)) {
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  return seconds_since(start);
}

// Reading one file whole, as read_floor_seconds reads it.
double read_file_seconds(const fs::path& file) {
  std::vector<char> block(1 << 20);
  const auto start = Clock::now();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  return seconds_since(start);
}

struct Result {
  double seconds = 0;
  double job_floor = 0;
  double one_read_floor = 0;
  double write_floor = 0;
  double peak_mb = 0;
};
// (database, kind, format, employees) -> figures
std::map<std::tuple<int, int, int, int>, Result> g_results;

constexpr const char* kKinds[] = {"individuale", "ditta"};
constexpr const char* kFormats[] = {"txt", "both"};

void BM_Export(benchmark::State& state) {
  const int db = static_cast<int>(state.range(0));
  const int kind = static_cast<int>(state.range(1));
  const int format = static_cast<int>(state.range(2));
  const int employees = static_cast<int>(state.range(3));
  const fs::path dir = installation(db == 0 ? DbKind::Jet : DbKind::Sqlite, employees);
  mbc::test::Installation inst(dir);
  std::uintmax_t bytes = 0;
  double seconds = 0;
  // The machine's speed changes from one minute to the next: each text export, and
  // each floor, is the fastest of five runs (a workbook export, seconds long, runs once).
  const int runs = format == 0 ? 5 : 1;
  double peak_kb = 0;
  for (auto _ : state) {
    for (int run = 0; run < runs; ++run) {
      fs::remove_all(inst.programs() / "DATACEDO");
      // The files of the runs before (a workbook run writes hundreds of megabytes) are
      // on disk before this one starts: its syncs wait for its own bytes only.
      ::sync();
      auto env = inst.environment();
      env["SOURCE_DATE_EPOCH"] = "1765497600";
      const auto start = Clock::now();
      const pid_t pid = ::fork();
      if (pid == 0) {
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(MBC_CLI_PATH, MBC_CLI_PATH, "export", "--yes", "--kind", kKinds[kind], "--format",
                kFormats[format], static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      rusage usage{};
      ::wait4(pid, &status, 0, &usage);
      const double took = seconds_since(start);
      if (run == 0 || took < seconds) seconds = took;
      peak_kb = std::max(peak_kb, static_cast<double>(usage.ru_maxrss));
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("export failed");
    }
    state.SetIterationTime(seconds);
    bytes = bytes_in(inst.programs() / "DATACEDO");
  }
  Result r;
  r.seconds = seconds;
  double read_floor = 0;
  double employees_read = 0;
  const fs::path employee_archive = dir / "ARCHIVI" / mbc::test::kEmployeeFileName;
  for (int run = 0; run < 5; ++run) {
    const double w = write_floor_seconds(inst.programs(), bytes);
    const double rd = read_floor_seconds(dir / "ARCHIVI");
    const double e = read_file_seconds(employee_archive);
    if (run == 0 || w < r.write_floor) r.write_floor = w;
    if (run == 0 || rd < read_floor) read_floor = rd;
    if (run == 0 || e < employees_read) employees_read = e;
  }
  // The export's three passes over the list (the list, the check after it, the rows)
  // each read every employee's record: the archive twice more than read_floor_seconds
  // reads it.
  r.one_read_floor = read_floor + r.write_floor;
  r.job_floor = r.one_read_floor + 2 * employees_read;
  r.peak_mb = peak_kb / 1024.0;
  g_results[{db, kind, format, employees}] = r;
  state.counters["employees_per_s"] = employees / seconds;
  state.counters["peak_MB"] = r.peak_mb;
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["x_job_floor"] = seconds / r.job_floor;
  state.counters["x_one_read_floor"] = seconds / r.one_read_floor;
  state.counters["x_io_floor"] = seconds / r.write_floor;
}

void arguments(benchmark::internal::Benchmark* b) {
  for (int db = 0; db < 2; ++db)
    for (int kind = 0; kind < 2; ++kind) {
      for (const int n : kSizes) b->Args({db, kind, 0, n});
      b->Args({db, kind, 1, kSizes[2]});
    }
}
BENCHMARK(BM_Export)
    ->Apply(arguments)
    ->ArgNames({"sqlite", "summary", "xlsx", "employees"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The README's table: one line per database, kind and format measured.
void print_table() {
  if (g_results.empty()) return;
  std::printf(
      "\n| database | rows | file | employees | seconds | employees/s | x job floor | "
      "x one-read floor | x output floor | peak MB | slope / average |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& [key, r] : g_results) {
    const auto [db, kind, format, employees] = key;
    std::string slope = "";
    if (employees == kSizes[2]) {
      // Seconds per employee added between the smallest and the largest size, against
      // the largest size's seconds per employee.
      const auto small = g_results.find({db, kind, format, kSizes[0]});
      if (small != g_results.end()) {
        const double per_added = (r.seconds - small->second.seconds) / (kSizes[2] - kSizes[0]);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", per_added / (r.seconds / employees));
        slope = text;
      }
    }
    std::printf("| %s | %s | %s | %d | %.2f | %.0f | %.1f | %.1f | %.1f | %.0f | %s |\n",
                db == 0 ? "Access" : "SQLite", kind == 0 ? "individual" : "per company",
                format == 0 ? ".TXT" : ".TXT + .xlsx", employees, r.seconds, employees / r.seconds,
                r.seconds / r.job_floor, r.seconds / r.one_read_floor, r.seconds / r.write_floor,
                r.peak_mb, slope.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  return 0;
}
