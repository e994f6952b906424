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

// "File scritti:" and each file with its rows, or "Nessun file scritto.": the files of an
// export's or a comparison's report.
template <class Files>
void add_file_lines(QStringList& out, const Files& files) {
  if (files.empty()) {
    out << QStringLiteral("Nessun file scritto.");
    return;
  }
  out << QStringLiteral("File scritti:");
  for (const auto& f : files)
    out << QStringLiteral("  %1: %2 righe").arg(QString::fromStdString(f.name)).arg(f.rows);
}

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
  // The same dialog over lines of another run (a comparison of two months).
  RunReportDialog(const MessageBoxRequest& closing, const QStringList& lines,
                  std::filesystem::path folder, QWidget* parent = nullptr);

  // How the folder is handed to the desktop; tests put their own in its place.
  static std::function<bool(const QUrl&)>& folder_opener();

 private:
  void open_folder();

  std::filesystem::path folder_;
};

}  // namespace mbc
