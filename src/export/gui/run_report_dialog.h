#pragma once
// What a run did, shown when it ends in place of the bare closing box: the closing
// message, every file written with its rows, the employees left out and why, the notes
// and the warnings of the run, and a button that opens the output folder.

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <vector>

#include "export/export_window.h"
#include "gui/qt_interaction.h"

class QPlainTextEdit;

namespace mbc {

// The report's lines, for people.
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
};

}  // namespace mbc
