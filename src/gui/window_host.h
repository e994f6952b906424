#pragma once
// Start-up's export window in the windowed program: frmCedoStpXLS shown modally, again
// while it has not set Uscita. What a slot of the window threw comes out of show_modal,
// after the window's loop has ended, for start-up to handle.

#include <functional>
#include <memory>

#include "databases/database.h"
#include "payslip/startup.h"

namespace mbc {

class FrmCedoStpXLS;
class QtInteraction;

class QtWindowHost : public ExportWindowHost {
 public:
  explicit QtWindowHost(QtInteraction& ui);
  ~QtWindowHost() override;

  bool show_modal(RunContext& ctx) override;
  void processing_record_read(RunContext& ctx) override;

  // Called once the window's loop runs, each time it is shown; it drives the window
  // (tests, screenshots) and must end with the window closed.
  std::function<void(FrmCedoStpXLS&)> on_shown;

 private:
  QtInteraction& ui_;
  std::unique_ptr<FrmCedoStpXLS> window_;
  std::shared_ptr<db::RowsReadAhead> attendance_ahead_;
};

}  // namespace mbc
