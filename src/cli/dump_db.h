#pragma once
// "dump-db": what an Access or SQLite file holds, for support staff and tests. No
// start-up, no lock; the file is opened read-only.
//
//   dump-db FILE          every table: its row count, columns with their types, and
//                         indexes (name, columns, primary / unique)
//   dump-db FILE TABLE    the table's rows as ';'-separated lines with RFC 4180 quoting
//                         (CR LF line ends), column names first: text in UTF-8 as the
//                         file holds it, binary values in hexadecimal, dates decoded
//                         over the engine's whole range; a NULL is the marker of
//                         --null (empty by default), an empty text is "", and a text
//                         equal to the marker is quoted

#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"

namespace mbc {

// The options of dump-db, for the command line's help and parser.
std::span<const OptionSpec> dump_db_options();

// `args` are the words after "dump-db". Returns 0 on success, 1 on an error (Italian
// lines on `err`), 2 on wrong usage.
int run_dump_db(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mbc
