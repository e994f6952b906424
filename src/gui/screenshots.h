#pragma once
// Pictures of the windows for the documentation, made by the real program: the export
// window as it opens, the calendar opened from its payslip button, then the report of a
// run of the window's choices (the run is real: it writes its files). Each is saved as
// a PNG file into a folder; the program then ends, as after a run.

#include <QString>

namespace mbc {

class FrmCedoStpXLS;

// Saves export-window.png, calendar-window.png and report-dialog.png into `folder`;
// false when a picture could not be saved.
bool take_screenshots(FrmCedoStpXLS& window, const QString& folder);

}  // namespace mbc
