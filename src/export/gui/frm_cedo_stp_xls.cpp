/*
 * Drives the export window. The widgets write straight into core_.opts, and show_options copies
 * core_.opts back into the widgets whenever the core or a calendar pick changes it. Construction
 * builds the controls, calls core_.Form_Load and shows the options; done calls core_.Form_Unload.
 * cmdSalvaCedo_Click runs the export inside a RunScope, which locks the controls, shows progress
 * and captures messages. Afterwards it shows the run report or focuses the month box that a
 * refusal names. Slots run through guard_, and key presses of the window and its children pass
 * through eventFilter first.
 */
#include "export/gui/frm_cedo_stp_xls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "calendar/gui/frm_mio_calendario_mbs.h"
#include "export/gui/run_report_dialog.h"
#include "foundation/cp1252.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "gui/qt_interaction.h"
#include "gui/window_geometry.h"

namespace mbc {
namespace {

// Captions of the four kind options, indexed like optTipoStampa_ and the kind value in the
// options.
constexpr const char* kKindCaptions[] = {"Individuale", "Ditta", "Sottoditta", "Reparto"};
// The accelerator of each kind option, in the order of the captions.
constexpr char kKindKeys[] = {'I', 'D', 'S', 'R'};
constexpr char kExtraMonthKey = 'A';
// In the order of OutputFormat.
constexpr const char* kFormatChoices[] = {"Testo (.TXT)", "Excel (.xlsx)", "Testo ed Excel"};

// Turns CP1252 text from the options into a QString through QtInteraction.
QString qt(std::string_view cp1252) {
  return QtInteraction::to_qt(cp1252);
}

// The reverse of qt: converts typed text to CP1252 for the options.
std::string suite_text(const QString& text) {
  return utf8_to_cp1252(text.toStdString());
}

// `caption` with its first `key` (either case) marked as the Alt accelerator: the text
// shown stays the suite's, underlined at that letter.
QString accelerated(QString caption, char key) {
  // The search ignores case: "Cedolino MM Aggiuntiva NO" with 'A' becomes "Cedolino MM &Aggiuntiva
  // NO". When the letter is absent, the caption comes back unchanged.
  const qsizetype at = caption.indexOf(QLatin1Char(key), 0, Qt::CaseInsensitive);
  if (at >= 0) caption.insert(at, QLatin1Char('&'));
  return caption;
}

// A page of a wall calendar: the picture of the calendar buttons.
QIcon calendar_icon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 6.5, 25, 22));
  p.fillRect(QRectF(4, 7, 24, 6), QColor(0xC0, 0x20, 0x20));
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
  p.drawLine(QPointF(10, 3), QPointF(10, 9));
  p.drawLine(QPointF(22, 3), QPointF(22, 9));
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      p.setBrush(row == 1 && col == 2 ? QColor(0xC0, 0x20, 0x20) : QColor(0x70, 0x70, 0x70));
      p.drawRect(QRectF(7 + col * 5.5, 15.5 + row * 4, 3, 2.5));
    }
  }
  return QIcon(pixmap);
}

template <class W>
W* named(W* widget, const char* name, QRect where) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(where);
  return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* text, QRect where) {
  return named(new QLabel(QString::fromUtf8(text), parent), name, where);
}

QToolButton* picture_button(QWidget* parent, const char* name, const QIcon& icon, QRect where) {
  auto* b = named(new QToolButton(parent), name, where);
  b->setIcon(icon);
  b->setIconSize(QSize(24, 24));
  return b;
}

// A command button: its picture beside its caption; Enter presses the one that has the
// focus, else the window's default.
QPushButton* command_button(QWidget* parent, const char* name, const QString& caption,
                            const QIcon& icon, QRect where) {
  auto* b = named(new QPushButton(icon, caption, parent), name, where);
  b->setIconSize(QSize(32, 32));
  b->setAutoDefault(true);
  return b;
}

// The suite's shift state: 1 Shift, 2 Ctrl, 4 Alt.
int shift_state(Qt::KeyboardModifiers m) {
  // For example, Ctrl+Shift gives 2 | 1 = 3, the state that eventFilter and Form_KeyDown look for.
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

// The time of one run: the controls locked so that no choice changes under it, the
// progress shown, the closing message kept for the report and the last message seen.
class FrmCedoStpXLS::RunScope {
 public:
  // The constructor clears earlier warnings, locks the controls and enables Interrompi. The
  // destructor undoes each step, so leaving the scope by return or exception always releases the
  // window.
  explicit RunScope(FrmCedoStpXLS& w) : w_(w) {
    w_.running_ = true;
    w_.lock_controls(true);
    w_.ui_.warnings.clear();
    // One box per file or employee would stop the run again and again: the report
    // lists them at its end.
    w_.ui_.warnings_to_report = true;
    w_.cmdInterrompi_->setEnabled(true);
    // Each progress call sets the bar's range to the total and its value to the count done, names
    // the company, and makes the bar, the label and Interrompi visible.
    w_.ui_.on_progress = [this](long done, long total, const QString& company) {
      w_.progress_->setRange(0, static_cast<int>(total));
      w_.progress_->setValue(static_cast<int>(done));
      w_.progress_->setFormat(QStringLiteral("%v di %m"));
      w_.progress_company_->setText(company);
      w_.progress_->show();
      w_.progress_company_->show();
      w_.cmdInterrompi_->show();
    };
    // A message titled like the run report is stored whole as closing, and the callback returns
    // true. Any other message is remembered as last, which cmdSalvaCedo_Click uses for its
    // fallback text and to choose a box to focus.
    w_.ui_.take_message = [this](const MessageBoxRequest& box) {
      if (box.title == QLatin1String(RunReportDialog::kTitle)) {
        closing = box;
        return true;
      }
      last = box.text;
      return false;
    };
  }
  ~RunScope() {
    w_.ui_.on_progress = nullptr;
    w_.ui_.take_message = nullptr;
    w_.ui_.warnings_to_report = false;
    w_.progress_->hide();
    w_.progress_company_->hide();
    w_.cmdInterrompi_->hide();
    w_.lock_controls(false);
    w_.running_ = false;
  }
  // Copies are barred because the callbacks capture this scope, and a second destructor would
  // unlock the window in the middle of a run.
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  MessageBoxRequest closing;  // empty text: none yet
  QString last;

 private:
  FrmCedoStpXLS& w_;
};

// The order is required: the controls must exist before show_options fills them, and Form_Load
// fills the options first. The filter goes in last, so it covers every child that build_controls
// made.
FrmCedoStpXLS::FrmCedoStpXLS(RunContext& ctx, QtInteraction& ui, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui_(ui), core_(ctx) {
  setObjectName(QString::fromUtf8(ExportWindow::kName));
  setWindowTitle(QString::fromUtf8(ExportWindow::kCaption));
  setModal(true);
  build_controls();
  place_window(*this, kWidthTwips, kHeightTwips);
  core_.Form_Load();
  show_options();
  // As the suite's KeyPreview: the window sees the keys before its controls.
  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

FrmCedoStpXLS::~FrmCedoStpXLS() = default;

void FrmCedoStpXLS::build_controls() {
  // Lays out fixed geometry in three bands: the period frame with its two month rows and period
  // labels beside the kind group, then the summary, format and check boxes, then the command row
  // with the hidden progress widgets.
  auto* frame1 = named(new QFrame(this), "Frame1", QRect(8, 8, 328, 124));
  frame1->setFrameShape(QFrame::Box);
  frame1->setFrameShadow(QFrame::Sunken);
  auto* label9 = label(this, "Label9", "Selezionare Data Cedolino e Presenze", {16, 14, 312, 20});
  QFont bold = label9->font();
  bold.setBold(true);
  label9->setFont(bold);

  const QIcon calendar = calendar_icon();
  const struct {
    const char* label_name;
    const char* caption;
    const char* box_name;
    int y;
  } periods[] = {{"lblmmaaced", "Cedolino", "txtmmaaced", 44},
                 {"lblmmaapres", "Presenze", "txtmmaapres", 86}};
  for (int i = 0; i < 2; ++i) {
    const auto& p = periods[i];
    label(this, p.label_name, p.caption, {24, p.y + 2, 76, 22});
    auto* box = named(new QLineEdit(this), p.box_name, QRect(104, p.y, 72, 26));
    box->setMaxLength(7);
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(QStringLiteral("mm/aaaa"));
    (i == 0 ? txtmmaaced_ : txtmmaapres_) = box;
    // The lambda keeps a reference into core_.opts, a member that lives as long as the window and
    // its connections; typed text is stored in CP1252.
    std::string& option = i == 0 ? core_.opts.txtmmaaced : core_.opts.txtmmaapres;
    connect(box, &QLineEdit::textEdited, this,
            [&option](const QString& text) { option = suite_text(text); });
    CmdCalend_[i] = picture_button(this, i == 0 ? "CmdCalend_0" : "CmdCalend_1", calendar,
                                   {182, p.y - 2, 30, 30});
    CmdCalend_[i]->setToolTip(QStringLiteral("Calendario"));
    connect(CmdCalend_[i], &QToolButton::clicked, this, [this, i] { CmdCalend_Click(i); });
  }

  LabPeri_[0] = label(this, "LabPeri_0", "Periodo corrente in elaborazione", {218, 38, 112, 36});
  LabPeri_[0]->setWordWrap(true);
  LabPeri_[1] = label(this, "LabPeri_1", "MM/AAAA", {218, 78, 112, 20});
  LabPeri_[1]->setFont(bold);
  LabPeri_[2] = label(this, "LabPeri_2", "MM NORMALE", {218, 100, 112, 20});
  for (QLabel* l : LabPeri_) l->setAlignment(Qt::AlignCenter);

  auto* kinds = named(new QGroupBox(QStringLiteral("Tipo stampa"), this), "fraTipoStampa",
                      QRect(344, 8, 320, 124));
  for (int i = 0; i < 4; ++i) {
    // The names run from optTipoStampa_0 to optTipoStampa_3.
    const std::string name = "optTipoStampa_" + std::to_string(i);
    optTipoStampa_[i] = named(
        new QRadioButton(accelerated(QString::fromUtf8(kKindCaptions[i]), kKindKeys[i]), kinds),
        name.c_str(), QRect(16, 24 + i * 24, 160, 22));
    // Only the button and its caption take a click.
    optTipoStampa_[i]->resize(optTipoStampa_[i]->sizeHint().width(), 22);
    connect(optTipoStampa_[i], &QRadioButton::clicked, this, [this, i] { optTipoStampa_Click(i); });
  }

  auto* frame2 = named(new QFrame(this), "Frame2", QRect(8, 140, 656, 106));
  frame2->setFrameShape(QFrame::Box);
  frame2->setFrameShadow(QFrame::Sunken);
  label(this, "Label5", "Riepilogo", {18, 150, 66, 20});
  label(this, "Label1", "Descrizione", {88, 150, 80, 20});
  txtriepilogo_ = named(new QLineEdit(this), "txtriepilogo", QRect(170, 148, 240, 24));
  txtriepilogo_->setReadOnly(true);
  QLabel* formato = label(this, "lblFormato", "&File", {420, 150, 36, 20});
  cboFormato_ = named(new QComboBox(this), "cboFormato", QRect(458, 148, 198, 24));
  formato->setBuddy(cboFormato_);
  for (const char* choice : kFormatChoices) cboFormato_->addItem(QString::fromUtf8(choice));
  cboFormato_->setToolTip(
      QStringLiteral("Che cosa diventa ogni file: il testo separato da "
                     "';', una cartella di lavoro di Excel, o entrambi"));
  // activated fires only on the user's choice, so show_options setting the index does not write
  // back.
  connect(cboFormato_, &QComboBox::activated, this,
          [this](int index) { core_.opts.output_format = static_cast<OutputFormat>(index); });
  label(this, "Label6", "Cedolino", {18, 178, 66, 20});
  const struct {
    const char* name;
    const char* caption;
    char key;
    bool ExportOptions::*option;
    QCheckBox** widget;
  } checks[] = {
      {"CheckMMAGG", "Cedolino MM Aggiuntiva NO", kExtraMonthKey, &ExportOptions::CheckMMAGG,
       &CheckMMAGG_},
      {"Chkmensilizzato", "Usa la P di presenza al posto delle ore", 'P',
       &ExportOptions::Chkmensilizzato, &Chkmensilizzato_},
      {"ChkVirgola", "Usa come separatore decimale la virgola al posto del punto", 'V',
       &ExportOptions::ChkVirgola, &ChkVirgola_},
  };
  int y = 176;
  for (const auto& c : checks) {
    auto* box = named(new QCheckBox(accelerated(QString::fromUtf8(c.caption), c.key), this), c.name,
                      QRect(88, y, 560, 22));
    box->resize(box->sizeHint().width(), 22);
    *c.widget = box;
    y += 22;
    // The member pointer is copied out of c because the checks array ends with build_controls,
    // while the lambda lives on.
    bool ExportOptions::*option = c.option;
    connect(box, &QCheckBox::clicked, this, [this, option](bool on) {
      core_.opts.*option = on;
      // Only the extra-month box needs more: its caption comes from core_ and can change with the
      // option.
      if (option == &ExportOptions::CheckMMAGG) CheckMMAGG_Click();
    });
  }

  auto* line3 = named(new QFrame(this), "Line3", QRect(8, 250, 656, 3));
  line3->setFrameShape(QFrame::HLine);
  line3->setFrameShadow(QFrame::Sunken);

  cmdSalvaCedo_ =
      command_button(this, "cmdSalvaCedo", QStringLiteral("&Crea File Cedolino"),
                     style()->standardIcon(QStyle::SP_DialogSaveButton), {8, 257, 180, 46});
  cmdSalvaCedo_->setDefault(true);
  connect(cmdSalvaCedo_, &QPushButton::clicked, this, [this] { cmdSalvaCedo_Click(); });
  cmdChiudi_ =
      command_button(this, "cmdChiudi", QStringLiteral("&Uscita"),
                     style()->standardIcon(QStyle::SP_DialogCloseButton), {484, 257, 180, 46});
  cmdChiudi_->setToolTip(QStringLiteral("Chiudi"));
  connect(cmdChiudi_, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });

  progress_ = named(new QProgressBar(this), "progress", QRect(196, 262, 186, 18));
  progress_company_ = label(this, "progress_company", "", {196, 282, 186, 18});
  progress_company_->setAlignment(Qt::AlignCenter);
  cmdInterrompi_ = named(new QPushButton(QStringLiteral("In&terrompi"), this), "cmdInterrompi",
                         QRect(388, 259, 90, 40));
  cmdInterrompi_->setAutoDefault(true);
  connect(cmdInterrompi_, &QPushButton::clicked, this, [this] { cmdInterrompi_Click(); });
  progress_->hide();
  progress_company_->hide();
  cmdInterrompi_->hide();
}

// The kind value indexes the four radio buttons, so it must stay from 0 to 3. The summary box is
// usable only for kinds other than Individuale.
void FrmCedoStpXLS::show_options() {
  const ExportOptions& o = core_.opts;
  // Only what changed, so that the cursor of a box being typed in stays where it is.
  auto set_text = [](QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
  };
  set_text(txtmmaaced_, qt(o.txtmmaaced));
  set_text(txtmmaapres_, qt(o.txtmmaapres));
  set_text(txtriepilogo_, qt(o.txtriepilogo));
  LabPeri_[1]->setText(qt(core_.LabPeri1()));
  LabPeri_[2]->setText(qt(core_.LabPeri2()));
  const int kind = static_cast<int>(o.TipoStampaScelto);
  optTipoStampa_[static_cast<std::size_t>(kind)]->setChecked(true);
  txtriepilogo_->setEnabled(kind != 0);
  CheckMMAGG_->setChecked(o.CheckMMAGG);
  CheckMMAGG_->setText(accelerated(qt(core_.CheckMMAGG_caption()), kExtraMonthKey));
  Chkmensilizzato_->setChecked(o.Chkmensilizzato);
  ChkVirgola_->setChecked(o.ChkVirgola);
  cboFormato_->setCurrentIndex(static_cast<int>(o.output_format));
}

// Interrompi is left out of the list, so a run can still be stopped while everything else is
// locked.
void FrmCedoStpXLS::lock_controls(bool locked) {
  QWidget* inputs[] = {txtmmaaced_,      txtmmaapres_, CmdCalend_[0], CmdCalend_[1], CheckMMAGG_,
                       Chkmensilizzato_, ChkVirgola_,  cboFormato_,   cmdSalvaCedo_, cmdChiudi_};
  for (QWidget* w : inputs) w->setEnabled(!locked);
  for (QRadioButton* r : optTipoStampa_) r->setEnabled(!locked);
}

// Acts only on code 80 with Shift and Ctrl, state 3; other keys pass through untouched.
void FrmCedoStpXLS::Form_KeyDown(int key_code, int shift) {
  if (key_code == 80 && shift == 3) guard_.run([this] { INFORMAZIONIPROGETTO(ctx_.rt); });
}

// The core applies the kind first, then the create button is re-enabled unless a run is on, and
// the controls show what the core changed.
void FrmCedoStpXLS::optTipoStampa_Click(int index) {
  guard_.run([this, index] {
    core_.optTipoStampa_Click(index);
    cmdSalvaCedo_->setEnabled(!running_);
    show_options();
  });
}

void FrmCedoStpXLS::CheckMMAGG_Click() {
  CheckMMAGG_->setText(accelerated(qt(core_.CheckMMAGG_caption()), kExtraMonthKey));
}

// Adds a first day to the month, so "07/2024" becomes "01/07/2024". A valid pick such as
// "15/09/2024" comes back as characters 3 to 9, "09/2024". The calendar is destroyed in its block
// before the options are redisplayed.
void FrmCedoStpXLS::CmdCalend_Click(int index) {
  guard_.run([this, index] {
    std::string& box = index == 0 ? core_.opts.txtmmaaced : core_.opts.txtmmaapres;
    DataCalendario = "01/" + box;
    {
      FrmMioCalendarioMBS calendar(DataCalendario, today, this);
      calendar.exec();
    }
    if (valid_date_text(DataCalendario)) box = DataCalendario.substr(3, 7);
    show_options();
  });
}

void FrmCedoStpXLS::cmdChiudi_Click() {
  // Uscita is set before close, whose path leads through done to core_.Form_Unload.
  core_.Uscita = true;
  close();
}

void FrmCedoStpXLS::cmdSalvaCedo_Click() {
  // The closing and last messages are copied out because the scope ends, hiding the progress and
  // unlocking the window, before any report is shown.
  if (running_) return;
  guard_.run([this] {
    MessageBoxRequest closing;
    QString last;
    try {
      RunScope scope(*this);
      core_.cmdSalvaCedo_Click();
      closing = scope.closing;
      last = scope.last;
    } catch (...) {
      // A run given up midway still says which files it wrote.
      if (core_.report.abandoned)
        show_report({QStringLiteral("Creazione interrotta."), QString(), kStyleExclamation});
      // Rethrown so that guard_ still receives the failure after the partial report.
      throw;
    }
    show_options();
    // There are three outcomes. A captured closing message gives the normal report. Otherwise,
    // warnings or a requested interruption give a report headed by the last message or a fallback.
    // Otherwise, when the window stays, the last message, a refusal, chooses which month box takes
    // the focus.
    if (!closing.text.isEmpty()) {
      show_report(closing);
    } else if (!ui_.warnings.empty() || ctx_.rt.interruption.requested()) {
      // A run that stopped on a message of its own, or because the user asked, still
      // lists what it wrote and its warnings.
      const QString fallback = ctx_.rt.interruption.requested()
                                   ? QStringLiteral("Creazione interrotta.")
                                   : QStringLiteral("Nessun file scritto.");
      show_report(
          {last.isEmpty() ? fallback : last, QStringLiteral("Verdemar"), kStyleExclamation});
    } else if (!core_.Uscita) {
      focus_after_refusal(last);
    }
    // A finished run ends the window, and with it the program.
    if (core_.Uscita) close();
  });
}

void FrmCedoStpXLS::cmdInterrompi_Click() {
  // Ignored outside a run, and once a stop has already been requested.
  if (!running_ || ctx_.rt.interruption.requested()) return;
  guard_.run([this] {
    if (!ui_.ask(kInterruptQuestion, kStyleYesNo + kStyleQuestion + 256, "Verdemar")) return;
    // The run looks at it between employees.
    ctx_.rt.interruption.request();
    // Disabled so that the question cannot be asked twice; RunScope hides the button when the run
    // ends.
    cmdInterrompi_->setEnabled(false);
    progress_company_->setText(QStringLiteral("Interruzione in corso\u2026"));
  });
}

// A message about the payslip date focuses the payslip box, and one about the attendance date
// focuses the attendance box; any other text leaves the focus where it is.
void FrmCedoStpXLS::focus_after_refusal(const QString& text) {
  if (text.startsWith(QLatin1String("Data cedolino")) ||
      text.contains(QLatin1String("del cedolino"))) {
    txtmmaaced_->setFocus();
  } else if (text.startsWith(QLatin1String("Data presenze")) ||
             text.contains(QLatin1String("delle presenze"))) {
    txtmmaapres_->setFocus();
  }
}

// The dialog combines the closing message, the core's report and the warnings gathered, and points
// at the DATACEDO folder under the suite's programs path.
void FrmCedoStpXLS::show_report(const MessageBoxRequest& closing) {
  const auto folder =
      resolve_suite_path(ctx_.rt.env.drives, ctx_.rt.settings.PERCORSOPROGRAMMI) / "DATACEDO";
  RunReportDialog dialog(closing, core_.report, ui_.warnings, folder, this);
  dialog.exec();
}

void FrmCedoStpXLS::done(int result) {
  // A run is not left halfway from the window: its close box waits for the end.
  if (running_) return;
  // Form_Unload runs under guard_ before QDialog ends the window.
  guard_.run([this] { core_.Form_Unload(); });
  QDialog::done(result);
}

bool FrmCedoStpXLS::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && !running_) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt's special keys, with codes of 256 and above, become 0, so they never match a character
    // code.
    const int code = key->key() < 256 ? key->key() : 0;
    const int shift = shift_state(key->modifiers());
    // The combination is consumed here, so no child sees it; during a run no key is intercepted.
    if (code == 80 && shift == 3) {
      Form_KeyDown(code, shift);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FrmCedoStpXLS::keyPressEvent(QKeyEvent* event) {
  // Escape leaves as "Uscita" does; during a run it does nothing ("Interrompi" stops it).
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (!running_) cmdChiudi_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace mbc
