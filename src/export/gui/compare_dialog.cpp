/*
 * Builds and runs the comparison dialog. The two months live in months_ as text: the user's typing
 * copies into it, and show_months copies it back to the boxes after a calendar pick. Confronta
 * works in order: read_choices validates the controls into CompareOptions, then CompareRun checks
 * them and the user is asked to confirm, then the run executes with the controls locked and
 * progress shown. The result is kept in report_ and shown in a RunReportDialog. While running_ is
 * set, done refuses to end the dialog.
 */
#include "export/gui/compare_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "calendar/gui/frm_mio_calendario_mbs.h"
#include "export/compare_run.h"
#include "export/export_window.h"
#include "export/gui/calendar_icon.h"
#include "export/gui/run_report_dialog.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/paths.h"
#include "gui/qt_interaction.h"

namespace mbc {
namespace {

// In the order of OutputFormat.
constexpr const char* kFormatChoices[] = {"Testo (.TXT)", "Excel (.xlsx)", "Testo ed Excel"};

QString qt(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// Sets the object name and geometry of a new widget and returns it, so a widget is created, named
// and placed in one expression.
template <class W>
W* named(W* widget, const char* name, QRect where) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(where);
  return widget;
}

// Accepts only the exact MM/YYYY shape with a month from 01 to 12. For example, "07/2024" passes,
// "13/2024" fails on its month, and "7/2024" fails on its length of 6.
bool month_valid(const std::string& p) {
  if (p.size() != 7 || p[2] != '/' || !digits_only(p.substr(0, 2)) || !digits_only(p.substr(3)))
    return false;
  const int month = (p[0] - '0') * 10 + (p[1] - '0');
  return month >= 1 && month <= 12;
}

// Returns one line of counts, then the per-file lines, then two optional sections, each after a
// blank line: the entries not compared with their reasons, and the warnings.
QStringList compare_lines(const CompareReport& report, const std::vector<QString>& warnings) {
  QStringList out;
  out << QStringLiteral("Confrontati: %1, con differenze: %2, oltre la soglia: %3.")
             .arg(report.compared)
             .arg(report.differ)
             .arg(report.over_threshold);
  add_file_lines(out, report.files);
  if (!report.not_compared.empty()) {
    out << QString() << QStringLiteral("Non confrontati (%1):").arg(report.not_compared.size());
    for (const auto& n : report.not_compared)
      out << QStringLiteral("  %1: %2").arg(qt(n.who), qt(n.reason));
  }
  if (!warnings.empty()) {
    out << QString() << QStringLiteral("Avvisi (%1):").arg(warnings.size());
    // simplified collapses runs of whitespace, line breaks included, so each warning stays on one
    // line.
    for (const auto& w : warnings) out << QStringLiteral("  ") + QString(w).simplified();
  }
  return out;
}

}  // namespace

// The payslip month comes from the export's options, converted to UTF-8. The compared month
// defaults to the month before it, or stays empty when the first is not valid. Controls must exist
// before show_months writes them.
CompareDialog::CompareDialog(RunContext& ctx, QtInteraction& ui, const ExportOptions& base,
                             QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui_(ui), base_(base) {
  setObjectName(QStringLiteral("frmConfronto"));
  setWindowTitle(QString::fromUtf8(kCaption));
  setModal(true);
  months_[0] = cp1252_to_utf8(padded_period(base.txtmmaaced));
  months_[1] = month_valid(months_[0]) ? month_before(months_[0]) : std::string();
  build_controls();
  setFixedSize(420, 262);
  show_months();
}

CompareDialog::~CompareDialog() = default;

void CompareDialog::build_controls() {
  const QIcon calendar = calendar_icon();
  const char* captions[] = {"Cedolino", "Confronta con"};
  const char* boxes[] = {"txtmmaaced", "txtmmaaconf"};
  const char* buttons[] = {"CmdCalend_0", "CmdCalend_1"};
  for (int i = 0; i < 2; ++i) {
    const int y = 14 + i * 36;
    named(new QLabel(QString::fromUtf8(captions[i]), this), "", QRect(14, y + 2, 100, 22));
    auto* box = named(new QLineEdit(this), boxes[i], QRect(118, y, 80, 26));
    box->setMaxLength(7);
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(QStringLiteral("mm/aaaa"));
    months_boxes_[static_cast<std::size_t>(i)] = box;
    // textEdited fires only on typing, not on setText, so show_months does not loop back into
    // months_.
    connect(box, &QLineEdit::textEdited, this, [this, i](const QString& t) {
      months_[static_cast<std::size_t>(i)] = t.toStdString();
    });
    auto* b = named(new QToolButton(this), buttons[i], QRect(204, y - 2, 30, 30));
    b->setIcon(calendar);
    b->setIconSize(QSize(24, 24));
    CmdCalend_[static_cast<std::size_t>(i)] = b;
    connect(b, &QToolButton::clicked, this, [this, i] { CmdCalend_Click(i); });
  }
  auto* kinds =
      named(new QGroupBox(QStringLiteral("Confronto"), this), "fraTipo", QRect(250, 8, 158, 70));
  const char* kinds_captions[] = {"Individuale", "Ditta"};
  for (int i = 0; i < 2; ++i) {
    auto* r = named(new QRadioButton(QString::fromUtf8(kinds_captions[i]), kinds),
                    i == 0 ? "optTipo_0" : "optTipo_1", QRect(12, 20 + i * 24, 130, 22));
    optTipo_[static_cast<std::size_t>(i)] = r;
  }
  optTipo_[0]->setChecked(true);

  named(new QLabel(QStringLiteral("Soglia del netto (%)"), this), "", QRect(14, 90, 140, 22));
  txtSoglia_ =
      named(new QLineEdit(QStringLiteral("10"), this), "txtSoglia", QRect(158, 88, 76, 26));
  txtSoglia_->setAlignment(Qt::AlignRight);
  txtSoglia_->setToolTip(
      QStringLiteral("Variazione del netto, in percentuale, oltre la quale la riga \u00E8 "
                     "OLTRE SOGLIA (da 0 a 1000)"));
  named(new QLabel(QStringLiteral("File"), this), "", QRect(14, 126, 100, 22));
  cboFormato_ = named(new QComboBox(this), "cboFormato", QRect(118, 124, 200, 26));
  for (const char* choice : kFormatChoices) cboFormato_->addItem(QString::fromUtf8(choice));
  // The combo index is the OutputFormat value; this holds because kFormatChoices follows that
  // order.
  cboFormato_->setCurrentIndex(static_cast<int>(base_.output_format));

  progress_ = named(new QProgressBar(this), "progress", QRect(14, 164, 394, 18));
  progress_company_ = named(new QLabel(this), "progress_company", QRect(14, 184, 394, 18));
  progress_company_->setAlignment(Qt::AlignCenter);
  progress_->hide();
  progress_company_->hide();

  cmdConfronta_ = named(new QPushButton(QStringLiteral("Confronta"), this), "cmdConfronta",
                        QRect(14, 212, 180, 38));
  cmdConfronta_->setDefault(true);
  connect(cmdConfronta_, &QPushButton::clicked, this, [this] { cmdConfronta_Click(); });
  cmdChiudi_ =
      named(new QPushButton(QStringLiteral("Chiudi"), this), "cmdChiudi", QRect(228, 212, 180, 38));
  connect(cmdChiudi_, &QPushButton::clicked, this, [this] { close(); });
}

// Writes a box only when its text differs, so the cursor of a box being typed in keeps its place.
void CompareDialog::show_months() {
  for (std::size_t i = 0; i < 2; ++i)
    if (months_boxes_[i]->text() != qt(months_[i])) months_boxes_[i]->setText(qt(months_[i]));
}

// Chiudi is locked too, so nothing can be changed or closed during a run.
void CompareDialog::lock_controls(bool locked) {
  QWidget* inputs[] = {months_boxes_[0], months_boxes_[1], CmdCalend_[0], CmdCalend_[1],
                       optTipo_[0],      optTipo_[1],      txtSoglia_,    cboFormato_,
                       cmdConfronta_,    cmdChiudi_};
  for (QWidget* w : inputs) w->setEnabled(!locked);
}

// Opens the calendar on the month's first day, turning "07/2024" into "01/07/2024". A valid pick
// such as "01/08/2024" yields characters 3 to 9, "08/2024". The calendar is destroyed in its own
// block before the boxes are refreshed.
void CompareDialog::CmdCalend_Click(int index) {
  guard_.run([this, index] {
    std::string& month = months_[static_cast<std::size_t>(index)];
    DataCalendario = "01/" + utf8_to_cp1252(month);
    {
      FrmMioCalendarioMBS calendar(DataCalendario, today, this);
      calendar.exec();
    }
    if (valid_date_text(DataCalendario)) month = DataCalendario.substr(3, 7);
    show_months();
  });
}

// Each month is padded before it is checked and stored. The first failure shows a message, focuses
// that box and stops. The extra-month and decimal-comma choices are copied unchanged from the
// export's options.
bool CompareDialog::read_choices(CompareOptions& opts) {
  const char* which[] = {"del cedolino", "di confronto"};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string month = padded_period(months_[i]);
    if (!month_valid(month)) {
      ui_.message("Il mese " + std::string(which[i]) + " '" + utf8_to_cp1252(months_[i]) +
                      "' non \xE8 valido: scrivere MM/AAAA con il mese da 01 a 12.",
                  kStyleInformation, kCaption);
      months_boxes_[i]->setFocus();
      return false;
    }
    (i == 0 ? opts.payslip : opts.with) = month;
  }
  if (!read_threshold(txtSoglia_->text().toStdString(), opts.threshold)) {
    ui_.message("La soglia '" + utf8_to_cp1252(txtSoglia_->text().toStdString()) +
                    "' non \xE8 valida: scrivere un numero da 0 a 1000.",
                kStyleInformation, kCaption);
    txtSoglia_->setFocus();
    return false;
  }
  opts.ditta = optTipo_[1]->isChecked();
  opts.extra_month = base_.CheckMMAGG;
  opts.decimal_comma = base_.ChkVirgola;
  opts.format = static_cast<OutputFormat>(cboFormato_->currentIndex());
  return true;
}

// running_ drops a second click. Nothing runs when the choices are invalid, when the run's check
// fails or when the user answers no. Once the controls are locked, Unlock's destructor clears the
// progress callback, hides the progress and unlocks the controls on every way out, including an
// exception from execute.
void CompareDialog::cmdConfronta_Click() {
  if (running_) return;
  guard_.run([this] {
    CompareOptions opts;
    if (!read_choices(opts)) return;
    CompareRun run(ctx_, base_, opts);
    if (!run.check() || !ui_.ask(run.question(), kStyleYesNo + kStyleInformation + 256, "Verdemar"))
      return;
    running_ = true;
    lock_controls(true);
    ui_.warnings.clear();
    ui_.on_progress = [this](long done, long total, const QString& company) {
      progress_->setRange(0, static_cast<int>(total));
      progress_->setValue(static_cast<int>(done));
      progress_->setFormat(QStringLiteral("%v di %m"));
      progress_company_->setText(company);
      progress_->show();
      progress_company_->show();
    };
    struct Unlock {
      CompareDialog& d;
      ~Unlock() {
        d.ui_.on_progress = nullptr;
        d.progress_->hide();
        d.progress_company_->hide();
        d.lock_controls(false);
        d.running_ = false;
      }
    } unlock{*this};
    const bool ran = run.execute();
    // report_ is kept even for a failed or incomplete run; the summary dialog appears only for a
    // completed one.
    report_ = run.report;
    if (!ran || !report_.completed) return;
    const auto folder =
        resolve_suite_path(ctx_.rt.env.drives, ctx_.rt.settings.PERCORSOPROGRAMMI) / "DATACEDO";
    RunReportDialog dialog(
        {QStringLiteral("Confronto dei cedolini terminato."), QString::fromUtf8(kClosingTitle),
         kStyleOk},
        RunReportDialog::Totals{
            {QStringLiteral("Confrontati"), report_.compared},
            {QStringLiteral("Con differenze"), report_.differ},
            {QStringLiteral("Oltre la soglia"), report_.over_threshold},
            {QStringLiteral("Righe di differenza"), report_.rows},
            {QStringLiteral("Non confrontati"), static_cast<long>(report_.not_compared.size())}},
        compare_lines(report_, ui_.warnings), folder, this);
    dialog.exec();
  });
}

// accept and reject both end here, so closing is ignored until Unlock clears running_.
void CompareDialog::done(int result) {
  if (running_) return;
  QDialog::done(result);
}

}  // namespace mbc
