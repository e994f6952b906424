// The databases of a large installation: a presence database of 2,000 employees x
// 365 days (730,000 rows) with justifications and holidays, and a history database
// of 2,000 stored records of 15,000 characters, on both backends. Measured: the
// open (database, tables, the month's rows), every seek an export makes for all
// employees (31 presence seeks, the justification and holiday seeks of each day,
// one history seek with its record), the memory the open month holds, and the
// previous-years search; and one month's look-ups in a cumulative history of 2,000,000
// rows of other periods.
//
//   db_bench [--benchmark_filter=...]      fixtures are written once to
//                                          $TMPDIR/mbc_db_bench (kept between runs)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "databases/database.h"
#include "support/sqlite_writer.h"
#include "support/suite_tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mbc;
using mbc::test::cedstorico_table;
using mbc::test::ColumnType;
using mbc::test::DbKind;
using mbc::test::festivita_table;
using mbc::test::FixtureRow;
using mbc::test::FixtureTable;
using mbc::test::giustificativi_table;
using mbc::test::presenze_table;

constexpr int kEmployees = 2000;
constexpr int kDays = 365;
constexpr int kMonthDays = 31;  // March

std::string employee(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "001%07d", i % 10000000);
  return buf;
}

std::string date_of(int day_of_year) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int m = 0;
  while (day_of_year >= lengths[m]) day_of_year -= lengths[m++];
  char buf[32];
  std::snprintf(buf, sizeof buf, "2023%02d%02d", (m + 1) % 100, (day_of_year + 1) % 100);
  return buf;
}

std::vector<FixtureTable> presence_tables() {
  FixtureTable presenze = presenze_table();
  presenze.generated_rows = static_cast<std::size_t>(kEmployees) * kDays;
  presenze.generate = [](std::size_t n, FixtureRow& row) {
    const int e = static_cast<int>(n / kDays), d = static_cast<int>(n % kDays);
    row[0] = employee(e);
    row[1] = date_of(d);
    row[2] = "X";
    row[3] = (d % 7 < 5) ? "8:00" : "";
    if (d % 10 == 3) {
      row[4] = std::to_string(1 + (e + d) % 40);
      row[5] = "01:00";
    }
  };
  FixtureTable giust = giustificativi_table();
  for (int g = 1; g <= 40; ++g)
    giust.rows.push_back(
        {std::to_string(g), "Giustificativo " + std::to_string(g), g % 2 ? "P" : "A"});
  FixtureTable fest = festivita_table();
  fest.rows = {{"0101", "Capodanno"},    {"0106", "Epifania"},   {"0425", "Liberazione"},
               {"0501", "Lavoro"},       {"0602", "Repubblica"}, {"0815", "Ferragosto"},
               {"1101", "Ognissanti"},   {"1208", "Immacolata"}, {"1225", "Natale"},
               {"1226", "Santo Stefano"}};
  FixtureTable gruppi{"GRUPPI",
                      {{"GRUP_0", ColumnType::Text, 10}, {"GRUP_1", ColumnType::Text, 50}},
                      {"GRUP_0"},
                      {{"A", "Gruppo A"}}};
  return {presenze, gruppi, giust, fest};
}

std::vector<FixtureTable> history_tables() {
  FixtureTable t = cedstorico_table();
  t.generated_rows = kEmployees;
  t.generate = [](std::size_t n, FixtureRow& row) {
    const std::string code = employee(static_cast<int>(n));
    row[0] = code;
    row[1] = "202303";
    row[2] = "0";
    std::string record = "  " + code;
    while (record.size() < 15000) record += "Dati del dipendente \xC3\xA8 ";
    row[3] = record.substr(0, 15000);
  };
  return {t};
}

fs::path fixture(DbKind kind, const char* name, std::vector<FixtureTable> (*tables)()) {
  const fs::path dir = fs::temp_directory_path() / "mbc_db_bench";
  fs::create_directories(dir);
  const fs::path file = dir / (std::string(kind == DbKind::Jet ? "jet_" : "sqlite_") + name);
  if (!fs::exists(file)) {
    const fs::path tmp = file.string() + ".tmp";
    mbc::test::write_database(kind, tmp, tables());
    fs::rename(tmp, file);
  }
  return file;
}

long rss_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct Export {
  std::unique_ptr<db::Database> presence, history;
  std::unique_ptr<db::Table> presenze, giust, fest, gruppi, stored;
};

Export open_all(DbKind kind) {
  Export x;
  x.presence = db::Database::open(fixture(kind, "VDPRES.MDB", presence_tables));
  x.presenze = x.presence->open_table("PRESENZE");
  x.gruppi = x.presence->open_table("GRUPPI");
  x.giust = x.presence->open_table("GIUSTIFICATIVI");
  x.fest = x.presence->open_table("FESTIVITA");
  x.history = db::Database::open(fixture(kind, "VD202303.MDB", history_tables));
  x.stored = x.history->open_table("CEDSTORICO");
  x.presenze->restrict_key(1, "202303");
  // The first seeks read the rows they need.
  x.presenze->seek({employee(0), "20230301"});
  x.giust->seek({"1"});
  x.fest->seek({"0301"});
  x.stored->seek({employee(0), "202303", "0"});
  return x;
}

// Every lookup of one export: returns the number of seeks made.
long run_export(Export& x, benchmark::State* state, std::size_t& bytes) {
  long seeks = 0;
  for (int e = 0; e < kEmployees; ++e) {
    const std::string code = employee(e);
    if (x.stored->seek({code, "202303", "0"})) {
      if (state) state->PauseTiming();  // reading the record is file access, not a seek
      bytes += x.stored->field("CED_DIPE").size();
      if (state) state->ResumeTiming();
    }
    ++seeks;
    for (int d = 1; d <= kMonthDays; ++d) {
      char date[32], mmdd[32];
      std::snprintf(date, sizeof date, "202303%02d", d);
      std::snprintf(mmdd, sizeof mmdd, "03%02d", d);
      ++seeks;
      x.fest->seek({mmdd});
      ++seeks;
      if (!x.presenze->seek({code, date})) continue;
      const std::string g = x.presenze->field("PRES_4");
      bytes += x.presenze->field("PRES_3").size();
      if (!g.empty()) {
        ++seeks;
        if (x.giust->seek({g})) bytes += x.giust->field("GIUS_2").size();
      }
    }
  }
  return seeks;
}

void BM_Open(benchmark::State& state, DbKind kind) {
  fixture(kind, "VDPRES.MDB", presence_tables);
  fixture(kind, "VD202303.MDB", history_tables);
  // Freed memory stays in the process, so later iterations grow less: the
  // figures are the largest growth seen.
  long held = 0, peak = 0;
  for (auto _ : state) {
    const long before = rss_kib("VmRSS:");
    reset_peak();
    Export x = open_all(kind);
    held = std::max(held, rss_kib("VmRSS:") - before);
    peak = std::max(peak, rss_kib("VmHWM:") - before);
    benchmark::DoNotOptimize(x.presenze.get());
  }
  state.counters["held_MiB"] = static_cast<double>(held) / 1024.0;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

void BM_ExportSeeks(benchmark::State& state, DbKind kind) {
  Export x = open_all(kind);
  std::size_t bytes = 0;
  long seeks = 0;
  for (auto _ : state) seeks += run_export(x, &state, bytes);
  benchmark::DoNotOptimize(bytes);
  state.counters["seek"] = benchmark::Counter(
      static_cast<double>(seeks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StoredRecord(benchmark::State& state, DbKind kind) {
  Export x = open_all(kind);
  int e = 0;
  for (auto _ : state) {
    x.stored->seek({employee(e), "202303", "0"});
    benchmark::DoNotOptimize(x.stored->field("CED_DIPE"));
    e = (e + 1) % kEmployees;
  }
}

// The previous-years search as the export makes it for each employee of an earlier
// year's payslip: company prefix, fiscal code inside the stored record, period, kind.
// The first search reads what the conditions need; the figure is a later one.
void BM_PreviousYearsSearch(benchmark::State& state, DbKind kind) {
  Export x = open_all(kind);
  auto search = [&](int e) {
    db::Query q;
    q.table = "CEDSTORICO";
    q.where = {{"KDIPENDENTE", 1, 3, employee(e).substr(0, 3)},
               {"CED_DIPE", 48, 16, "RSSMRA80A01H501U"},
               {"KPERIODO", 1, 6, "202303"},
               {"KTIPOELAB", 1, -1, "0"}};
    q.order_by = "KPERIODO";
    q.select = {"KDIPENDENTE"};
    return x.history->query(q).record_count;
  };
  search(0);
  int e = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(search(e));
    e = (e + 1) % kEmployees;
  }
}

// A cumulative history: 2,000,000 rows of other periods (50,000 employees over 40 months,
// the month's 39 employees among them) and the month's 39 stored records. One run's
// look-ups: the file opened, the table restricted to the month, 39 records read.
constexpr int kCumulativeEmployees = 50000;
constexpr int kCumulativeMonths = 40;
constexpr int kMonthEmployees = 39;

std::vector<FixtureTable> cumulative_history_tables() {
  FixtureTable t = cedstorico_table();
  t.generated_rows =
      static_cast<std::size_t>(kCumulativeEmployees) * kCumulativeMonths + kMonthEmployees;
  t.generate = [](std::size_t n, FixtureRow& row) {
    const auto month = static_cast<int>(n / kCumulativeEmployees);
    const auto e = static_cast<int>(n % kCumulativeEmployees);
    row[0] = employee(e);
    row[2] = "0";
    if (month == kCumulativeMonths) {  // the month's own records, written last
      row[1] = "202403";
      std::string record = "  " + employee(e);
      while (record.size() < 15000) record += "Dati del dipendente \xC3\xA8 ";
      row[3] = record.substr(0, 15000);
      return;
    }
    char period[16];
    std::snprintf(period, sizeof period, "%04d%02d", 2020 + month / 12, month % 12 + 1);
    row[1] = period;
    row[3] = std::string(period) + " " + employee(e) + std::string(70, '.');
  };
  return {t};
}

void BM_CumulativeHistoryMonth(benchmark::State& state, DbKind kind, bool through_index) {
  const fs::path file = fixture(kind, "VD202403_CUMULATIVE.MDB", cumulative_history_tables);
  long peak = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const long before = rss_kib("VmRSS:");
    reset_peak();
    auto db = db::Database::open(file);
    auto stored = db->open_table("CEDSTORICO");
    stored->restrict_key(1, "202403");
    // Without it the table's month is read from the whole file, as before the index.
    if (through_index) stored->expect_seeks(kMonthEmployees);
    for (int e = 0; e < kMonthEmployees; ++e)
      if (stored->seek({employee(e), "202403", "0"})) bytes += stored->field("CED_DIPE").size();
    peak = std::max(peak, rss_kib("VmHWM:") - before);
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK_CAPTURE(BM_Open, Jet, DbKind::Jet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Open, Sqlite, DbKind::Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportSeeks, Jet, DbKind::Jet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportSeeks, Sqlite, DbKind::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StoredRecord, Jet, DbKind::Jet)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoredRecord, Sqlite, DbKind::Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreviousYearsSearch, Jet, DbKind::Jet)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreviousYearsSearch, Sqlite, DbKind::Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CumulativeHistoryMonth, Jet, DbKind::Jet, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CumulativeHistoryMonth, JetRowsReadWhole, DbKind::Jet, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CumulativeHistoryMonth, Sqlite, DbKind::Sqlite, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
