#pragma once
// Pictures of the windows for the documentation, made by the real program: the export
// window as it opens, the calendar opened from its payslip button, and the dialog of
// "Confronta…". They are saved as PNG files into a folder and the windows are closed,
// as after "Uscita".

#include <QString>

namespace mbc {

class FrmCedoStpXLS;

// Saves export-window.png, calendar-window.png and compare-window.png into `folder`;
// false when a picture could not be saved.
bool take_screenshots(FrmCedoStpXLS& window, const QString& folder);

}  // namespace mbc
