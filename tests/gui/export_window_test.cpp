// The export window as the user meets it, started by start-up on a generated
// installation: widgets found by their names, clicked and typed into, the message boxes
// answered by the test, on the offscreen platform.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "calendar/gui/frm_mio_calendario_mbs.h"
#include "export/gui/frm_cedo_stp_xls.h"
#include "export/gui/run_report_dialog.h"
#include "foundation/errors.h"
#include "foundation/program_version.h"
#include "foundation/single_instance.h"
#include "gui/qt_interaction.h"
#include "gui/window_host.h"
#include "support/demo_installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"
#include "support/test_environment.h"
#include "when_shown.h"

namespace mbc {

namespace fs = std::filesystem;

namespace {

// Looks a widget up by object name among all descendants of `w`, not only its direct children. A
// missing name aborts the whole test binary through qFatal, so a renamed control stops the run at
// once instead of crashing later on a null pointer. With the default template argument the result
// is a plain QWidget*.
template <class W = QWidget>
W* child(QWidget& w, const char* name) {
  auto* found = w.findChild<W*>(QString::fromUtf8(name));
  if (!found) qFatal("no %s", name);
  return found;
}

// The interaction with the boxes answered by the test, and a look at the window each
// time the run lets the window breathe.
class ScriptedInteraction : public QtInteraction {
 public:
  // Every box is recorded, then handed to on_box, before it is answered. Boxes that are not
  // questions always get false. Questions take answers from the front of the queue, and an empty
  // queue answers false. For example, with answers {true, false}, the first question gets Yes, the
  // second No, and any third question No.
  ScriptedInteraction() {
    answer_provider = [this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      if (on_box) on_box(box);
      if (!box.question || answers.empty()) return false;
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
  }
  // The hook runs before the base yield, so a test sees the window as the run left it at that
  // moment, between steps of the run.
  void yield() override {
    if (on_yield) on_yield();
    QtInteraction::yield();
  }

  // Each box in the order it came, information boxes included; tests index it or clear it between
  // cases.
  std::vector<MessageBoxRequest> boxes;
  // Consumed front first by questions only; tests may push more while a run is going.
  std::deque<bool> answers;
  // Called for each box before it is answered, while the window is still in the state that raised
  // it.
  std::function<void(const MessageBoxRequest&)> on_box;
  // Called on each yield of a run; tests use it to sample the window and the run context during
  // the run.
  std::function<void()> on_yield;
};

// Maps each file name directly inside `dir` to its contents; subfolders are not entered. A missing
// folder gives an empty map, so "nothing written" holds whether or not the folder was created. The
// map is ordered by name, which keeps comparisons stable.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = test::read_file(e.path());
  return out;
}

}  // namespace

// QtTest runs initTestCase once, then each private slot in declaration order with init before and
// cleanup after it, and cleanupTestCase last.
class ExportWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void initialState_data();
  void initialState();
  void controlsAndCaptions();
  void kindOptionsAndCheckBoxes();
  void calendarButtonsFillThePeriodBoxes();
  void ctrlShiftPShowsTheProjectInformation();
  void periodRefusedKeepsTheWindowOpen_data();
  void periodRefusedKeepsTheWindowOpen();
  void declinedConfirmationWritesNothing();
  void wholeExportWritesWhatTheCommandLineWrites_data();
  void wholeExportWritesWhatTheCommandLineWrites();
  void hiddenWindowIsShownAgain();
  void emptyListNeverShowsTheWindow();
  void realProgramOpensAndCloses();
  void errorInARunEndsTheProgramWithTheErrorReport_data();
  void errorInARunEndsTheProgramWithTheErrorReport();
  void keyboardReachesEveryControl();
  void noticesOfARunGoToItsReportOnly();
  void runThatWroteNothingGoesBackToTheWindow();
  void interruptAsksThenAsksTheRunToStop();
  void configurationErrorSaysWhatWasTriedAndHowToSetIt();
  void secondCopySaysSoInABox();

 private:
  // Start-up on the installation, the window driven by `script`; MAIN's status.
  int run_window(const std::function<void(FrmCedoStpXLS&)>& script);
  // The folder the export writes into. Both the window's run and the command-line run are checked
  // there.
  fs::path out_dir() const { return inst->programs() / "DATACEDO"; }

  // The generated template installation, built once for all tests.
  std::unique_ptr<test::TempDir> demo_;
  // A fresh copy of the template for each test, so records changed by one test never reach
  // another.
  std::unique_ptr<test::TempDir> root_;
  // Points into root_'s folders; cleanup resets it before root_ is removed.
  std::unique_ptr<test::Installation> inst;
  std::map<std::string, std::string> vars_;  // the run's environment
  // Recreated for each test, so recorded boxes, queued answers and hooks never carry over.
  std::unique_ptr<ScriptedInteraction> ui;
  RunContext* ctx_ = nullptr;  // the run_window's, while it runs
};

// Generating the demo with 12 employees is done once; each test then only copies the folder. The
// Installation here is local and serves only to write the template.
void ExportWindowTest::initTestCase() {
  demo_ = std::make_unique<test::TempDir>("mbc-gui-demo");
  test::Installation demo(demo_->path());
  test::DemoSpec spec;
  spec.employees = 12;
  test::write_demo_installation(demo, spec);
}

void ExportWindowTest::cleanupTestCase() {
  demo_.reset();
}

void ExportWindowTest::init() {
  root_ = std::make_unique<test::TempDir>("mbc-gui-export");
  // The recursive copy makes root_ an independent installation that later steps may modify freely.
  fs::copy(demo_->path(), root_->path(), fs::copy_options::recursive);
  inst = std::make_unique<test::Installation>(root_->path());
  // The catalogue as the fixture builder knows it, to change records; the copy's own
  // folders, not the template's.
  test::declare_standard_files(*inst);
  test::RepositoryFiles::standard().write(*inst);
  // The stored settings point at the copy's own archive and program folders, not at the
  // template's.
  inst->put_stored_settings(inst->archives().string(), inst->programs().string());
  vars_ = inst->environment();
  // The value goes into vars_, so the window's run and the command-line run both get the same
  // fixed timestamp.
  vars_["SOURCE_DATE_EPOCH"] = "1765497600";
  ui = std::make_unique<ScriptedInteraction>();
}

// Released in reverse order of creation: the interaction first, then the installation, then its
// folder.
void ExportWindowTest::cleanup() {
  ui.reset();
  inst.reset();
  root_.reset();
}

// A new RunContext is built for each call from the test's interaction and vars_. ctx_ exposes it
// to the yield and box hooks only while MAIN runs, and the scope guard clears it even if MAIN
// throws.
int ExportWindowTest::run_window(const std::function<void(FrmCedoStpXLS&)>& script) {
  RunContext ctx(*ui, test::environment_of(vars_));
  explain_installation_messages(*ui, ctx.rt.env);
  ctx_ = &ctx;
  const auto forget = qScopeGuard([this] { ctx_ = nullptr; });
  QtWindowHost host(*ui);
  // Runs on each showing of the window, so a window shown twice calls the script twice.
  host.on_shown = [&script](FrmCedoStpXLS& w) {
    script(w);
    // A failed check returns early: the window must still go.
    if (w.isVisible()) w.cmdChiudi_Click();
  };
  // The status MAIN returns. The tests expect 0 after "Uscita" or a finished run, and 1 when
  // start-up or a run ends in error.
  return MAIN(ctx, host);
}

// The kind character of the processing record picks the second period label: '1' gives "MM
// NORMALE" and '0' gives "MM AGGIUNTIVA".
void ExportWindowTest::initialState_data() {
  QTest::addColumn<char>("kind");
  QTest::addColumn<QString>("label2");
  QTest::newRow("normal month") << '1' << "MM NORMALE";
  QTest::newRow("additional month") << '0' << "MM AGGIUNTIVA";
}

void ExportWindowTest::initialState() {
  QFETCH(char, kind);
  QFETCH(QString, label2);
  // Record 1 dated "31032017" is expected to show as "03/2017" in both period boxes and in the
  // first period label.
  inst->put_record(test::kProcessing, 1, test::processing_record("31032017", kind));
  bool shown = false;
  const int status = run_window([&](FrmCedoStpXLS& w) {
    shown = true;
    QCOMPARE(child<QLineEdit>(w, "txtmmaaced")->text(), QStringLiteral("03/2017"));
    QCOMPARE(child<QLineEdit>(w, "txtmmaapres")->text(), QStringLiteral("03/2017"));
    QCOMPARE(child<QLabel>(w, "LabPeri_1")->text(), QStringLiteral("03/2017"));
    QCOMPARE(child<QLabel>(w, "LabPeri_2")->text(), label2);
    QVERIFY(child<QRadioButton>(w, "optTipoStampa_0")->isChecked());
    QCOMPARE(child<QLineEdit>(w, "txtriepilogo")->text(), QString());
    QVERIFY(!child<QLineEdit>(w, "txtriepilogo")->isEnabled());
    QVERIFY(!child<QCheckBox>(w, "CheckMMAGG")->isChecked());
    QVERIFY(!child<QCheckBox>(w, "Chkmensilizzato")->isChecked());
    QVERIFY(child<QCheckBox>(w, "ChkVirgola")->isChecked());
    // The progress area stays hidden until a run starts.
    QVERIFY(!child(w, "progress")->isVisible());
    const ExportOptions& o = w.core().opts;
    QCOMPARE(o.txtmmaaced, std::string("03/2017"));
    QCOMPARE(int(o.TipoStampaScelto), 0);
    QVERIFY(o.ChkVirgola && !o.CheckMMAGG && !o.Chkmensilizzato && !w.core().Uscita);
    // Closing through the button hides the window, so run_window's own close is skipped
    // afterwards.
    QTest::mouseClick(child(w, "cmdChiudi"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
  });
  // Without this flag, a window that never showed would pass, because none of the checks inside
  // the script would have run.
  QVERIFY(shown);
  QCOMPARE(status, 0);
  QVERIFY(ui->boxes.empty());
}

void ExportWindowTest::controlsAndCaptions() {
  run_window([](FrmCedoStpXLS& w) {
    QCOMPARE(w.objectName(), QStringLiteral("frmCedoStpXLS"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Creazione file Cedolino XLS"));
    QCOMPARE(w.size(), QSize(672, 308));  // 10080 x 4620 twips
    // The window is centred on the primary screen. For a 1920×1080 screen at the origin, the
    // expected position is ((1920−672)/2, (1080−308)/2) = (624, 386).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w.pos(), QPoint(screen.x() + (screen.width() - 672) / 2,
                             screen.y() + (screen.height() - 308) / 2));
    const struct {
      const char* name;
      const char* text;
    } captions[] = {
        {"Label9", "Selezionare Data Cedolino e Presenze"},
        {"lblmmaaced", "Cedolino"},
        {"lblmmaapres", "Presenze"},
        {"LabPeri_0", "Periodo corrente in elaborazione"},
        {"Label1", "Descrizione"},
        {"Label5", "Riepilogo"},
        {"Label6", "Cedolino"},
        // "&" marks the accelerator; the caption shown is the suite's.
        {"optTipoStampa_0", "&Individuale"},
        {"optTipoStampa_1", "&Ditta"},
        {"optTipoStampa_2", "&Sottoditta"},
        {"optTipoStampa_3", "&Reparto"},
        {"CheckMMAGG", "Cedolino MM &Aggiuntiva NO"},
        {"Chkmensilizzato", "Usa la &P di presenza al posto delle ore"},
        {"ChkVirgola", "Usa come separatore decimale la &virgola al posto del punto"},
        {"cmdSalvaCedo", "&Crea File Cedolino"},
        {"cmdChiudi", "&Uscita"},
        {"cmdInterrompi", "In&terrompi"},
        {"lblFormato", "&File"},
    };
    // Labels and buttons both expose a "text" property. A widget without one yields an empty
    // string, which fails the comparison, and the message names the widget.
    for (const auto& c : captions) {
      QWidget* widget = child(w, c.name);
      const QString text = widget->property("text").toString();
      QVERIFY2(text == QString::fromUtf8(c.text), c.name);
    }
    QCOMPARE(child<QGroupBox>(w, "fraTipoStampa")->title(), QStringLiteral("Tipo stampa"));
    QCOMPARE(child(w, "cmdChiudi")->toolTip(), QStringLiteral("Chiudi"));
    for (const char* name : {"Frame1", "Frame2", "Line3"}) QVERIFY2(child(w, name), name);
    // Seven is the length of "mm/aaaa", the format the tooltip gives.
    for (const char* name : {"txtmmaaced", "txtmmaapres"}) {
      auto* box = child<QLineEdit>(w, name);
      QCOMPARE(box->maxLength(), 7);
      QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
      QCOMPARE(box->toolTip(), QStringLiteral("mm/aaaa"));
    }
    // Only these four buttons carry pictures.
    for (const char* name : {"CmdCalend_0", "CmdCalend_1", "cmdSalvaCedo", "cmdChiudi"})
      QVERIFY2(!child<QAbstractButton>(w, name)->icon().isNull(), name);
  });
}

void ExportWindowTest::kindOptionsAndCheckBoxes() {
  run_window([](FrmCedoStpXLS& w) {
    // The summary box follows the kind option: its text names the grouping, and it is enabled only
    // for the grouped kinds.
    auto* riepilogo = child<QLineEdit>(w, "txtriepilogo");
    QTest::mouseClick(child(w, "optTipoStampa_1"), Qt::LeftButton);
    QCOMPARE(riepilogo->text(), QStringLiteral("RIEPILOGO PER DITTA"));
    QVERIFY(riepilogo->isEnabled());
    QCOMPARE(int(w.core().opts.TipoStampaScelto), 1);
    QTest::mouseClick(child(w, "optTipoStampa_0"), Qt::LeftButton);
    QCOMPARE(riepilogo->text(), QStringLiteral("RIEPILOGO PER DITTA"));  // stays
    QVERIFY(!riepilogo->isEnabled());
    QCOMPARE(int(w.core().opts.TipoStampaScelto), 0);
    QTest::mouseClick(child(w, "optTipoStampa_2"), Qt::LeftButton);
    QCOMPARE(riepilogo->text(), QStringLiteral("RIEPILOGO PER SOTTODITTA"));
    QVERIFY(child<QRadioButton>(w, "optTipoStampa_2")->isChecked());
    QVERIFY(!child<QRadioButton>(w, "optTipoStampa_0")->isChecked());

    // Each click flips both the stored option and the SI/NO word in the caption, keeping the
    // accelerator mark.
    auto* extra = child<QCheckBox>(w, "CheckMMAGG");
    QTest::mouseClick(extra, Qt::LeftButton);
    QCOMPARE(extra->text(), QStringLiteral("Cedolino MM &Aggiuntiva SI"));
    QVERIFY(w.core().opts.CheckMMAGG);
    QTest::mouseClick(extra, Qt::LeftButton);
    QCOMPARE(extra->text(), QStringLiteral("Cedolino MM &Aggiuntiva NO"));
    QVERIFY(!w.core().opts.CheckMMAGG);
    QTest::mouseClick(child(w, "Chkmensilizzato"), Qt::LeftButton);
    QVERIFY(w.core().opts.Chkmensilizzato);
    QTest::mouseClick(child(w, "ChkVirgola"), Qt::LeftButton);
    QVERIFY(!w.core().opts.ChkVirgola);

    // The period boxes take at most seven characters, as typed.
    auto* payslip = child<QLineEdit>(w, "txtmmaaced");
    payslip->selectAll();
    // "06/20161" is eight characters; the box stops at seven, so the final "1" is dropped and the
    // option reads "06/2016".
    QTest::keyClicks(payslip, "06/20161");
    QCOMPARE(payslip->text(), QStringLiteral("06/2016"));
    QCOMPARE(w.core().opts.txtmmaaced, std::string("06/2016"));
    auto* attendance = child<QLineEdit>(w, "txtmmaapres");
    attendance->selectAll();
    // The option mirrors the text exactly as typed: "5/2017" is neither padded nor rejected at
    // this point.
    QTest::keyClicks(attendance, "5/2017");
    QCOMPARE(w.core().opts.txtmmaapres, std::string("5/2017"));
  });
}

void ExportWindowTest::calendarButtonsFillThePeriodBoxes() {
  run_window([](FrmCedoStpXLS& w) {
    // Replaces the window's clock with 18 March 2019; it matters only when a box holds no valid
    // month.
    w.today = [] { return CalendarDate{18, 3, 2019}; };
    QString start;
    // The handler runs when the calendar window appears. It records the month the calendar opened
    // on, moves it to June 2016 and picks a day by double-click.
    test::when_shown<FrmMioCalendarioMBS>([&start](FrmMioCalendarioMBS& c) {
      start = child<QComboBox>(c, "Combo1")->currentText() + " " +
              child<QComboBox>(c, "Combo2")->currentText();
      child<QComboBox>(c, "Combo1")->setCurrentText(QStringLiteral("Giugno"));
      child<QComboBox>(c, "Combo2")->setCurrentText(QStringLiteral("2016"));
      // Picking a day fills only month and year, so any day of June 2016 gives "06/2016".
      QTest::mouseDClick(child(c, "LabNUMGG_15"), Qt::LeftButton);
    });
    QTest::mouseClick(child(w, "CmdCalend_0"), Qt::LeftButton);
    QCOMPARE(start, QStringLiteral("Novembre 2026"));  // the box's month
    QCOMPARE(child<QLineEdit>(w, "txtmmaaced")->text(), QStringLiteral("06/2016"));
    QCOMPARE(w.core().opts.txtmmaaced, std::string("06/2016"));
    // The attendance box was not touched and keeps the period it started with.
    QCOMPARE(w.core().opts.txtmmaapres, std::string("11/2026"));

    // Closed without a pick: the box stays as it was.
    test::when_shown<FrmMioCalendarioMBS>([](FrmMioCalendarioMBS& c) { c.close(); });
    QTest::mouseClick(child(w, "CmdCalend_1"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "txtmmaapres")->text(), QStringLiteral("11/2026"));

    // A box that holds no month opens the calendar on today.
    auto* attendance = child<QLineEdit>(w, "txtmmaapres");
    attendance->selectAll();
    // Month 13 is not a month, so the calendar falls back to the stubbed today, March 2019.
    // Picking a day there gives "03/2019".
    QTest::keyClicks(attendance, "13/2016");
    test::when_shown<FrmMioCalendarioMBS>([&start](FrmMioCalendarioMBS& c) {
      start = child<QComboBox>(c, "Combo1")->currentText() + " " +
              child<QComboBox>(c, "Combo2")->currentText();
      QTest::mouseDClick(child(c, "LabDESGG_2"), Qt::LeftButton);
    });
    QTest::mouseClick(child(w, "CmdCalend_1"), Qt::LeftButton);
    QCOMPARE(start, QStringLiteral("Marzo 2019"));
    QCOMPARE(attendance->text(), QStringLiteral("03/2019"));
  });
  QVERIFY(ui->boxes.empty());
}

// Each modifier set is sent to both the period box and the window, so the expected count for the
// one matching set is two boxes.
void ExportWindowTest::ctrlShiftPShowsTheProjectInformation() {
  run_window([this](FrmCedoStpXLS& w) {
    auto* payslip = child<QLineEdit>(w, "txtmmaaced");
    payslip->setFocus();
    const struct {
      Qt::KeyboardModifiers modifiers;
      bool shows;
    } cases[] = {
        {Qt::NoModifier, false},
        {Qt::ShiftModifier, false},
        {Qt::ControlModifier, false},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, false},
        {Qt::ControlModifier | Qt::ShiftModifier, true},
    };
    for (const auto& c : cases) {
      // Cleared for each case, so the count belongs to that case alone. The true case must stay
      // last, because boxes[0] is read after the loop.
      ui->boxes.clear();
      for (QWidget* target : {static_cast<QWidget*>(payslip), static_cast<QWidget*>(&w)})
        QTest::keyClick(target, Qt::Key_P, c.modifiers);
      // Only Ctrl+Shift exactly shows the box; adding Alt, or dropping either key, shows nothing.
      QCOMPARE(ui->boxes.size(), std::size_t(c.shows ? 2 : 0));
    }
    QCOMPARE(ui->boxes[0].title, QStringLiteral("Informazioni Progetto verdemar"));
    QCOMPARE(ui->boxes[0].text, QStringLiteral("Programma verdemar\n\nNome EXE : MBCEDOXLS.EXE\n"
                                               "Nome VBP : MBCEDOXLS.VBP\nVersione : ") +
                                    QString::fromUtf8(program_version()) + QLatin1Char('\n'));
    QCOMPARE(ui->boxes[0].style, int(kStyleInformation));
    // Plain P was typed into the box it went to, as any letter; the box was full.
    QCOMPARE(payslip->text(), QStringLiteral("11/2026"));
    QVERIFY(w.isVisible());
  });
}

// Each row sets one period before the 04/2016 limit and names the box that should get focus after
// the refusal.
void ExportWindowTest::periodRefusedKeepsTheWindowOpen_data() {
  QTest::addColumn<QString>("payslip");
  QTest::addColumn<QString>("attendance");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  QTest::newRow("payslip before 04/2016")
      << "03/2016"
      << "11/2026"
      << "Data cedolino inserita e' inferiore al periodo 04/2016\n\nContattare Montebruno Rudoziz"
      << "txtmmaaced";
  QTest::newRow("attendance before 04/2016")
      << "04/2016"
      << "03/2016"
      << "Data presenze inserita e' inferiore al periodo 04/2016\n\nContattare Montebruno Rudoziz"
      << "txtmmaapres";
}

void ExportWindowTest::periodRefusedKeepsTheWindowOpen() {
  QFETCH(QString, payslip);
  QFETCH(QString, attendance);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  const int status = run_window([&](FrmCedoStpXLS& w) {
    const std::pair<const char*, QString> typed[] = {{"txtmmaaced", payslip},
                                                     {"txtmmaapres", attendance}};
    for (const auto& [name, text] : typed) {
      auto* box = child<QLineEdit>(w, name);
      box->selectAll();
      QTest::keyClicks(box, text);
    }
    // Focus is moved elsewhere first, so the focus check proves the window moved it to the refused
    // box rather than leaving it there.
    child(w, "cmdChiudi")->setFocus();
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(ui->boxes.size(), std::size_t(1));
    QCOMPARE(ui->boxes[0].text, message);
    QCOMPARE(ui->boxes[0].title, QStringLiteral("Creazione file Cedolino XLS"));
    QCOMPARE(w.focusWidget()->objectName(), focus);
    // After a refusal, both buttons are usable again for another attempt.
    QVERIFY(child(w, "cmdSalvaCedo")->isEnabled());
    QVERIFY(child(w, "cmdChiudi")->isEnabled());
  });
  QCOMPARE(status, 0);
  // A refused period stops before the output folder is even created.
  QVERIFY(!fs::exists(out_dir()));
}

void ExportWindowTest::declinedConfirmationWritesNothing() {
  // The single confirmation is answered No.
  ui->answers = {false};
  bool locked_while_asked = false;
  // This hook has no reference to the window, so it finds the form among the top-level widgets.
  // The lock is judged at the moment the question is asked.
  ui->on_box = [&](const MessageBoxRequest& box) {
    if (!box.question) return;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<FrmCedoStpXLS*>(w))
        locked_while_asked = !child(*form, "cmdSalvaCedo")->isEnabled() &&
                             !child(*form, "cmdChiudi")->isEnabled() &&
                             !child(*form, "optTipoStampa_1")->isEnabled();
  };
  const int status = run_window([&](FrmCedoStpXLS& w) {
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(child(w, "cmdSalvaCedo")->isEnabled());
    QVERIFY(child(w, "optTipoStampa_1")->isEnabled());
  });
  QCOMPARE(status, 0);
  QVERIFY(locked_while_asked);
  QCOMPARE(ui->boxes.size(), std::size_t(1));
  const MessageBoxRequest& q = ui->boxes[0];
  QVERIFY(q.question);
  QCOMPARE(q.title, QStringLiteral("Verdemar"));
  QCOMPARE(q.style, kStyleYesNo + kStyleInformation + 256);
  // The save path in the middle depends on the temporary folder, so only the fixed start and end
  // of the text are compared.
  QVERIFY2(q.text.startsWith(
               QStringLiteral("Creazione file Cedolino individuale per il periodo '11/2026' .\n\n"
                              "Il cedolino sar\u00E0 salvato in  '")),
           qPrintable(q.text));
  QVERIFY(q.text.endsWith(QStringLiteral("' .\n\nContinuare?")));
  // Answering No leaves the output folder empty or absent.
  QVERIFY(files_in(out_dir()).empty());
}

// kind is the index of the optTipoStampa_ option. format counts Down presses in the "File" box: 0
// keeps the default, 1 pairs with "--format xlsx", 2 with "--format both". decimal_point clears
// ChkVirgola, which starts checked.
void ExportWindowTest::wholeExportWritesWhatTheCommandLineWrites_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("decimal_point");
  QTest::addColumn<bool>("presence_marks");
  QTest::addColumn<int>("format");  // steps down the "File" choice
  QTest::addColumn<QStringList>("cli_options");
  QTest::newRow("individuale") << 0 << false << false << 0 << QStringList{};
  QTest::newRow("ditta, decimal point")
      << 1 << true << false << 0 << QStringList{"--kind", "ditta", "--decimal-point"};
  QTest::newRow("sottoditta, presence marks")
      << 2 << false << true << 0 << QStringList{"--kind", "sottoditta", "--presence-marks"};
  QTest::newRow("reparto") << 3 << false << false << 0 << QStringList{"--kind", "reparto"};
  QTest::newRow("individuale, text and workbook")
      << 0 << false << false << 2 << QStringList{"--format", "both"};
  QTest::newRow("ditta, workbook")
      << 1 << false << false << 1 << QStringList{"--kind", "ditta", "--format", "xlsx"};
}

void ExportWindowTest::wholeExportWritesWhatTheCommandLineWrites() {
  QFETCH(int, kind);
  QFETCH(bool, decimal_point);
  QFETCH(bool, presence_marks);
  QFETCH(int, format);
  QFETCH(QStringList, cli_options);
  // One Yes for the confirmation; interrupt questions are not expected here.
  ui->answers = {true};
  // What the window looks like while the run goes.
  int samples = 0;
  bool locked = true;
  bool progress_shown = true;
  int last_value = 0;
  int total = 0;
  FrmCedoStpXLS* form = nullptr;
  // Sampled on every yield. form is set at the start of the script, before any run can yield. The
  // flags are combined with &&, so a single sample with an enabled control or a missing progress
  // display fails the test.
  ui->on_yield = [&] {
    ++samples;
    locked = locked && !child(*form, "cmdSalvaCedo")->isEnabled() &&
             !child(*form, "cmdChiudi")->isEnabled() && !child(*form, "ChkVirgola")->isEnabled();
    auto* bar = child<QProgressBar>(*form, "progress");
    progress_shown = progress_shown && bar->isVisible() &&
                     !child<QLabel>(*form, "progress_company")->text().isEmpty() &&
                     QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    // Taken from the last sample only; the run must have filled the bar to its maximum by its
    // final yield.
    last_value = bar->value();
    total = bar->maximum();
  };
  QString closing;
  QString details;
  QUrl opened;
  // The real opener is kept and swapped for one that only records the URL, so no desktop program
  // starts. A failed check inside the script returns only from the lambda, so the restore below
  // still happens.
  const auto kept_opener = RunReportDialog::folder_opener();
  RunReportDialog::folder_opener() = [&opened](const QUrl& url) {
    opened = url;
    return true;
  };
  const int status = run_window([&](FrmCedoStpXLS& w) {
    form = &w;
    QTest::mouseClick(child(w, ("optTipoStampa_" + std::to_string(kind)).c_str()), Qt::LeftButton);
    if (decimal_point) QTest::mouseClick(child(w, "ChkVirgola"), Qt::LeftButton);
    if (presence_marks) QTest::mouseClick(child(w, "Chkmensilizzato"), Qt::LeftButton);
    // Key presses go through the combo box as a user would step through it, rather than setting
    // its index directly.
    for (int step = 0; step < format; ++step) QTest::keyClick(child(w, "cboFormato"), Qt::Key_Down);
    // Reads the report, presses "open folder" so the opener records the URL, then dismisses the
    // report.
    test::when_shown<RunReportDialog>([&](RunReportDialog& report) {
      closing = child<QLabel>(report, "message")->text();
      details = child<QPlainTextEdit>(report, "details")->toPlainText();
      QTest::mouseClick(child(report, "open_folder"), Qt::LeftButton);
      QTest::mouseClick(child(report, "ok"), Qt::LeftButton);
    });
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    // A finished run ends the window.
    QVERIFY(!w.isVisible());
    QVERIFY(w.core().Uscita);
  });
  RunReportDialog::folder_opener() = kept_opener;
  QCOMPARE(status, 0);
  QVERIFY(samples > 0);
  QVERIFY(locked);
  QVERIFY(progress_shown);
  QVERIFY(total > 1);
  QCOMPARE(last_value, total);
  // The wait cursor is removed once the run is over.
  QVERIFY(!QApplication::overrideCursor());
  // The closing message is in the report, not in a box of its own.
  QCOMPARE(closing, QString::fromUtf8(FrmCedoStpXLS::kClosingMessage));
  // Any box other than a question during a whole export is a failure; notices belong in the
  // report.
  for (const auto& box : ui->boxes) QVERIFY2(box.question, qPrintable(box.text));
  QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString(out_dir().string())));

  const auto written = files_in(out_dir());
  QVERIFY(!written.empty());
  // A workbook's zip carries the time it was made: its name is compared, not its bytes.
  auto workbook = [](const std::string& name) { return name.ends_with(".xlsx"); };
  // Workbooks appear exactly when a format step was taken: the default format writes text files
  // only.
  QCOMPARE(std::count_if(written.begin(), written.end(),
                         [&](const auto& file) { return workbook(file.first); }) > 0,
           format > 0);
  for (const auto& [name, bytes] : written) {
    if (workbook(name)) continue;
    // The expected row count is the file's newline count less one. For example, a file with 13
    // newline-ended lines must be listed as "13 - 1 = 12 righe".
    const auto rows = std::count(bytes.begin(), bytes.end(), '\n') - 1;
    QVERIFY2(details.contains(
                 QStringLiteral("  %1: %2 righe").arg(QString::fromStdString(name)).arg(rows)),
             qPrintable(details));
  }

  // The same choices on the command line, on the same installation.
  fs::remove_all(out_dir());
  // "--yes" takes the place of the confirmation the window asked.
  std::vector<std::string> args{"export", "--yes"};
  for (const QString& o : cli_options) args.push_back(o.toStdString());
  const auto cli = test::run_cli(args, vars_);
  QCOMPARE(cli.status, 0);
  const auto expected = files_in(out_dir());
  // The same set of names. Text files must match byte for byte; workbooks only by name.
  QCOMPARE(written.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    QVERIFY2(written.count(name) == 1, name.c_str());
    QVERIFY2(workbook(name) || written.at(name) == bytes, name.c_str());
  }
}

// Start-up shows the window again while it has not set Uscita: hidden, it comes back
// as it was; closed, the program ends.
void ExportWindowTest::hiddenWindowIsShownAgain() {
  // Counts how many times the window has been shown.
  int shown = 0;
  const int status = run_window([&shown](FrmCedoStpXLS& w) {
    // The first showing chooses Reparto and hides the window without setting Uscita. Start-up then
    // shows it again, and the second showing must still have Reparto checked.
    if (++shown == 1) {
      QTest::mouseClick(child(w, "optTipoStampa_3"), Qt::LeftButton);
      w.hide();
      return;
    }
    QVERIFY(child<QRadioButton>(w, "optTipoStampa_3")->isChecked());
    QTest::mouseClick(child(w, "cmdChiudi"), Qt::LeftButton);
  });
  QCOMPARE(shown, 2);
  QCOMPARE(status, 0);
}

void ExportWindowTest::emptyListNeverShowsTheWindow() {
  // The extraction file is rewritten with a single record for which start-up finds no employee to
  // process.
  fs::remove(inst->file_path(test::kExtraction));
  inst->put_record(test::kExtraction, 1, "9999999999");
  bool shown = false;
  const int status = run_window([&shown](FrmCedoStpXLS&) { shown = true; });
  // Start-up ends with status 1 after its information box, and the window never opens.
  QCOMPARE(status, 1);
  QVERIFY(!shown);
  QCOMPARE(ui->boxes.size(), std::size_t(1));
  QCOMPARE(ui->boxes[0].text, QStringLiteral("Nessun dipendente da elaborare"));
  QCOMPARE(ui->boxes[0].style, int(kStyleInformation));
  QCOMPARE(ui->boxes[0].title, QStringLiteral("Verdemar"));
}

// The executable itself: start-up, the window, its pictures, the end as after "Uscita".
void ExportWindowTest::realProgramOpensAndCloses() {
  // The executable saves its pictures into this folder.
  const test::TempDir pictures("mbc-gui-pictures");
  auto env = vars_;
  // The child process is told to use Qt's offscreen platform.
  env["QT_QPA_PLATFORM"] = "offscreen";
  // Qt wants its runtime folder private.
  fs::create_directories(env.at("XDG_RUNTIME_DIR"));
  // The runtime folder is created with owner-only permissions, as the comment above requires.
  fs::permissions(env.at("XDG_RUNTIME_DIR"), fs::perms::owner_all);
  // "--screenshots" runs the program through the window, the calendar and a report, saving one
  // picture of each and exiting with 0.
  auto r = test::run_process(MBC_GUI_PATH, {"--screenshots", pictures.path().string()}, env);
  QCOMPARE(r.status, 0);
  for (const char* name : {"export-window.png", "calendar-window.png", "report-dialog.png"}) {
    QImage image(QString::fromStdString((pictures.path() / name).string()));
    QVERIFY2(!image.isNull(), name);
  }
  const QImage window(QString::fromStdString((pictures.path() / "export-window.png").string()));
  // The window's picture has the window's own size.
  QCOMPARE(window.size(), QSize(672, 308));
  // The report's picture is of a real run.
  QVERIFY(!files_in(out_dir()).empty());

  // An unknown option exits with 2 and prints the usage line on standard error.
  r = test::run_process(MBC_GUI_PATH, {"--bad"}, env);
  QCOMPARE(r.status, 2);
  QCOMPARE(QString::fromStdString(r.err),
           QStringLiteral("uso: mbcedoxls [--screenshots CARTELLA]\n"));
}

// A RunTimeError is reported with its own number, inside the run. Any other exception is reported
// by start-up with a generic number and its message in parentheses.
void ExportWindowTest::errorInARunEndsTheProgramWithTheErrorReport_data() {
  QTest::addColumn<bool>("runtime_error");
  QTest::addColumn<QString>("first_line");
  // Reported inside the run, by the procedure that caught it...
  QTest::newRow("run-time error") << true << "Errore 61 Disco pieno";
  // ...or by start-up, once the window has closed.
  QTest::newRow("other exception") << false << "Errore 51 Errore interno (guasto)";
}

void ExportWindowTest::errorInARunEndsTheProgramWithTheErrorReport() {
  QFETCH(bool, runtime_error);
  QFETCH(QString, first_line);
  ui->answers = {true};
  QString report_message;
  bool window_closed = false;
  const int status = run_window([&](FrmCedoStpXLS& w) {
    // Every attempt to open an output file throws, so the run fails at its first file.
    w.core().output_opener = [runtime_error](const fs::path&) -> std::FILE* {
      if (runtime_error) throw RunTimeError(kErrDiskFull);
      throw std::runtime_error("guasto");
    };
    // Even an aborted run shows its report, which here reads as interrupted.
    test::when_shown<RunReportDialog>([&](RunReportDialog& report) {
      report_message = child<QLabel>(report, "message")->text();
      report.accept();
    });
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    window_closed = !w.isVisible();
  });
  QVERIFY(window_closed);
  QCOMPARE(status, 1);
  // A run given up still shows what it wrote.
  QCOMPARE(report_message, QStringLiteral("Creazione interrotta."));
  // The boxes are expected in this order: the confirmation, the error report, and the instruction
  // to close the applications.
  QCOMPARE(ui->boxes.size(), std::size_t(3));
  QVERIFY(ui->boxes[0].question);
  QCOMPARE(ui->boxes[1].title, QStringLiteral("Verdemar MBCEDOXLS"));
  const QString report = ui->boxes[1].text;
  // Only the report's first line is compared; the procedure line is checked with contains below.
  QCOMPARE(report.left(report.indexOf('\n')), first_line);
  QVERIFY2(report.contains(QStringLiteral("\nfrmCedoStpXLS: CREAFILECEDOXLS\n")),
           qPrintable(report));
  QCOMPARE(ui->boxes[2].text,
           QStringLiteral("CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\nLANCIARE RIPRISTINO TASK"));
  // The error path restores the normal cursor as well.
  QVERIFY(!QApplication::overrideCursor());
}

// Every button, check box and option has its Alt accelerator; Enter presses "Crea File
// Cedolino", Escape leaves as "Uscita".
void ExportWindowTest::keyboardReachesEveryControl() {
  // A fixed list of Alt accelerators, one per button, check box and option, is checked first. A
  // few of them are then pressed as a user would press them.
  const int status = run_window([this](FrmCedoStpXLS& w) {
    const struct {
      const char* name;
      Qt::Key key;
    } accelerators[] = {
        {"optTipoStampa_0", Qt::Key_I}, {"optTipoStampa_1", Qt::Key_D},
        {"optTipoStampa_2", Qt::Key_S}, {"optTipoStampa_3", Qt::Key_R},
        {"CheckMMAGG", Qt::Key_A},      {"Chkmensilizzato", Qt::Key_P},
        {"ChkVirgola", Qt::Key_V},      {"cmdSalvaCedo", Qt::Key_C},
        {"cmdChiudi", Qt::Key_U},       {"cmdInterrompi", Qt::Key_T},
    };
    for (const auto& a : accelerators)
      QVERIFY2(child<QAbstractButton>(w, a.name)->shortcut() == QKeySequence(Qt::ALT | a.key),
               a.name);
    // As a person presses them.
    w.activateWindow();
    // Alt shortcuts reach the window only once it is active, even on the offscreen platform.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    // QTRY_VERIFY polls, because the shortcut may take effect through the event loop rather than
    // at once.
    QTRY_VERIFY(child<QRadioButton>(w, "optTipoStampa_1")->isChecked());
    QCOMPARE(int(w.core().opts.TipoStampaScelto), 1);
    QTest::keyClick(&w, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(!w.core().opts.ChkVirgola);

    // Enter in a period box: the question of "Crea File Cedolino", answered No.
    QVERIFY(child<QPushButton>(w, "cmdSalvaCedo")->isDefault());
    // The answer No keeps the window open, so Escape can be tested afterwards.
    ui->answers = {false};
    QTest::keyClick(child(w, "txtmmaaced"), Qt::Key_Return);
    QCOMPARE(ui->boxes.size(), std::size_t(1));
    QVERIFY(ui->boxes[0].question);
    QVERIFY(w.isVisible());

    // Escape acts as "Uscita": it hides the window and sets Uscita.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(w.core().Uscita);
  });
  QCOMPARE(status, 0);
  QVERIFY(files_in(out_dir()).empty());
}

// The extra month of the demo has no payslip: each company's file would be empty. The
// run says so in its report, once per file, and stops on no box.
void ExportWindowTest::noticesOfARunGoToItsReportOnly() {
  // One Yes for the confirmation; the notices themselves raise no box.
  ui->answers = {true};
  QString details;
  QString closing;
  const int status = run_window([&](FrmCedoStpXLS& w) {
    QTest::mouseClick(child(w, "CheckMMAGG"), Qt::LeftButton);
    test::when_shown<RunReportDialog>([&](RunReportDialog& report) {
      closing = child<QLabel>(report, "message")->text();
      details = child<QPlainTextEdit>(report, "details")->toPlainText();
      report.accept();
    });
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
  });
  QCOMPARE(status, 0);
  // The only box is the confirmation.
  QCOMPARE(ui->boxes.size(), std::size_t(1));
  QVERIFY(ui->boxes[0].question);
  QCOMPARE(closing, QString::fromUtf8("Nessun dipendente ha una riga da esportare: nessun file "
                                      "\u00E8 stato scritto."));
  // The demo's extra month produces three such notices, one per file that would have been empty.
  QCOMPARE(details.count(QStringLiteral("non avrebbe righe di dipendenti: non viene scritto")), 3);
  // None of the notices uses the other phrasing, "non scritto ".
  QVERIFY2(!details.contains(QStringLiteral("non scritto ")), qPrintable(details));
  QVERIFY(files_in(out_dir()).empty());
}

// A run that wrote no file goes back to the window with the choices as they were; the
// next run starts from what a fresh program would see, whatever the earlier ones did
// to the session (the list sorted for "Reparto", the processing date moved, the
// attendance read ahead taken, archive 138 marked).
void ExportWindowTest::runThatWroteNothingGoesBackToTheWindow() {
  // A processing date inside the month, which a run of another month moves.
  inst->put_record(test::kProcessing, 1, test::processing_record("15112026", '1'));
  // Two confirmations: the month without its history is refused before the question.
  ui->answers = {true, true};
  int reports = 0;
  std::string processing_date;  // as the last run's employees see it
  // Overwritten on every yield, so the final value is what the last run saw.
  ui->on_yield = [&] { processing_date = ctx_->ws.DataElab; };
  const int status = run_window([&](FrmCedoStpXLS& w) {
    auto* payslip = child<QLineEdit>(w, "txtmmaaced");
    // A month without its history.
    QTest::mouseClick(child(w, "optTipoStampa_3"), Qt::LeftButton);
    payslip->selectAll();
    QTest::keyClicks(payslip, "10/2026");
    // This first run is refused and consumes none of the queued answers.
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!w.core().Uscita);
    QCOMPARE(payslip->text(), QStringLiteral("10/2026"));
    QVERIFY(child<QRadioButton>(w, "optTipoStampa_3")->isChecked());
    QVERIFY(child(w, "cmdSalvaCedo")->isEnabled());

    // The extra month, where no employee has a row.
    payslip->selectAll();
    QTest::keyClicks(payslip, "11/2026");
    QTest::mouseClick(child(w, "CheckMMAGG"), Qt::LeftButton);
    test::when_shown<RunReportDialog>([&](RunReportDialog& report) {
      ++reports;
      report.accept();
    });
    // The extra month writes no file, so after its report the window stays open.
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(w.core().report.not_written.size() > 0);

    // The processing month's individual payslips: files written, the program ends.
    QTest::mouseClick(child(w, "CheckMMAGG"), Qt::LeftButton);
    QTest::mouseClick(child(w, "optTipoStampa_0"), Qt::LeftButton);
    test::when_shown<RunReportDialog>([&](RunReportDialog& report) {
      ++reports;
      report.accept();
    });
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
  });
  QCOMPARE(status, 0);
  QCOMPARE(reports, 2);
  // An empty queue means exactly two questions were asked: the second and the third run.
  QVERIFY(ui->answers.empty());
  // The last run saw the processing date from the record, whatever the earlier runs did to it.
  QCOMPARE(processing_date, std::string("15112026"));
  const auto written = files_in(out_dir());
  QVERIFY(!written.empty());

  // A fresh program, the same choices.
  fs::remove_all(out_dir());
  // A fresh process with default choices. Every file must match the window's last run byte for
  // byte.
  const auto cli = test::run_cli({"export", "--yes"}, vars_);
  QCOMPARE(cli.status, 0);
  const auto fresh = files_in(out_dir());
  QCOMPARE(written.size(), fresh.size());
  for (const auto& [name, bytes] : fresh) {
    QVERIFY2(written.count(name) == 1, name.c_str());
    QVERIFY2(written.at(name) == bytes, name.c_str());
  }
}

// "Interrompi" stands beside the progress while a run goes: it asks first, then sets
// the run's flag, once. A new run starts without an earlier request.
void ExportWindowTest::interruptAsksThenAsksTheRunToStop() {
  // The confirmation's Yes; the two interrupt answers are pushed later, from inside the run.
  ui->answers = {true};
  bool cleared_at_start = false;
  bool visible_while_running = false;
  bool flag_after_no = true;
  bool flag_after_yes = false;
  bool disabled_after_yes = false;
  int yields = 0;
  FrmCedoStpXLS* form = nullptr;
  ui->on_yield = [&] {
    // Only the first yield acts, so the button is pressed twice in all.
    if (++yields != 1) return;
    // The request set before the run (below) must have been cleared when the run started.
    cleared_at_start = !ctx_->rt.interruption.requested();
    auto* stop = child<QPushButton>(*form, "cmdInterrompi");
    visible_while_running = stop->isVisible() && stop->isEnabled();
    // The first press is answered No: the flag must stay clear and the button stay usable.
    ui->answers.push_back(false);
    QTest::mouseClick(stop, Qt::LeftButton);
    flag_after_no = ctx_->rt.interruption.requested();
    // The second press is answered Yes: the flag is set and the button is disabled, so it can be
    // pressed only once per run.
    ui->answers.push_back(true);
    QTest::mouseClick(stop, Qt::LeftButton);
    flag_after_yes = ctx_->rt.interruption.requested();
    disabled_after_yes = !stop->isEnabled();
  };
  run_window([&](FrmCedoStpXLS& w) {
    form = &w;
    QVERIFY(!child(w, "cmdInterrompi")->isVisible());
    // Simulates a request left over from an earlier run.
    ctx_->rt.interruption.request();  // left from an earlier run
    test::when_shown<RunReportDialog>([](RunReportDialog& report) { report.accept(); });
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
    QVERIFY(!child(w, "cmdInterrompi")->isVisible());
  });
  QVERIFY(yields > 0);
  QVERIFY(cleared_at_start);
  QVERIFY(visible_while_running);
  QVERIFY(!flag_after_no);
  QVERIFY(flag_after_yes);
  QVERIFY(disabled_after_yes);
  std::vector<MessageBoxRequest> questions;
  for (const auto& box : ui->boxes)
    if (box.question) questions.push_back(box);
  // Three questions are expected: the confirmation, then the two interrupt questions in the order
  // they were answered.
  QCOMPARE(questions.size(), std::size_t(3));
  QCOMPARE(questions[1].text, QtInteraction::to_qt(FrmCedoStpXLS::kInterruptQuestion));
  QCOMPARE(questions[1].style, kStyleYesNo + kStyleQuestion + 256);
  QCOMPARE(questions[2].text, questions[1].text);
}

// The configuration error keeps the suite's text and says below it which folders and
// files were tried, and how to set them where there are no command-line options.
void ExportWindowTest::configurationErrorSaysWhatWasTriedAndHowToSetIt() {
  // Removing the settings folder makes start-up fail before the window exists.
  fs::remove_all(inst->config_home() / "MONTEBRUNO");
  bool shown = false;
  const int status = run_window([&shown](FrmCedoStpXLS&) { shown = true; });
  QCOMPARE(status, 1);
  QVERIFY(!shown);
  QVERIFY(!ui->boxes.empty());
  const MessageBoxRequest& box = ui->boxes[0];
  QCOMPARE(box.text, QString::fromUtf8(kConfigurationMessage));
  const QString conf =
      QString::fromStdString((inst->config_home() / "MONTEBRUNO" / "VERDEMAR.conf").string());
  const QString c = QString::fromStdString(inst->drive_c().string());
  // %1 is the settings file and %2 the folder that stands for drive C. Each path is shown in its
  // drive-letter form and then in the local form it maps to.
  QCOMPARE(box.details,
           QStringLiteral("  Cartelle e file provati:\n"
                          "    impostazioni %1: file inesistente\n"
                          "    C:\\VDSTUDIO\\VDPERARK.VDP (%2/VDSTUDIO/VDPERARK.VDP): file "
                          "inesistente\n"
                          "    C:\\VDSTUDIO\\VDPERPRO.VDP (%2/VDSTUDIO/VDPERPRO.VDP): file "
                          "inesistente\n")
                   .arg(conf, c) +
               QString::fromUtf8(
                   "  Indicare le cartelle nelle impostazioni (chiavi PERCORSOARCHIVI e "
                   "PERCORSOPROGRAMMI) o nei due file dei percorsi; un percorso \"X:\\...\" "
                   "vuole la variabile VERDEMAR_DRIVE_X con la cartella che fa da unit\u00E0 X."));
}

// Started while another copy runs, the program says so in a box (no terminal may be
// there to read it) and ends.
void ExportWindowTest::secondCopySaysSoInABox() {
  // The same runtime folder the run's environment names, so both instances look at one lock.
  const fs::path run_dir = vars_.at("XDG_RUNTIME_DIR");
  fs::create_directories(run_dir);
  fs::permissions(run_dir, fs::perms::owner_all);
  // The lock is taken in this process, so the message names this test's own process id.
  SingleInstance other(run_dir);
  QVERIFY(other.acquire());
  bool shown = false;
  const int status = run_window([&shown](FrmCedoStpXLS&) { shown = true; });
  // Released before any check, so a failing comparison cannot leave the lock held for later tests.
  other.release();
  QCOMPARE(status, 1);
  QVERIFY(!shown);
  QCOMPARE(ui->boxes.size(), std::size_t(1));
  QCOMPARE(ui->boxes[0].text,
           QString::fromUtf8("Il programma \u00E8 gi\u00E0 in esecuzione (processo %1): usare la "
                             "finestra gi\u00E0 aperta.")
               .arg(QCoreApplication::applicationPid()));
  QCOMPARE(ui->boxes[0].style, int(kStyleExclamation));
  QCOMPARE(ui->boxes[0].title, QStringLiteral("Verdemar"));
}

}  // namespace mbc

// QTEST_MAIN supplies main(), creating a QApplication because widgets are in use, and runs the
// test class.
QTEST_MAIN(mbc::ExportWindowTest)
#include "export_window_test.moc"
