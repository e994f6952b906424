#include "cli/dump_db.h"

#include <gtest/gtest.h>

#include <sstream>

#include "databases/db_fixtures.h"

namespace mbc::test {
namespace {

struct DumpRun {
  int status;
  std::string out, err;
};

DumpRun dump(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_dump_db(args, out, err);
  return {status, out.str(), err.str()};
}

class DumpDb : public ::testing::TestWithParam<DbKind> {};

TEST_P(DumpDb, ListsTablesAndPrintsRows) {
  ScratchDir dir;
  const auto file = (dir.path() / "VDPRES.MDB").string();
  write_database(GetParam(), file, presence_tables());
  DumpRun r = dump({file});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("FESTIVITA\n  FEST_0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  CHIAVE: PRES_0, PRES_1\n"), std::string::npos) << r.out;

  r = dump({file, "giustificativi"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "GIUS_0;GIUS_1;GIUS_2\n"
            "7;Permesso retribuito;P\n"
            "12;Malattia \xE2\x80\x94 perch\xC3\xA9 ?;A\n");
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Backends, DumpDb, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) { return std::string(kind_name(p.param)); });

TEST(DumpDbErrors, UsageAndClearErrors) {
  EXPECT_EQ(dump({}).status, 2);
  EXPECT_EQ(dump({"a", "b", "c"}).err, "usage: mbcedoxls-cli dump-db FILE [TABLE]\n");
  ScratchDir dir;
  const auto missing = (dir.path() / "NONE.MDB").string();
  DumpRun r = dump({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "dump-db: Impossibile trovare il database (" + missing + ")\n");
  const auto file = (dir.path() / "VDPRES.MDB").string();
  write_jet_database(file, presence_tables());
  r = dump({file, "NESSUNA"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "dump-db: Impossibile trovare la tabella di input o la query (NESSUNA, " + file +
                       ")\n");
}

}  // namespace
}  // namespace mbc::test
