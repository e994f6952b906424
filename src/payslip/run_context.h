#pragma once
// Everything one run of the program holds: the shared library state, the payslip
// working set and the list of employees. Exactly one per run, passed by reference.

#include <string>
#include <vector>

#include "foundation/runtime.h"
#include "payslip/body_sources.h"
#include "payslip/extraction_list.h"
#include "payslip/working_set.h"

namespace mbc {

struct RunContext {
  explicit RunContext(Interaction& ui, Environment env = {}) : rt(ui, std::move(env)) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Runtime rt;
  WorkingSet ws;
  ElencoEstrazione elenco;
  BodySources body;
  // Employees start-up left out of the list for a damaged or missing record, for the
  // run's report.
  std::vector<DroppedEmployee> dropped;
  // Why the program ended early, for the command line (the windows end silently).
  std::string end_note;
};

}  // namespace mbc
