// The windowed program's interaction: the real message boxes with the suite's styles and
// Italian buttons, the hourglass, and the guard that keeps exceptions out of Qt's loop.

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "gui/qt_interaction.h"
#include "gui/slot_guard.h"
#include "when_shown.h"

namespace mbc {

namespace {

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString default_button;
};

// Reads the box that shows next and presses the button with `press` as its text.
void answer_next_box(SeenBox& seen, const QString& press) {
  test::when_shown<QMessageBox>([&seen, press](QMessageBox& box) {
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    // The captions as shown: "&" only marks the accelerator.
    for (QAbstractButton* b : box.buttons()) {
      seen.buttons << b->text().remove(QLatin1Char('&'));
      if (seen.buttons.back() == press) b->click();
    }
    if (box.defaultButton())
      seen.default_button = box.defaultButton()->text().remove(QLatin1Char('&'));
  });
}

}  // namespace

class QtInteractionTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void messageStyles_data();
  void messageStyles();
  void questionIsYesNoWithNoAsDefault();
  void detailsGoBelowTheText();
  void warningsOfARunGoToItsReport();
  void retryWriteAsksToRetry();
  void answerProviderStandsInForThePerson();
  void hourglass();
  void guardKeepsTheFirstFailureAndClosesTheWindow();
};

void QtInteractionTest::messageStyles_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("icon");
  QTest::newRow("critical") << 16 << int(QMessageBox::Critical);
  QTest::newRow("question") << 32 << int(QMessageBox::Question);
  QTest::newRow("exclamation") << 48 << int(QMessageBox::Warning);
  QTest::newRow("information") << 64 << int(QMessageBox::Information);
  QTest::newRow("plain") << 0 << int(QMessageBox::NoIcon);
}

void QtInteractionTest::messageStyles() {
  QFETCH(int, style);
  QFETCH(int, icon);
  QtInteraction ui;
  SeenBox seen;
  answer_next_box(seen, QStringLiteral("OK"));
  // Windows-1252 text with the suite's CR LF and lone CR line ends.
  ui.message("Il cedolino sar\xE0 salvato\r\n\r\nContinuare\rsubito", style, "Verdemar");
  QCOMPARE(seen.title, QStringLiteral("Verdemar"));
  QCOMPARE(seen.text, QString::fromUtf8("Il cedolino sar\u00E0 salvato\n\nContinuare\nsubito"));
  QCOMPARE(int(seen.icon), icon);
  QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
}

void QtInteractionTest::questionIsYesNoWithNoAsDefault() {
  QtInteraction ui;
  SeenBox seen;
  answer_next_box(seen, QString::fromUtf8("S\u00EC"));
  QVERIFY(ui.ask("Continuare?", kStyleYesNo + kStyleInformation + 256, "Verdemar"));
  QCOMPARE(seen.buttons, (QStringList{QString::fromUtf8("S\u00EC"), QStringLiteral("No")}));
  QCOMPARE(seen.default_button, QStringLiteral("No"));
  QCOMPARE(int(seen.icon), int(QMessageBox::Information));

  answer_next_box(seen, QStringLiteral("No"));
  QVERIFY(!ui.ask("Continuare?", kStyleYesNo + kStyleInformation + 256, "Verdemar"));

  // Enter takes the default, Escape the No.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    test::when_shown<QMessageBox>([key](QMessageBox& box) { QTest::keyClick(&box, key); });
    QVERIFY(!ui.ask("Continuare?", kStyleYesNo + kStyleInformation, "Verdemar"));
  }
  // S and N answer, as their underlined letters say.
  for (const auto& [key, answer] : {std::pair{Qt::Key_S, true}, std::pair{Qt::Key_N, false}}) {
    test::when_shown<QMessageBox>([key](QMessageBox& box) { QTest::keyClick(&box, key); });
    QCOMPARE(ui.ask("Continuare?", kStyleYesNo + kStyleInformation, "Verdemar"), answer);
  }
}

void QtInteractionTest::detailsGoBelowTheText() {
  QtInteraction ui;
  ui.details = [](std::string_view text) {
    return text == "Cartella inesistente: X" ? std::vector<std::string>{"  uno", "  due \u00E8"}
                                             : std::vector<std::string>{};
  };
  QString informative = QStringLiteral("unset");
  bool selectable = false;
  test::when_shown<QMessageBox>([&](QMessageBox& box) {
    informative = box.informativeText();
    selectable = box.textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
    box.accept();
  });
  ui.message("Cartella inesistente: X", kStyleCritical, "Verdemar");
  QCOMPARE(informative, QString::fromUtf8("  uno\n  due \u00E8"));
  QVERIFY(selectable);
  test::when_shown<QMessageBox>([&](QMessageBox& box) {
    informative = box.informativeText();
    box.accept();
  });
  ui.message("Altro", kStyleCritical, "Verdemar");
  QCOMPARE(informative, QString());
}

void QtInteractionTest::warningsOfARunGoToItsReport() {
  QtInteraction ui;
  int shown = 0;
  ui.answer_provider = [&shown](const MessageBoxRequest&) {
    ++shown;
    return false;
  };
  ui.warnings_to_report = true;
  ui.warning("Il file CEDO001112026.TXT non avrebbe righe", kStyleExclamation, "Verdemar");
  QCOMPARE(shown, 0);
  QCOMPARE(ui.warnings.size(), std::size_t(1));
  // Messages and questions are still shown.
  ui.message("Manca l'archivio", kStyleCritical, "Verdemar");
  QCOMPARE(shown, 1);
  ui.warnings_to_report = false;
  ui.warning("Dipendente inesistente.", kStyleCritical, "Verdemar");
  QCOMPARE(shown, 2);
  QCOMPARE(ui.warnings.size(), std::size_t(2));
}

void QtInteractionTest::retryWriteAsksToRetry() {
  QtInteraction ui;
  SeenBox seen;
  answer_next_box(seen, QString::fromUtf8("S\u00EC"));
  QVERIFY(ui.retry_write("Disco pieno scrivendo CEDO001112026.TXT.", "Verdemar"));
  QCOMPARE(seen.text, QStringLiteral("Disco pieno scrivendo CEDO001112026.TXT.\nRiprovare?"));
  QCOMPARE(int(seen.icon), int(QMessageBox::Critical));
  QCOMPARE(seen.default_button, QStringLiteral("No"));
}

void QtInteractionTest::answerProviderStandsInForThePerson() {
  QtInteraction ui;
  std::vector<MessageBoxRequest> boxes;
  ui.answer_provider = [&boxes](const MessageBoxRequest& box) {
    boxes.push_back(box);
    return true;
  };
  ui.message("uno", kStyleCritical, "Verdemar");
  QVERIFY(ui.ask("due?", kStyleYesNo, "Verdemar"));
  ui.warning("Dipendente\r\ninesistente.", kStyleCritical, "Verdemar");
  QCOMPARE(boxes.size(), std::size_t(3));
  QVERIFY(!boxes[0].question);
  QVERIFY(boxes[1].question);
  QCOMPARE(boxes[2].text, QStringLiteral("Dipendente\ninesistente."));
  QCOMPARE(ui.warnings, std::vector<QString>{QStringLiteral("Dipendente\ninesistente.")});

  // A message taken over is not shown; a question never is taken over.
  ui.take_message = [](const MessageBoxRequest&) { return true; };
  ui.message("tre", kStyleOk, "Cedolino XLS");
  QVERIFY(ui.ask("quattro?", kStyleYesNo, "Verdemar"));
  QCOMPARE(boxes.size(), std::size_t(4));
  QCOMPARE(boxes[3].text, QStringLiteral("quattro?"));

  long done = 0;
  QString company;
  ui.on_progress = [&](long d, long, const QString& c) {
    done = d;
    company = c;
  };
  ui.progress(3, 40, "001 ALFA S.R.L.   ");
  QCOMPARE(done, 3L);
  QCOMPARE(company, QStringLiteral("001 ALFA S.R.L."));
}

void QtInteractionTest::hourglass() {
  QVERIFY(!QApplication::overrideCursor());
  {
    QtInteraction ui;
    {
      Hourglass run(ui);
      { Hourglass loader(ui); }
      // The run's hourglass outlives the loader's.
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      // A box in the middle of a long step has the ordinary pointer.
      Qt::CursorShape during_box = Qt::WaitCursor;
      test::when_shown<QMessageBox>([&during_box](QMessageBox& box) {
        during_box = QApplication::overrideCursor()->shape();
        box.accept();
      });
      ui.message("Dipendente inesistente.", kStyleCritical, "Verdemar");
      QCOMPARE(during_box, Qt::ArrowCursor);
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      // Turned off before a message inside the scope: the scope's end changes nothing.
      ui.busy(false);
      QVERIFY(!QApplication::overrideCursor());
    }
    QVERIFY(!QApplication::overrideCursor());
    ui.busy(true);
  }
  // Gone with the interaction, as after an error that ended the program.
  QVERIFY(!QApplication::overrideCursor());
}

void QtInteractionTest::guardKeepsTheFirstFailureAndClosesTheWindow() {
  QWidget window;
  window.show();
  SlotGuard guard(window);
  int ran = 0;
  guard.run([&ran] { ++ran; });
  QCOMPARE(ran, 1);
  QVERIFY(!guard.failed());
  QVERIFY(window.isVisible());

  guard.run([] { throw ProgramEnd{1, {}}; });
  guard.run([] { throw std::runtime_error("later"); });
  QVERIFY(guard.failed());
  QVERIFY(!window.isVisible());
  const std::exception_ptr failure = guard.take();
  QVERIFY(!guard.take());
  bool program_end = false;
  try {
    std::rethrow_exception(failure);
  } catch (const ProgramEnd& end) {
    program_end = end.status == 1;
  } catch (...) {
  }
  QVERIFY(program_end);
}

}  // namespace mbc

QTEST_MAIN(mbc::QtInteractionTest)
#include "qt_interaction_test.moc"
