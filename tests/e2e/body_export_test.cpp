// Payslip bodies end to end: a summary whose rows pass 300 body lines, and an
// installation without its formulas archive, on Access and on SQLite databases.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/demo_installation.h"
#include "support/process.h"
#include "support/row_columns.h"
#include "support/standard_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::DbKind;
using test::lines_of;

class BodyExportTest : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    root = test::make_temp_dir("mbc-body-export");
    inst = std::make_unique<test::Installation>(root);
    test::write_demo_installation(*inst, test::long_summary_spec(GetParam()));
  }
  void TearDown() override { fs::remove_all(root); }

  test::ProcessResult run(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"export", "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto env = inst->environment();
    env["SOURCE_DATE_EPOCH"] = "1765497600";
    return test::run_cli(args, env);
  }
  fs::path out_dir() const { return inst->programs() / "DATACEDO"; }

  fs::path root;
  std::unique_ptr<test::Installation> inst;
};

TEST_P(BodyExportTest, SummaryRowOfMoreThan300LinesIsWrittenWholeAndReported) {
  const auto r = run({"--kind", "ditta"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(test::read_file(out_dir() / "RIEPD001112026.TXT"));
  ASSERT_EQ(lines.size(), 59u);  // the titles, 60 employees less one without a stored payslip and a
                                 // partner the payroll does not process
  const auto first = test::columns_of(lines[1]);
  const auto last = test::columns_of(lines.back());
  const long first_count = std::stol(first[40]);
  const long last_count = std::stol(last[40]);
  ASSERT_LT(first_count, 300);
  ASSERT_GT(last_count, 300);
  // Every line beyond the 300th adds its six fields: the tail starts later.
  EXPECT_EQ(last.size(), first.size() + static_cast<std::size_t>(6 * (last_count - 300)));
  // The summary's annotation lines read "ZZZ" in the file and come after the pay items.
  const auto group = [&](long k) { return last[static_cast<std::size_t>(41 + 6 * (k - 1))]; };
  EXPECT_EQ(group(1).substr(0, 4), "001 ");
  EXPECT_EQ(group(last_count - 2).substr(0, 4), "ZZZ ");
  EXPECT_EQ(group(last_count), "nnn VAR.RETRIBUTIVE SU MM PR.");

  // Said once for the file, and counted with the warnings.
  const std::string warning = "Verdemar: Nel file RIEPD001112026.TXT la riga della ditta 001 ha ";
  const auto at = r.err.find(warning);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos);
  EXPECT_NE(r.err.find(" righe di corpo, oltre le 300 previste: le colonne che seguono stanno "
                       "pi\xC3\xB9 a destra dei loro titoli.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("  avvisi: 1\n"), std::string::npos) << r.out;
}

TEST_P(BodyExportTest, MissingFormulasArchiveStopsBeforeWritingAnything) {
  fs::remove(inst->archives() / "VDFORMUL.DAT");
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  const std::string message = "Verdemar: L'archivio formule non esiste.\n";
  const auto at = r.err.find(message);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << "said once";
  EXPECT_EQ(r.err.find("terminato"), std::string::npos);
  EXPECT_TRUE(!fs::exists(out_dir()) || fs::is_empty(out_dir()));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, BodyExportTest,
                         ::testing::Values(DbKind::Jet, DbKind::Sqlite), [](const auto& p) {
                           return p.param == DbKind::Jet ? "Access" : "SQLite";
                         });

}  // namespace
}  // namespace mbc
