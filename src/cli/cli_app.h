#pragma once
// The headless program: global options, commands, exit statuses.

#include <iosfwd>
#include <string>
#include <vector>

namespace mbc {

// Runs the command line; returns the exit status (0 done, 1 stopped by a message or an
// error, 2 bad usage).
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mbc
