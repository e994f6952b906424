// The report shown at the end of a run: what it lists, and its folder button.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "export/gui/run_report_dialog.h"
#include "support/process.h"

namespace mbc {

class RunReportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void linesOfAReport();
  void folderButton();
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
  QCOMPARE(open->text(), QStringLiteral("Apri cartella"));
  QVERIFY(open->isEnabled());
  QTest::mouseClick(open, Qt::LeftButton);
  QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString(folder.path().string())));

  // No folder to open when the run never made it.
  RunReportDialog without(closing, ExportReport{}, {}, folder.path() / "DATACEDO");
  QVERIFY(!without.findChild<QPushButton*>("open_folder")->isEnabled());
  RunReportDialog::folder_opener() = kept;
}

}  // namespace mbc

QTEST_MAIN(mbc::RunReportTest)
#include "run_report_test.moc"
