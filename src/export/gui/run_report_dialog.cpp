/*
 * Turns an ExportReport and the run's warnings into what the end of a run shows. report_totals
 * counts the outputs, and report_lines writes the lists as text. The RunReportDialog constructor
 * lays both out under the closing message with its icon. Opening the folder goes through the
 * replaceable folder_opener; when that returns false, open_folder shows a path field that starts
 * hidden.
 */
#include "export/gui/run_report_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string_view>

namespace mbc {
namespace {

QString qt(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// Newlines become spaces and the ends are trimmed, so a warning of several lines keeps one line in
// the details list.
QString one_line(QString text) {
  return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

// "CEDO001112026" of "CEDO001112026.TXT" or "CEDO001112026.xlsx": one output, two forms.
std::string_view stem(std::string_view name) {
  // Only the last dot counts, so "A.B.TXT" gives "A.B"; with no dot, rfind gives npos and substr
  // keeps the whole name.
  return name.substr(0, name.rfind('.'));
}

}  // namespace

// "File scritti" counts every file, but rows are added once per stem: "X.TXT" and "X.xlsx" with
// 120 rows each give 2 files and 120 rows, not 240.
std::vector<std::pair<QString, long>> report_totals(const ExportReport& report,
                                                    const std::vector<QString>& warnings) {
  // The views point into the names held by `report`, which outlives this call.
  std::set<std::string_view> outputs;
  long rows = 0;
  for (const auto& f : report.files)
    if (outputs.insert(stem(f.name)).second) rows += f.rows;
  long employees = 0;
  // A written employee counts only when the stem of its file is among the files written; an entry
  // whose file has no match adds nothing.
  for (const auto& w : report.written) employees += outputs.count(stem(w.file)) != 0 ? 1 : 0;
  return {{QStringLiteral("File scritti"), static_cast<long>(report.files.size())},
          {QStringLiteral("Righe scritte"), rows},
          {QStringLiteral("Dipendenti scritti"), employees},
          {QStringLiteral("Dipendenti esclusi"), static_cast<long>(report.skipped.size())},
          {QStringLiteral("Avvisi"), static_cast<long>(warnings.size())}};
}

// Sections come in a fixed order: interruption, files, skipped employees, notes, warnings. An
// empty QString before a section becomes a blank line once the list is joined.
QStringList report_lines(const ExportReport& report, const std::vector<QString>& warnings) {
  QStringList out;
  if (report.abandoned) out << QStringLiteral("Creazione interrotta.");
  if (report.files.empty()) {
    out << QStringLiteral("Nessun file scritto.");
  } else {
    out << QStringLiteral("File scritti:");
    for (const auto& f : report.files)
      out << QStringLiteral("  %1: %2 righe").arg(qt(f.name)).arg(f.rows);
  }
  // Files left by an earlier run are listed indented under the files, also after "Nessun file
  // scritto.".
  for (const auto& f : report.earlier_files)
    out << QStringLiteral("  resta %1 di un'esecuzione precedente").arg(qt(f));
  if (!report.skipped.empty()) {
    out << QString() << QStringLiteral("Dipendenti esclusi (%1):").arg(report.skipped.size());
    for (const auto& s : report.skipped) {
      QString who = qt(s.who.code);
      // With no name, the employee is shown by code alone.
      if (!s.who.name.empty()) who += QLatin1Char(' ') + qt(s.who.name);
      out << QStringLiteral("  %1 (ditta %2): %3").arg(who, qt(s.who.company), qt(s.reason));
    }
  }
  std::vector<QString> not_written;
  for (const auto& f : report.not_written) {
    const QString name = qt(f);
    // A warning matches by case-sensitive substring of its whole text, so any warning that
    // contains the file's name anywhere drops that file from the notes.
    if (std::none_of(warnings.begin(), warnings.end(),
                     [&name](const QString& w) { return w.contains(name); }))
      not_written.push_back(name);
  }
  // The notes heading appears only when one of its three lists still has an entry after that
  // filtering.
  if (!report.notes.empty() || !not_written.empty() || !report.removed_temporaries.empty()) {
    out << QString() << QStringLiteral("Note:");
    for (const auto& n : report.notes) out << QStringLiteral("  ") + qt(n);
    for (const auto& f : not_written)
      out << QStringLiteral("  non scritto %1: nessuna riga di dipendente").arg(f);
    for (const auto& f : report.removed_temporaries)
      out << QStringLiteral("  rimosso %1: file temporaneo di un'esecuzione interrotta").arg(qt(f));
  }
  if (!warnings.empty()) {
    out << QString() << QStringLiteral("Avvisi (%1):").arg(warnings.size());
    for (const auto& w : warnings) out << QStringLiteral("  ") + one_line(w);
  }
  return out;
}

// A function-local static is built on first call; returning it by reference lets a caller replace
// it. The default returns openUrl's answer, which is false when no handler opened the URL.
std::function<bool(const QUrl&)>& RunReportDialog::folder_opener() {
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return opener;
}

RunReportDialog::RunReportDialog(const MessageBoxRequest& closing, const ExportReport& report,
                                 const std::vector<QString>& warnings, std::filesystem::path folder,
                                 QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
  setObjectName(QStringLiteral("run_report"));
  setWindowTitle(QString::fromUtf8(kTitle));
  setModal(true);
  resize(600, 380);

  auto* icon = new QLabel(this);
  // Masking with 0x70 keeps the icon bits of the style. Exclamation or critical gives the warning
  // pixmap; anything else, no icon bits included, gives the information one.
  const int icon_style = closing.style & 0x70;
  const QStyle::StandardPixmap kind =
      icon_style == kStyleExclamation || icon_style == kStyleCritical
          ? QStyle::SP_MessageBoxWarning
          : QStyle::SP_MessageBoxInformation;
  icon->setPixmap(style()->standardIcon(kind).pixmap(32, 32));
  auto* message = new QLabel(closing.text, this);
  message->setObjectName(QStringLiteral("message"));
  message->setWordWrap(true);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(message, 1);

  auto* totals = new QWidget(this);
  totals->setObjectName(QStringLiteral("totals"));
  auto* grid = new QGridLayout(totals);
  grid->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  // Each total takes one grid row, with the caption in column 0 and the bold count in column 1.
  // The counts are named total_0 onward in report_totals' order.
  for (const auto& [caption, count] : report_totals(report, warnings)) {
    auto* name = new QLabel(caption + QLatin1Char(':'), totals);
    auto* value = new QLabel(QString::number(count), totals);
    value->setObjectName(QStringLiteral("total_%1").arg(row));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    grid->addWidget(name, row, 0);
    grid->addWidget(value, row, 1);
    ++row;
  }
  // The empty third column takes the spare width, keeping captions and counts together on the
  // left.
  grid->setColumnStretch(2, 1);

  auto* details = new QPlainTextEdit(this);
  details->setObjectName(QStringLiteral("details"));
  details->setReadOnly(true);
  details->setLineWrapMode(QPlainTextEdit::NoWrap);
  details->setPlainText(report_lines(report, warnings).join(QLatin1Char('\n')));

  auto* open = new QPushButton(QStringLiteral("&Apri cartella"), this);
  open->setObjectName(QStringLiteral("open_folder"));
  open->setToolTip(QString::fromStdString(folder_.string()));
  // Without auto-default, Enter goes to OK even while "Apri cartella" has focus.
  open->setAutoDefault(false);
  // The error_code form does not throw: a path that is missing, not a folder or unreadable just
  // leaves the button disabled.
  std::error_code ec;
  open->setEnabled(std::filesystem::is_directory(folder_, ec));
  connect(open, &QPushButton::clicked, this, &RunReportDialog::open_folder);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open);
  buttons->addStretch(1);
  buttons->addWidget(ok);

  open_failed_ = new QLabel(
      QStringLiteral("Nessun gestore di file ha aperto la cartella. Il suo percorso, da copiare:"),
      this);
  open_failed_->setObjectName(QStringLiteral("open_failed"));
  open_failed_->setWordWrap(true);
  folder_path_ = new QLineEdit(QString::fromStdString(folder_.string()), this);
  folder_path_->setObjectName(QStringLiteral("folder_path"));
  folder_path_->setReadOnly(true);
  // Both stay hidden until an open fails; open_folder shows them.
  open_failed_->hide();
  folder_path_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(totals);
  layout->addWidget(details, 1);
  layout->addWidget(open_failed_);
  layout->addWidget(folder_path_);
  layout->addLayout(buttons);
}

void RunReportDialog::open_folder() {
  // On success nothing changes. On failure the path is shown, selected and focused, ready to copy.
  if (folder_opener()(QUrl::fromLocalFile(QString::fromStdString(folder_.string())))) return;
  open_failed_->show();
  folder_path_->show();
  folder_path_->selectAll();
  folder_path_->setFocus();
}

}  // namespace mbc
