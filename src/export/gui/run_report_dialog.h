#pragma once
// What a run did, shown when it ends in place of the bare closing box: the closing
// message, the totals, then every file written with its rows, the employees left out
// and why, the notes and the warnings of the run, and a button that opens the output
// folder (or, where no file manager opens it, shows its path to copy).

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "export/export_window.h"
#include "gui/qt_interaction.h"

class QLabel;
class QLineEdit;

namespace mbc {

// The report's totals, each with its caption: files and rows written, employees
// written and left out, warnings.
std::vector<std::pair<QString, long>> report_totals(const ExportReport& report,
                                                    const std::vector<QString>& warnings);

// The report's lists, for people. A file not written is said once: by its warning when
// the run gave one, else in the notes.
QStringList report_lines(const ExportReport& report, const std::vector<QString>& warnings);

class RunReportDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Cedolino XLS";

  // `closing` is the run's closing message, its style choosing the icon.
  RunReportDialog(const MessageBoxRequest& closing, const ExportReport& report,
                  const std::vector<QString>& warnings, std::filesystem::path folder,
                  QWidget* parent = nullptr);

  // How the folder is handed to the desktop; tests put their own in its place.
  static std::function<bool(const QUrl&)>& folder_opener();

 private:
  void open_folder();

  std::filesystem::path folder_;
  QLabel* open_failed_ = nullptr;
  QLineEdit* folder_path_ = nullptr;
};

}  // namespace mbc
