#pragma once
// End-to-end tests on the demo installation, one per database kind: each test gets a
// fresh copy of a template made once per kind, and runs the real command line on it.
// The copies and the templates go when the tests are done.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/demo_installation.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"

namespace mbc::test {

class DemoExportTest : public ::testing::TestWithParam<DbKind> {
 protected:
  static std::filesystem::path template_for(DbKind kind) {
    auto& dir = templates()[kind];
    if (!dir) {
      dir = std::make_unique<TempDir>("mbc-demo-template");
      Installation inst(dir->path());
      DemoSpec spec;
      spec.databases = kind;
      write_demo_installation(inst, spec);
    }
    return dir->path();
  }
  static void TearDownTestSuite() { templates().clear(); }
  static std::map<DbKind, std::unique_ptr<TempDir>>& templates() {
    static std::map<DbKind, std::unique_ptr<TempDir>> made;
    return made;
  }

  void SetUp() override {
    root = make_temp_dir("mbc-export");
    test::copy_tree(template_for(GetParam()), root);
    inst = std::make_unique<Installation>(root);
    declare_standard_files(*inst);
    RepositoryFiles::standard().write(*inst);
    inst->put_stored_settings(inst->archives().string(), inst->programs().string());
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // `export --yes` with `extra`, on a fixed date (12/12/2025).
  ProcessResult run(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"export", "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto env = inst->environment();
    env["SOURCE_DATE_EPOCH"] = "1765497600";
    return run_cli(args, env);
  }
  std::filesystem::path out_dir() const { return inst->programs() / "DATACEDO"; }

  std::filesystem::path root;
  std::unique_ptr<Installation> inst;
};

}  // namespace mbc::test
