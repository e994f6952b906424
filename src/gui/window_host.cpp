/*
 * Shows the export window modally for start-up. The window is created on the first show with the
 * read-ahead attendance rows, and it is reused until it sets Uscita or a slot fails.
 */
#include "gui/window_host.h"

#include <QTimer>
#include <exception>

#include "export/attendance_read_ahead.h"
#include "export/gui/frm_cedo_stp_xls.h"
#include "gui/qt_interaction.h"

namespace mbc {

QtWindowHost::QtWindowHost(QtInteraction& ui) : ui_(ui) {}

QtWindowHost::~QtWindowHost() = default;

void QtWindowHost::processing_record_read(RunContext& ctx) {
  attendance_ahead_ = read_attendance_ahead(ctx);
}

bool QtWindowHost::show_modal(RunContext& ctx) {
  if (!window_) {
    window_ = std::make_unique<FrmCedoStpXLS>(ctx, ui_);
    // The move hands the read-ahead only to the first window created.
    window_->core().attendance_ahead = std::move(attendance_ahead_);
  }
  if (on_shown) {
    FrmCedoStpXLS* window = window_.get();
    // Zero-delay timer, so on_shown runs inside exec's event loop once the window is up.
    QTimer::singleShot(0, window, [this, window] { on_shown(*window); });
  }
  window_->exec();
  const std::exception_ptr failure = window_->take_failure();
  const bool uscita = window_->core().Uscita;
  // The window is gone before start-up handles what it threw, or closes the files.
  if (uscita || failure) window_.reset();
  if (failure) std::rethrow_exception(failure);
  return uscita;
}

}  // namespace mbc
