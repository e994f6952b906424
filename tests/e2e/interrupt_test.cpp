// Ctrl+C and SIGTERM sent to a running export: the run stops between two employees,
// keeps every file it finished whole and reported, leaves no temporary and no part of
// the file it was filling, and ends with status 130 and a report that says so.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/safe_files.h"
#include "support/demo_installation.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/row_columns.h"
#include "support/standard_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The output files under their final names (no temporary, no lock file).
std::vector<std::string> finished_files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".TXT") && !is_output_temporary(name)) names.push_back(name);
  }
  return names;
}

TEST(Interrupt, ASignalStopsTheExportBetweenEmployeesWithWholeFiles) {
  const test::TempDir demo("mbc-interrupt-demo");
  {
    test::Installation inst(demo.path());
    test::DemoSpec spec;
    spec.employees = 3000;
    spec.companies = 8;
    spec.databases = test::DbKind::Sqlite;
    test::write_demo_installation(inst, spec);
  }
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    const test::TempDir dir("mbc-interrupt");
    fs::copy(demo.path(), dir.path(), fs::copy_options::recursive);
    test::Installation inst(dir.path());
    test::declare_standard_files(inst);
    test::RepositoryFiles::standard().write(inst);
    inst.put_stored_settings(inst.archives().string(), inst.programs().string());
    const fs::path out = inst.programs() / "DATACEDO";
    const fs::path report = dir.path() / "report.json";

    // Sent once the first company's file is in place: the run is filling a later one.
    const auto r = test::run_cli_signalled(
        {"export", "--yes", "--report", report.string()}, inst.environment(),
        [&] { return !finished_files(out).empty(); }, signal_number);

    ASSERT_TRUE(r.signalled) << r.err;
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(has(r.err,
                    "mbcedoxls-cli: interruzione richiesta: la creazione si ferma dopo il "
                    "dipendente in corso"))
        << r.err;
    EXPECT_TRUE(has(r.err, "Verdemar: Creazione interrotta su richiesta dopo ")) << r.err;
    EXPECT_TRUE(has(r.out, "\n  interrotto su richiesta (Ctrl+C o SIGTERM)\n")) << r.out;
    const std::string json = test::read_file(report);
    EXPECT_TRUE(has(json, "\"status\": 130,")) << json;
    EXPECT_TRUE(has(json, "\"completed\": false,")) << json;
    EXPECT_TRUE(has(json, "\"interrupted\": true,")) << json;

    // Every file left is reported with its rows and whole; some companies were not reached.
    const auto left = finished_files(out);
    EXPECT_GE(left.size(), 1u);
    EXPECT_LT(left.size(), 8u);
    for (const auto& name : left) {
      const auto lines = test::lines_of(test::read_file(out / name));
      const std::string line =
          "  file " + (out / name).string() + ": " + std::to_string(lines.size() - 1) + " righe\n";
      EXPECT_TRUE(has(r.out, line)) << line << r.out;
      EXPECT_EQ(lines.front().substr(0, 26), "MATR.DIP.;RAGIONE SOCIALE;") << name;
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out, ec))
      EXPECT_FALSE(is_output_temporary(e.path().filename().string())) << e.path();
  }
}

}  // namespace
}  // namespace mbc
