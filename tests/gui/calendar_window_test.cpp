// The calendar window as the user meets it: widgets found by their names, clicked and
// typed into, on the offscreen platform.

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "calendar/gui/frm_mio_calendario_mbs.h"

namespace mbc {

namespace {

// A fixed date keeps the "no date" case and the "today" label the same on every run.
CalendarDate fixed_today() {
  return {18, 3, 2019};
}

// Labels are named kind_k, for example LabNUMGG_9. qFatal stops the whole run when one is missing.
QLabel* day_label(const QDialog& w, const char* kind, int k) {
  auto* l = w.findChild<QLabel*>(QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(k));
  if (!l) qFatal("no label %s_%d", kind, k);
  return l;
}

QColor back(const QLabel* l) {
  return l->palette().color(QPalette::Window);
}
QColor fore(const QLabel* l) {
  return l->palette().color(QPalette::WindowText);
}

// isVisibleTo counts the labels the window itself would show, which is as many as the days in the
// month on screen.
int shown_days(const QDialog& w) {
  int n = 0;
  for (int k = 1; k <= 31; ++k) n += day_label(w, "LabNUMGG", k)->isVisibleTo(&w) ? 1 : 0;
  return n;
}

}  // namespace

class CalendarWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initialState_data();
  void initialState();
  void controlsAndCaptions();
  void comboChangeRebuildsTheMonth();
  void typedYearOutsideTheRangeKeepsTheMonth();
  void clickHighlights();
  void doubleClickReturnsTheDateAndCloses();
  void closeBoxReturnsNoDate();
  void keysMoveTheDayAndEnterPicksIt();
};

// Each row gives the start text, the month and year expected in the combos, the number of days,
// the weekday name of day 1 and the highlighted day. "00/00/0000" falls back to today, and the
// eight digits without slashes are read as day, month and year.
void CalendarWindowTest::initialState_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("month");
  QTest::addColumn<QString>("year");
  QTest::addColumn<int>("days");
  QTest::addColumn<QString>("first");
  QTest::addColumn<int>("highlighted");
  QTest::newRow("leap February") << "01/02/2016"
                                 << "Febbraio"
                                 << "2016" << 29 << "Lun" << 1;
  QTest::newRow("no date: today") << "00/00/0000"
                                  << "Marzo"
                                  << "2019" << 31 << "Ven" << 18;
  QTest::newRow("DDMMYYYY") << "09062016"
                            << "Giugno"
                            << "2016" << 30 << "Mer" << 9;
}

void CalendarWindowTest::initialState() {
  QFETCH(QString, start);
  QFETCH(QString, month);
  QFETCH(QString, year);
  QFETCH(QString, first);
  std::string data = start.toStdString();
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  QCOMPARE(w.findChild<QComboBox*>("Combo1")->currentText(), month);
  QCOMPARE(w.findChild<QComboBox*>("Combo2")->currentText(), year);
  QFETCH(int, days);
  QCOMPARE(shown_days(w), days);
  QCOMPARE(day_label(w, "LabDESGG", 1)->text(), first);
  QCOMPARE(day_label(w, "LabNUMGG", days)->text(), QString::number(days));
  QFETCH(int, highlighted);
  for (int k = 1; k <= days; ++k) {
    // The highlighted day is grey on both of its labels. Other days have a white number on a pale
    // yellow name.
    const QColor expected_num = k == highlighted ? QColor(0xE0E0E0) : QColor(Qt::white);
    const QColor expected_des = k == highlighted ? QColor(0xE0E0E0) : QColor(0xFFFFC0);
    QCOMPARE(back(day_label(w, "LabNUMGG", k)), expected_num);
    QCOMPARE(back(day_label(w, "LabDESGG", k)), expected_des);
  }
  // Opening the window leaves the caller's date text as it was.
  QCOMPARE(QString::fromStdString(data), start);
}

void CalendarWindowTest::controlsAndCaptions() {
  std::string data = "01/02/2016";
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  QCOMPARE(w.objectName(), QStringLiteral("FrmMioCalendarioMBS"));
  // The caption is "Calendario", then 22 spaces, then the hint that points at the close box.
  QCOMPARE(w.windowTitle(), QStringLiteral("Calendario") + QString(22, ' ') +
                                QStringLiteral("per uscire senza modificare data ->"));
  // 5955 x 3615 twips, wider when the caption needs it to show whole.
  QCOMPARE(w.height(), 241);
  QVERIFY(w.width() >= 397);
  QFont title = QApplication::font();
  title.setBold(true);
  // The width must take the caption in the bold application font plus 120 pixels. This holds
  // whatever font the platform supplies.
  QVERIFY(w.width() >= QFontMetrics(title).horizontalAdvance(w.windowTitle()) + 120);
  // The controls stay together in the middle.
  const int left = w.findChild<QComboBox*>("Combo1")->x();
  // The right margin is measured from Label2's right edge. The two margins may differ by at most
  // 12 pixels.
  const int right = w.width() - w.findChild<QLabel*>("Label2")->geometry().right();
  QVERIFY2(std::abs(left - right) <= 12, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
  QCOMPARE(w.findChild<QLabel*>("Label1")->text(),
           QStringLiteral("Selezionare il giorno con un doppio click del mouse"));
  QCOMPARE(w.findChild<QLabel*>("Label2")->text(), QStringLiteral("18/03/2019"));
  QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QStringLiteral("Data odierna"));
  auto* months = w.findChild<QComboBox*>("Combo1");
  QCOMPARE(months->count(), 12);
  QCOMPARE(months->itemText(0), QStringLiteral("Gennaio"));
  QCOMPARE(months->itemText(11), QStringLiteral("Dicembre"));
  auto* years = w.findChild<QComboBox*>("Combo2");
  // The years run from 1900 to 2100 inclusive, 201 entries.
  QCOMPARE(years->count(), 201);
  QCOMPARE(years->itemText(0), QStringLiteral("1900"));
  QCOMPARE(years->itemText(200), QStringLiteral("2100"));
  // Saturday and Sunday in red on both labels, the other days black and blue.
  QCOMPARE(fore(day_label(w, "LabNUMGG", 6)), QColor(Qt::red));
  QCOMPARE(fore(day_label(w, "LabDESGG", 7)), QColor(Qt::red));
  QCOMPARE(fore(day_label(w, "LabNUMGG", 8)), QColor(Qt::black));
  QCOMPARE(fore(day_label(w, "LabDESGG", 8)), QColor(Qt::blue));
  const QString family = QFontInfo(day_label(w, "LabNUMGG", 1)->font()).family();
  // The check accepts either font name, to allow for the fonts installed on the machine running
  // the test.
  QVERIFY2(family == "Courier New" || family == "Liberation Mono", qPrintable(family));
}

void CalendarWindowTest::comboChangeRebuildsTheMonth() {
  std::string data = "01/06/2017";
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  // December 2017 starts on a Friday, so day 2 is a Saturday and is red.
  w.findChild<QComboBox*>("Combo1")->setCurrentText("Dicembre");
  QCOMPARE(shown_days(w), 31);
  QCOMPARE(day_label(w, "LabDESGG", 1)->text(), QStringLiteral("Ven"));
  QCOMPARE(fore(day_label(w, "LabDESGG", 1)), QColor(Qt::blue));
  QCOMPARE(fore(day_label(w, "LabNUMGG", 2)), QColor(Qt::red));  // Saturday 2 December

  auto* year = w.findChild<QComboBox*>("Combo2");
  // December 2016 starts on a Thursday, so day 2 is a Friday and is black again.
  year->setCurrentText("2016");
  QCOMPARE(day_label(w, "LabDESGG", 1)->text(), QStringLiteral("Gio"));
  QCOMPARE(fore(day_label(w, "LabNUMGG", 2)), QColor(Qt::black));

  // A year typed past the listed ones.
  year->lineEdit()->selectAll();
  // selectAll and then typing replaces the year. A year past the list still rebuilds the month,
  // and December 2150 starts on a Tuesday.
  QTest::keyClicks(year->lineEdit(), "2150");
  QCOMPARE(year->currentText(), QStringLiteral("2150"));
  QCOMPARE(day_label(w, "LabDESGG", 1)->text(), QStringLiteral("Mar"));  // December 2150
}

void CalendarWindowTest::typedYearOutsideTheRangeKeepsTheMonth() {
  std::string data = "15/06/2016";
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  auto* year = w.findChild<QComboBox*>("Combo2");
  year->lineEdit()->selectAll();
  // The month stays June 2016 after 2200 is typed. A double click then neither closes the window
  // nor writes a date.
  QTest::keyClicks(year->lineEdit(), "2200");
  QCOMPARE(shown_days(w), 30);
  QCOMPARE(day_label(w, "LabDESGG", 1)->text(), QStringLiteral("Mer"));  // still June 2016
  QTest::mouseDClick(day_label(w, "LabNUMGG", 9), Qt::LeftButton);
  QVERIFY(w.isVisible());
  QCOMPARE(data, std::string("15/06/2016"));
}

void CalendarWindowTest::clickHighlights() {
  std::string data = "01/06/2016";
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  // A single click only moves the highlight and leaves the date and the window as they were. The
  // name label (day 12) reacts like the number label.
  QTest::mouseClick(day_label(w, "LabNUMGG", 5), Qt::LeftButton);
  QCOMPARE(back(day_label(w, "LabNUMGG", 5)), QColor(0xE0E0E0));
  QCOMPARE(back(day_label(w, "LabDESGG", 5)), QColor(0xE0E0E0));
  QCOMPARE(back(day_label(w, "LabNUMGG", 1)), QColor(Qt::white));
  QCOMPARE(back(day_label(w, "LabDESGG", 1)), QColor(0xFFFFC0));
  QTest::mouseClick(day_label(w, "LabDESGG", 12), Qt::LeftButton);
  QCOMPARE(back(day_label(w, "LabNUMGG", 12)), QColor(0xE0E0E0));
  QCOMPARE(back(day_label(w, "LabNUMGG", 5)), QColor(Qt::white));
  QVERIFY(w.isVisible());
  QCOMPARE(data, std::string("01/06/2016"));
}

void CalendarWindowTest::doubleClickReturnsTheDateAndCloses() {
  // As the export window uses it: the date text set, the window run modally.
  std::string data = "01/06/2016";
  FrmMioCalendarioMBS w(data, fixed_today);
  // exec blocks, so the clicks are queued to run once its event loop has started.
  QTimer::singleShot(0, &w, [&w] {
    // Day 31 does not exist in June: nothing happens.
    QTest::mouseDClick(day_label(w, "LabNUMGG", 31), Qt::LeftButton);
    QTest::mouseDClick(day_label(w, "LabNUMGG", 9), Qt::LeftButton);
  });
  // The double click on an existing day accepts the dialog and writes that day into the caller's
  // string.
  QCOMPARE(w.exec(), int(QDialog::Accepted));
  QVERIFY(!w.isVisible());
  QCOMPARE(data, std::string("09/06/2016"));

  // Shown again, it starts from the picked date.
  QTimer::singleShot(0, &w, [&w] {
    QCOMPARE(w.findChild<QComboBox*>("Combo1")->currentText(), QStringLiteral("Giugno"));
    QCOMPARE(back(day_label(w, "LabNUMGG", 9)), QColor(0xE0E0E0));
    QTest::mouseDClick(day_label(w, "LabDESGG", 30), Qt::LeftButton);
  });
  QCOMPARE(w.exec(), int(QDialog::Accepted));
  QCOMPARE(data, std::string("30/06/2016"));
}

void CalendarWindowTest::closeBoxReturnsNoDate() {
  std::string data = "01/06/2016";
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  // Even with a day highlighted, the close box writes "00/00/0000", not the highlighted date.
  QTest::mouseClick(day_label(w, "LabNUMGG", 9), Qt::LeftButton);
  QVERIFY(w.close());
  QVERIFY(!w.isVisible());
  QCOMPARE(data, std::string("00/00/0000"));

  // Escape closes it the same way.
  data = "01/06/2016";
  w.show();
  QTest::keyClick(&w, Qt::Key_Escape);
  QVERIFY(!w.isVisible());
  QCOMPARE(data, std::string("00/00/0000"));
}

// Down and up move a day, right and left a column of eight; the highlight stays within
// the month; Enter picks as a double click does.
void CalendarWindowTest::keysMoveTheDayAndEnterPicksIt() {
  std::string data = "15/06/2016";
  FrmMioCalendarioMBS w(data, fixed_today);
  w.show();
  // The key events are sent to the focus widget, so the window has to be active first.
  QVERIFY(QTest::qWaitForWindowActive(&w));
  // The keys reach the days, not a combo box.
  QTRY_COMPARE(QApplication::focusWidget(), &w);
  // June 2016 starts on a Wednesday. Right from 23 would be 31, so it stops at 30. Down from 30
  // stays put. Left from 6 would be -2, so it stops at 1. Up from 1 stays put. Enter then picks
  // day 2.
  const struct {
    Qt::Key key;
    int day;
  } steps[] = {{Qt::Key_Down, 16}, {Qt::Key_Up, 15},   {Qt::Key_Right, 23}, {Qt::Key_Right, 30},
               {Qt::Key_Down, 30}, {Qt::Key_Left, 22}, {Qt::Key_Left, 14},  {Qt::Key_Left, 6},
               {Qt::Key_Left, 1},  {Qt::Key_Up, 1},    {Qt::Key_Down, 2}};
  for (const auto& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key);
    QCOMPARE(w.calendar().highlighted_day(), step.day);
    QCOMPARE(back(day_label(w, "LabNUMGG", step.day)), QColor(0xE0E0E0));
    QCOMPARE(back(day_label(w, "LabDESGG", step.day)), QColor(0xE0E0E0));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(!w.isVisible());
  QCOMPARE(w.result(), int(QDialog::Accepted));
  QCOMPARE(data, std::string("02/06/2016"));

  // A highlight past the end of a shorter month comes back inside it.
  data = "31/05/2016";
  w.show();
  w.findChild<QComboBox*>("Combo1")->setCurrentText(QStringLiteral("Febbraio"));
  QTest::keyClick(&w, Qt::Key_Up);
  QCOMPARE(w.calendar().highlighted_day(), 28);  // 29 days in February 2016, one up
  // The keypad Enter key picks just as Return does.
  QTest::keyClick(&w, Qt::Key_Enter);
  QVERIFY(!w.isVisible());
  QCOMPARE(data, std::string("28/02/2016"));
}

}  // namespace mbc

QTEST_MAIN(mbc::CalendarWindowTest)
#include "calendar_window_test.moc"
