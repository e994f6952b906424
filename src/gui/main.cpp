// mbcedoxls: the windowed program. Start-up with its messages as message boxes, then
// the export window until the user leaves or a run ends.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <iostream>

#include "export/gui/frm_cedo_stp_xls.h"
#include "foundation/cp1252.h"
#include "gui/qt_interaction.h"
#include "gui/screenshots.h"
#include "gui/window_host.h"
#include "payslip/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mbcedoxls"));
  // The toolkit's own texts (context menus, standard dialogs) in Italian when the
  // translations are installed; the program's boxes set their texts themselves.
  QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_it"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&translator);

  QString screenshots;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--screenshots") && i + 1 < args.size()) {
      screenshots = args[++i];
    } else {
      std::cerr << "uso: mbcedoxls [--screenshots CARTELLA]\n";
      return 2;
    }
  }

  try {
    mbc::QtInteraction ui;
    mbc::RunContext ctx(ui, mbc::Environment::from_process());
    mbc::explain_installation_messages(ui, ctx.rt.env);
    mbc::QtWindowHost host(ui);
    bool pictures_saved = true;
    if (!screenshots.isEmpty())
      host.on_shown = [&](mbc::FrmCedoStpXLS& window) {
        pictures_saved = mbc::take_screenshots(window, screenshots);
      };
    const int status = mbc::MAIN(ctx, host);
    // Why the program ended early (a second copy), also for whoever started it from a
    // terminal.
    if (!ctx.end_note.empty()) std::cerr << mbc::cp1252_to_utf8(ctx.end_note) << "\n";
    if (!pictures_saved) {
      std::cerr << "mbcedoxls: impossibile salvare le immagini in " << screenshots.toStdString()
                << "\n";
      return 1;
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "mbcedoxls: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "mbcedoxls: errore imprevisto\n";
  }
  return 1;
}
