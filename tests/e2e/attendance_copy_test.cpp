// The attendance database copied from its model, in an archives folder that other
// workstations may share: what a run killed during the copy left there is removed by
// the next run and named in its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/safe_files.h"
#include "support/demo_export_test.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::DbKind;

using AttendanceCopyTest = test::DemoExportTest;

TEST_P(AttendanceCopyTest, AKilledCopyIsRemovedAndNoted) {
  fs::rename(inst->archives() / "VDPRES.MDB", inst->archives() / "VDPREXXX.MDB");
  std::ofstream(inst->archives() / ".VDPRES.MDB.mbctmpQx7Lp2") << "half";
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  nota: rimosso .VDPRES.MDB.mbctmpQx7Lp2 dalla cartella degli archivi: "
                       "copia del database delle presenze di un'esecuzione interrotta\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(test::read_file(inst->archives() / "VDPRES.MDB"),
            test::read_file(inst->archives() / "VDPREXXX.MDB"));
  for (const auto& e : fs::directory_iterator(inst->archives()))
    EXPECT_FALSE(is_temporary_of(e.path().filename().string(), "VDPRES.MDB")) << e.path();
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, AttendanceCopyTest,
                         ::testing::Values(DbKind::Jet, DbKind::Sqlite), [](const auto& p) {
                           return p.param == DbKind::Jet ? "Access" : "SQLite";
                         });

}  // namespace
}  // namespace mbc
