#pragma once
// "dump-db": what the program sees in an Access or SQLite file, for support staff
// and tests. No start-up, no lock.
//
//   dump-db FILE          the tables, their columns and the columns of "CHIAVE"
//   dump-db FILE TABLE    the table's rows, column names first, values separated
//                         by ";", as the program reads them (after the conversion
//                         to Windows-1252), written as UTF-8

#include <ostream>
#include <string>
#include <vector>

namespace mbc {

// `args` are the words after "dump-db". Returns 0 on success, 1 on an error (one
// line on `err`), 2 on wrong usage.
int run_dump_db(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mbc
