// A comparison of two months against one export of the same kind, at 9,999 employees
// (250 to a company, payslips of 10 to 40 items, company summaries past 300 body
// lines), on Access and on SQLite databases. Both run the real command-line program
// (text files); each figure is the fastest of three runs. The comparison builds every
// payslip twice (one month each) where the export builds it once and adds the day grid:
// the bound is 2.5 times the export. At the end it prints the table the README shows.
//
//   compare_bench [--benchmark_filter=...]   installations are generated once into
//                                            $TMPDIR/mbc_compare_bench_v1 (kept between runs)

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "support/demo_installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"

namespace {

namespace fs = std::filesystem;
using mbc::test::DbKind;
using Clock = std::chrono::steady_clock;

constexpr int kEmployees = 9999;
constexpr int kPerCompany = 250;
constexpr double kBound = 2.5;

// October beside the demo's November: the same payslips, every seventh employee's net
// pay up by a twentieth.
void write_october(mbc::test::Installation& inst, DbKind kind, int companies) {
  auto employees =
      std::make_shared<std::string>(mbc::test::read_file(inst.file_path(mbc::test::kEmployees)));
  const auto length = static_cast<std::size_t>(inst.record_length(mbc::test::kEmployees));
  mbc::test::FixtureTable t = mbc::test::cedstorico_table();
  t.generated_rows = kEmployees;
  t.generate = [employees, length, companies](std::size_t index, mbc::test::FixtureRow& row) {
    const int n = static_cast<int>(index) + 1;
    std::string r = employees->substr(index * length, length);
    if (n % 7 == 0) mbc::test::set_number(r, mbc::MBREPOSITORY::Q173, (1534.27 + n) * 1.05);
    const int company = 1 + (n - 1) * companies / kEmployees;
    char key[32];
    std::snprintf(key, sizeof key, "%03d%03d%04d", company, company == 1 ? 1 + n % 2 : 1, n);
    row = {key, "202610", "0", mbc::cp1252_to_utf8(r)};
  };
  mbc::test::write_database(kind, inst.archives() / "VD202610.MDB", {t});
}

fs::path installation(DbKind kind) {
  const fs::path dir = fs::temp_directory_path() / "mbc_compare_bench_v1" /
                       (kind == DbKind::Jet ? "access" : "sqlite");
  if (!fs::exists(dir / "ARCHIVI" / "VD202610.MDB")) {
    fs::remove_all(dir);
    // Generated in a child process, so that this process stays small.
    const pid_t pid = ::fork();
    if (pid == 0) {
      mbc::test::Installation inst(dir);
      mbc::test::DemoSpec spec;
      spec.employees = kEmployees;
      spec.companies = (kEmployees + kPerCompany - 1) / kPerCompany;
      spec.databases = kind;
      spec.varied_formulas = 500;
      mbc::test::write_demo_installation(inst, spec);
      write_october(inst, kind, spec.companies);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  return dir;
}

// The fastest of three runs of the command line with `args`; negative when one failed.
double fastest(const mbc::test::Installation& inst, const char* command, const char* kind) {
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    fs::remove_all(inst.programs() / "DATACEDO");
    ::sync();
    const auto env = inst.environment();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(MBC_CLI_PATH, MBC_CLI_PATH, command, "--yes", "--kind", kind,
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (best < 0 || took < best) best = took;
  }
  return best;
}

constexpr const char* kKinds[] = {"individuale", "ditta"};
// (database, kind) -> (export seconds, compare seconds)
std::map<std::pair<int, int>, std::pair<double, double>> g_results;

void BM_CompareAgainstExport(benchmark::State& state) {
  const int db = static_cast<int>(state.range(0));
  const int kind = static_cast<int>(state.range(1));
  const mbc::test::Installation inst(installation(db == 0 ? DbKind::Jet : DbKind::Sqlite));
  double exported = 0;
  double compared = 0;
  for (auto _ : state) {
    exported = fastest(inst, "export", kKinds[kind]);
    compared = fastest(inst, "compare", kKinds[kind]);
    if (exported < 0 || compared < 0) state.SkipWithError("a run failed");
    state.SetIterationTime(compared);
  }
  g_results[{db, kind}] = {exported, compared};
  state.counters["export_s"] = exported;
  state.counters["x_export"] = compared / exported;
}
BENCHMARK(BM_CompareAgainstExport)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"sqlite", "summary"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void print_table() {
  if (g_results.empty()) return;
  std::printf(
      "\n| database | kind | employees | export s | compare s | x export | bound |\n"
      "|---|---|---|---|---|---|---|\n");
  for (const auto& [key, r] : g_results) {
    const double ratio = r.second / r.first;
    std::printf("| %s | %s | %d | %.2f | %.2f | %.2f | %s |\n",
                key.first == 0 ? "Access" : "SQLite", kKinds[key.second], kEmployees, r.first,
                r.second, ratio, ratio <= kBound ? "<= 2.5, met" : "<= 2.5, **over**");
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
