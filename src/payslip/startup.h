#pragma once
// Start-up: settings, processing record, fixed data, the list of employees, then the
// export window shown again and again until it says the user is done.

#include "payslip/run_context.h"

namespace mbc {

// What start-up shows once the list is ready: the export window in the windowed
// program, one export run on the command line.
class ExportWindowHost {
 public:
  virtual ~ExportWindowHost() = default;
  // Shows the export window modally; returns its Uscita flag once it is dismissed.
  virtual bool show_modal(RunContext& ctx) = 0;
  // Called once the processing record is read, before the list of employees is built:
  // what the window's run will need may start being read meanwhile.
  virtual void processing_record_read(RunContext& /*ctx*/) {}
};

// MAIN: returns the process exit status (0 normal end, 1 a stopping message or an error).
int MAIN(RunContext& ctx, ExportWindowHost& window);

// LibLeggiDataElaborazione: the processing record into the working set; false (after
// its message) when the record is missing.
bool LibLeggiDataElaborazione(RunContext& ctx);

// FINEPROGRAMMA: every archive file closed.
void FINEPROGRAMMA(RunContext& ctx);

}  // namespace mbc
