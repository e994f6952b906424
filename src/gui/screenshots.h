#pragma once
// Pictures of the two windows for the documentation, made by the real program: the
// export window as it opens, then the calendar opened from its payslip button. Both are
// saved as PNG files into a folder and the windows are closed, as after "Uscita".

#include <QString>

namespace mbc {

class FrmCedoStpXLS;

// Saves export-window.png and calendar-window.png into `folder`; false when a picture
// could not be saved.
bool take_screenshots(FrmCedoStpXLS& window, const QString& folder);

}  // namespace mbc
