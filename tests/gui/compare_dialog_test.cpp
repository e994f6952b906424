// The "Confronta…" dialog as the clerk meets it: opened from the export window on a
// generated installation with two months of stored payslips, its choices checked,
// a bad threshold refused, the comparison run with the report at its end.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>

#include "child_widget.h"
#include "export/gui/compare_dialog.h"
#include "export/gui/frm_cedo_stp_xls.h"
#include "export/gui/run_report_dialog.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "gui/qt_interaction.h"
#include "gui/window_host.h"
#include "support/demo_installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"
#include "support/test_environment.h"
#include "when_shown.h"

namespace mbc {

namespace fs = std::filesystem;

namespace {

using test::child;

// The boxes answered by the test: Yes to every question unless told otherwise.
class AnsweringInteraction : public QtInteraction {
 public:
  // Every box is recorded, and its question flag is returned as the answer: a question gets Yes, a
  // plain message gets false.
  AnsweringInteraction() {
    answer_provider = [this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return box.question;
    };
  }
  std::vector<MessageBoxRequest> boxes;
};

}  // namespace

class CompareDialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();
  void opensOnTheMonthAndTheMonthBefore();
  void refusesABadThresholdAndComparesAfterwards();

 private:
  int run_window(const std::function<void(FrmCedoStpXLS&)>& script);
  // Exports and comparison files go under the programs' DATACEDO folder. The tests check that
  // nothing creates it before a run.
  fs::path out_dir() const { return inst->programs() / "DATACEDO"; }

  // cleanup resets these in the reverse order of creation, so the temporary root goes last, after
  // what lives inside it.
  std::unique_ptr<test::TempDir> root_;
  std::unique_ptr<test::Installation> inst;
  std::unique_ptr<AnsweringInteraction> ui;
};

// Six employees of one company form the November data. October is written as a Jet archive holding
// the same records, one with a changed Q173 value, plus one extra employee.
void CompareDialogTest::init() {
  using namespace MBREPOSITORY;
  root_ = std::make_unique<test::TempDir>("mbc-gui-compare");
  inst = std::make_unique<test::Installation>(root_->path());
  test::DemoSpec spec;
  spec.employees = 6;
  spec.companies = 1;
  test::write_demo_installation(*inst, spec);
  // October: the same payslips but the first one's net pay.
  const std::string employees = test::read_file(inst->file_path(test::kEmployees));
  const auto length = static_cast<std::size_t>(inst->record_length(test::kEmployees));
  test::FixtureTable october = test::cedstorico_table();
  for (int n = 1; n <= 6; ++n) {
    // The employee file holds fixed-length records, and the nth one is cut out by its offset.
    std::string r = employees.substr(static_cast<std::size_t>(n - 1) * length, length);
    if (n == 1) test::set_number(r, Q173, 1000);
    char key[32];
    // Each key is "001", then 1 + n % 2 in three digits, then n in four digits. For n = 1 that
    // gives 0010020001, and for n = 2 it gives 0010010002.
    std::snprintf(key, sizeof key, "001%03d%04d", 1 + n % 2, n);
    // The record is kept as CP1252 bytes and converted to UTF-8 for the table.
    october.rows.push_back({key, "202610", "0", cp1252_to_utf8(r)});
  }
  // One more in October whom neither the list nor the employee archive holds.
  october.rows.push_back({"0010010007", "202610", "0", october.rows[0][3]});
  test::write_database(test::DbKind::Jet, inst->archives() / "VD202610.MDB", {october});
  ui = std::make_unique<AnsweringInteraction>();
}

void CompareDialogTest::cleanup() {
  ui.reset();
  inst.reset();
  root_.reset();
}

int CompareDialogTest::run_window(const std::function<void(FrmCedoStpXLS&)>& script) {
  RunContext ctx(*ui, test::environment_of(inst->environment()));
  QtWindowHost host(*ui);
  // The script runs once the export window is shown. The window is then closed if the script left
  // it open, so that MAIN returns.
  host.on_shown = [&script](FrmCedoStpXLS& w) {
    script(w);
    if (w.isVisible()) w.cmdChiudi_Click();
  };
  return MAIN(ctx, host);
}

void CompareDialogTest::opensOnTheMonthAndTheMonthBefore() {
  bool seen = false;
  run_window([&](FrmCedoStpXLS& w) {
    QCOMPARE(child<QPushButton>(w, "cmdConfronta")->text(), QStringLiteral("C&onfronta\u2026"));
    test::when_shown<CompareDialog>([&](CompareDialog& d) {
      seen = true;
      QCOMPARE(d.windowTitle(), QStringLiteral("Confronto cedolini"));
      QCOMPARE(child<QLineEdit>(d, "txtmmaaced")->text(), QStringLiteral("11/2026"));
      QCOMPARE(child<QLineEdit>(d, "txtmmaaconf")->text(), QStringLiteral("10/2026"));
      QVERIFY(child<QRadioButton>(d, "optTipo_0")->isChecked());
      QCOMPARE(child<QLineEdit>(d, "txtSoglia")->text(), QStringLiteral("10"));
      QCOMPARE(child<QComboBox>(d, "cboFormato")->count(), 3);
      for (const char* name : {"CmdCalend_0", "CmdCalend_1"})
        QVERIFY2(!child<QToolButton>(d, name)->icon().isNull(), name);
      // The progress bar stays hidden until a comparison runs.
      QVERIFY(!child(d, "progress")->isVisible());
      QTest::mouseClick(child(d, "cmdChiudi"), Qt::LeftButton);
    });
    QTest::mouseClick(child(w, "cmdConfronta"), Qt::LeftButton);
  });
  QVERIFY(seen);
  // Closing the dialog without comparing writes nothing.
  QVERIFY(!fs::exists(out_dir()));
}

void CompareDialogTest::refusesABadThresholdAndComparesAfterwards() {
  QString report;
  bool asked = false;
  bool unlocked = false;
  run_window([&](FrmCedoStpXLS& w) {
    test::when_shown<CompareDialog>([&](CompareDialog& d) {
      auto* threshold = child<QLineEdit>(d, "txtSoglia");
      threshold->setText(QStringLiteral("dieci"));
      QTest::mouseClick(child(d, "cmdConfronta"), Qt::LeftButton);
      // The word threshold is refused with a single box before any file is written.
      QCOMPARE(ui->boxes.size(), std::size_t{1});
      QVERIFY(ui->boxes[0].text.startsWith(QStringLiteral("La soglia 'dieci' non \u00E8 valida")));
      QVERIFY(!fs::exists(out_dir()));

      threshold->setText(QStringLiteral("5"));
      test::when_shown<RunReportDialog>([&](RunReportDialog& r) {
        report = child<QPlainTextEdit>(r, "details")->toPlainText();
        QTest::mouseClick(child(r, "ok"), Qt::LeftButton);
      });
      QTest::mouseClick(child(d, "cmdConfronta"), Qt::LeftButton);
      // The run asks one question, answered Yes, after the refusal box.
      asked = ui->boxes.size() > 1 && ui->boxes[1].question;
      // The compare button is enabled again once the run is over.
      unlocked = child(d, "cmdConfronta")->isEnabled();
      QTest::mouseClick(child(d, "cmdChiudi"), Qt::LeftButton);
    });
    QTest::mouseClick(child(w, "cmdConfronta"), Qt::LeftButton);
    // An export from the same window afterwards walks the list as start-up built it.
    test::when_shown<RunReportDialog>(
        [](RunReportDialog& r) { QTest::mouseClick(child(r, "ok"), Qt::LeftButton); });
    QTest::mouseClick(child(w, "cmdSalvaCedo"), Qt::LeftButton);
  });
  QVERIFY(asked);
  QVERIFY(unlocked);
  const auto exported = test::read_file(out_dir() / "CEDO001112026.TXT");
  // The comparison met the one without a record once a month; the export did not.
  QCOMPARE(std::count_if(ui->boxes.begin(), ui->boxes.end(),
                         [](const MessageBoxRequest& b) {
                           return b.text == QStringLiteral("Dipendente inesistente.");
                         }),
           2);
  QCOMPARE(std::count(exported.begin(), exported.end(), '\n'), 7);  // titles and six rows
  // Six employees are compared. Only the first differs, and its change goes past the threshold of
  // 5.
  QVERIFY2(
      report.contains(QStringLiteral("Confrontati: 6, con differenze: 1, oltre la soglia: 1.")),
      qPrintable(report));
  QVERIFY2(report.contains(QStringLiteral("CONF001112026_102026.TXT: 1 righe")),
           qPrintable(report));
  QVERIFY2(report.contains(QStringLiteral("0007: 10/2026: dipendente inesistente")),
           qPrintable(report));
  const auto rows = test::read_file(out_dir() / "CONF001112026_102026.TXT");
  // The row is separated by semicolons and uses decimal commas: the October value, then the
  // November one.
  QVERIFY2(rows.find("NETTO;Importo;1000,00;1535,27;") != std::string::npos, rows.c_str());
  QVERIFY(rows.find("OLTRE SOGLIA") != std::string::npos);
}

}  // namespace mbc

QTEST_MAIN(mbc::CompareDialogTest)
#include "compare_dialog_test.moc"
