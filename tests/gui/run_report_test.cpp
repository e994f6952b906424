// The report shown at the end of a run: what it lists, and its folder button.

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "export/gui/frm_cedo_stp_xls.h"
#include "export/gui/run_report_dialog.h"
#include "support/process.h"

namespace mbc {

class RunReportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void linesOfAReport();
  void totalsComeFirst();
  void folderButton();
  void folderThatNoFileManagerOpensIsShownToCopy();
};

void RunReportTest::linesOfAReport() {
  ExportReport report;
  report.files = {{"RIEPS001112026_001.TXT", 3, "/x/RIEPS001112026_001.TXT"},
                  {"RIEPS001112026_002.TXT", 1, "/x/RIEPS001112026_002.TXT"}};
  ExportReport::Employee who;
  who.code = "0007";
  who.name = "PELLICAN\u00D2 NO\u00C8";
  who.company = "001";
  report.skipped = {
      {"0007 PELLICAN\u00D2 NO\u00C8", "nessun cedolino memorizzato per il periodo", who}};
  who.name.clear();
  who.code = "0009";
  report.skipped.push_back({"0009", "dipendente inesistente", who});
  report.notes = {"la ditta 001 ha piu' gruppi: un file per gruppo, con il gruppo dopo \"_\""};
  report.not_written = {"RIEPS002112026.TXT"};
  report.removed_temporaries = {".CEDO001112026.TXT.tmp1"};
  const std::vector<QString> warnings = {
      QStringLiteral("Nessuna presenza registrata\nper il mese")};
  QCOMPARE(report_lines(report, warnings).join('\n'),
           QString::fromUtf8(
               "File scritti:\n"
               "  RIEPS001112026_001.TXT: 3 righe\n"
               "  RIEPS001112026_002.TXT: 1 righe\n"
               "\n"
               "Dipendenti esclusi (2):\n"
               "  0007 PELLICAN\u00D2 NO\u00C8 (ditta 001): nessun cedolino memorizzato per il "
               "periodo\n"
               "  0009 (ditta 001): dipendente inesistente\n"
               "\n"
               "Note:\n"
               "  la ditta 001 ha piu' gruppi: un file per gruppo, con il gruppo dopo \"_\"\n"
               "  non scritto RIEPS002112026.TXT: nessuna riga di dipendente\n"
               "  rimosso .CEDO001112026.TXT.tmp1: file temporaneo di un'esecuzione interrotta\n"
               "\n"
               "Avvisi (1):\n"
               "  Nessuna presenza registrata per il mese"));

  // A run given up midway: what it wrote, and what an earlier run left beside it.
  ExportReport abandoned;
  abandoned.abandoned = true;
  abandoned.files = {{"CEDO001112026.TXT", 4, "/x/CEDO001112026.TXT"}};
  abandoned.earlier_files = {"CEDO002112026.TXT"};
  QCOMPARE(report_lines(abandoned, {}).join('\n'),
           QStringLiteral("Creazione interrotta.\n"
                          "File scritti:\n"
                          "  CEDO001112026.TXT: 4 righe\n"
                          "  resta CEDO002112026.TXT di un'esecuzione precedente"));
  QCOMPARE(report_lines(ExportReport{}, {}).join('\n'), QStringLiteral("Nessun file scritto."));

  // A file not written that its warning names is said once, by the warning.
  ExportReport empty;
  empty.not_written = {"CEDO_AGG001112026.TXT", "CEDO_AGG002112026.TXT"};
  const std::vector<QString> told = {QStringLiteral(
      "Il file CEDO_AGG001112026.TXT non avrebbe righe di dipendenti: non viene scritto.")};
  QCOMPARE(report_lines(empty, told).join('\n'),
           QStringLiteral("Nessun file scritto.\n"
                          "\n"
                          "Note:\n"
                          "  non scritto CEDO_AGG002112026.TXT: nessuna riga di dipendente\n"
                          "\n"
                          "Avvisi (1):\n"
                          "  Il file CEDO_AGG001112026.TXT non avrebbe righe di dipendenti: non "
                          "viene scritto."));
}

void RunReportTest::totalsComeFirst() {
  // A text and a workbook of one output count their rows once; the employees of a file
  // given up are not counted as written.
  ExportReport report;
  report.files = {{"CEDO001112026.TXT", 3, "/x/CEDO001112026.TXT"},
                  {"CEDO001112026.xlsx", 3, "/x/CEDO001112026.xlsx"},
                  {"CEDO002112026.TXT", 2, "/x/CEDO002112026.TXT"}};
  for (const char* file : {"CEDO001112026.TXT", "CEDO001112026.TXT", "CEDO001112026.TXT",
                           "CEDO002112026.TXT", "CEDO002112026.TXT", "CEDO003112026.TXT"})
    report.written.push_back({ExportReport::Employee{}, file});
  report.skipped.resize(4);
  const std::vector<QString> warnings = {QStringLiteral("uno"), QStringLiteral("due")};
  const std::vector<std::pair<QString, long>> expected = {{QStringLiteral("File scritti"), 3},
                                                          {QStringLiteral("Righe scritte"), 5},
                                                          {QStringLiteral("Dipendenti scritti"), 5},
                                                          {QStringLiteral("Dipendenti esclusi"), 4},
                                                          {QStringLiteral("Avvisi"), 2}};
  QVERIFY(report_totals(report, warnings) == expected);

  // In the dialog, between the closing message and the lists.
  const MessageBoxRequest closing{QString::fromUtf8(FrmCedoStpXLS::kClosingMessage),
                                  QStringLiteral("Cedolino XLS"), kStyleOk, false};
  RunReportDialog dialog(closing, report, warnings, "/nonexistent");
  auto* totals = dialog.findChild<QWidget*>("totals");
  QVERIFY(totals);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto* value = totals->findChild<QLabel*>(QStringLiteral("total_%1").arg(i));
    QVERIFY(value);
    QCOMPARE(value->text(), QString::number(expected[i].second));
  }
  auto* layout = dialog.layout();
  QVERIFY(layout->indexOf(totals) < layout->indexOf(dialog.findChild<QWidget*>("details")));
}

void RunReportTest::folderButton() {
  const test::TempDir folder("mbc-gui-report");
  QUrl opened;
  const auto kept = RunReportDialog::folder_opener();
  RunReportDialog::folder_opener() = [&opened](const QUrl& url) {
    opened = url;
    return true;
  };
  const MessageBoxRequest closing{
      QStringLiteral("Creazione Cedolino importabile in Excel terminato."),
      QStringLiteral("Cedolino XLS"), kStyleOk, false};
  RunReportDialog dialog(closing, ExportReport{}, {}, folder.path());
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Cedolino XLS"));
  QCOMPARE(dialog.findChild<QLabel*>("message")->text(), closing.text);
  auto* open = dialog.findChild<QPushButton*>("open_folder");
  QCOMPARE(open->text(), QStringLiteral("&Apri cartella"));
  QVERIFY(open->isEnabled());
  QTest::mouseClick(open, Qt::LeftButton);
  QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString(folder.path().string())));

  // No folder to open when the run never made it.
  RunReportDialog without(closing, ExportReport{}, {}, folder.path() / "DATACEDO");
  QVERIFY(!without.findChild<QPushButton*>("open_folder")->isEnabled());
  RunReportDialog::folder_opener() = kept;
}

// No file manager to open the folder: the dialog says so and shows the path, selected
// for copying.
void RunReportTest::folderThatNoFileManagerOpensIsShownToCopy() {
  const test::TempDir folder("mbc-gui-report");
  const auto kept = RunReportDialog::folder_opener();
  RunReportDialog::folder_opener() = [](const QUrl&) { return false; };
  RunReportDialog dialog(MessageBoxRequest{}, ExportReport{}, {}, folder.path());
  dialog.show();
  auto* failed = dialog.findChild<QLabel*>("open_failed");
  auto* path = dialog.findChild<QLineEdit*>("folder_path");
  QVERIFY(!failed->isVisible());
  QVERIFY(!path->isVisible());
  QTest::mouseClick(dialog.findChild<QPushButton*>("open_folder"), Qt::LeftButton);
  QVERIFY(failed->isVisible());
  QCOMPARE(failed->text(), QStringLiteral("Nessun gestore di file ha aperto la cartella. Il suo "
                                          "percorso, da copiare:"));
  QVERIFY(path->isVisible());
  QVERIFY(path->isReadOnly());
  QCOMPARE(path->text(), QString::fromStdString(folder.path().string()));
  QCOMPARE(path->selectedText(), path->text());
  RunReportDialog::folder_opener() = kept;
}

}  // namespace mbc

QTEST_MAIN(mbc::RunReportTest)
#include "run_report_test.moc"
