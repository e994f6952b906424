/*
 * Prepares the standard streams, gets the arguments from the platform layer and returns run_cli's
 * status. Any exception escaping these steps becomes one "Errore" line with its number and
 * description on stderr, and status 1.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/platform.h"

int main(int argc, char** argv) {
  try {
    mbc::platform::prepare_standard_streams();
    const std::vector<std::string> args = mbc::platform::arguments(argc, argv);
    return mbc::run_cli(args, std::cout, std::cerr);
  } catch (...) {
    // Outside a run (the commands around it): still a message and status 1.
    const auto report = mbc::describe_current_exception();
    std::cerr << "mbcedoxls-cli: Errore " << report.number << " "
              << mbc::cp1252_to_utf8(report.description) << "\n";
    return 1;
  }
}
