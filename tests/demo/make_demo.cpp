// Generates the demo installation: make_demo FOLDER [EMPLOYEES [COMPANIES]] [--sqlite]
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/demo_installation.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "uso: make_demo CARTELLA [DIPENDENTI [DITTE]] [--sqlite]\n";
    return 2;
  }
  mbc::test::DemoSpec spec;
  int positional = 0;
  // "--sqlite" may come anywhere after the folder; the first other argument sets the employees and
  // each later one overwrites the companies, so "make_demo d 40 --sqlite 5" gives 40 employees in
  // 5 companies on SQLite.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sqlite") {
      spec.databases = mbc::test::DbKind::Sqlite;
    } else if (positional++ == 0) {
      spec.employees = std::atoi(a.c_str());
    } else {
      spec.companies = std::atoi(a.c_str());
    }
  }
  // atoi gives 0 for text that is not a number, which fails the lower bounds; companies may not
  // outnumber employees.
  if (spec.employees < 1 || spec.employees > 9999 || spec.companies < 1 ||
      spec.companies > spec.employees) {
    std::cerr << "make_demo: numeri fuori misura\n";
    return 2;
  }
  mbc::test::Installation inst{std::filesystem::path(argv[1])};
  mbc::test::write_demo_installation(inst, spec);
  std::cout << "installazione dimostrativa in " << argv[1] << "\n";
  return 0;
}
