/*
 * Wraps CalendarWindow in a modal Qt dialog: builds the combos, frames and 62 day labels, forwards
 * clicks, keys and combo changes to the form's handlers, then repaints every control from the
 * form's state in show_state. The form makes every decision; the dialog copies the combo texts in
 * before a combo handler and reads captions, colours and visibility back. painting_ stops the
 * combo signals raised by show_state's own updates from re-entering combo_changed. Every close
 * passes through done and so through Form_Unload, and a pick accepts the dialog once the form
 * reports Unloaded.
 */
#include "calendar/gui/frm_mio_calendario_mbs.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include "gui/window_geometry.h"

namespace mbc {

namespace {

// Layout in pixels. The days run down columns of eight, as a list.
constexpr int kRows = 8;
constexpr int kRowHeight = 19;
constexpr int kColumnWidth = 96;
constexpr int kDaysTop = 66;
constexpr int kDaysLeft = 8;
constexpr int kNumberWidth = 26;
constexpr int kNameWidth = 40;
constexpr int kLabelHeight = 17;

// Splits 0xRRGGBB into channels: 0xFFFFC0 gives (255, 255, 192).
QColor colour(std::uint32_t rgb) {
  return QColor(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

QFont day_font() {
  QFont f;
  // Courier New is rarely installed on Linux; Liberation Mono has its metrics.
  f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(9);
  return f;
}

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, QRect where) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(where);
  return l;
}

QFrame* make_frame(QWidget* parent, const QString& name, QFrame::Shape shape, QRect where) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(shape);
  f->setGeometry(where);
  return f;
}

}  // namespace

FrmMioCalendarioMBS::FrmMioCalendarioMBS(std::string& data_calendario, TodayClock today,
                                         QWidget* parent)
    : QDialog(parent), form_(data_calendario, std::move(today)) {
  setObjectName(QString::fromUtf8(CalendarWindow::kName));
  setWindowTitle(QString::fromUtf8(CalendarWindow::kCaption));
  setModal(true);
  build_controls();
  place_window(*this, CalendarWindow::kWidthTwips, CalendarWindow::kHeightTwips);
  fit_caption(*this);
  // The days take the keys first; the combo boxes are a click or a Tab away.
  setFocusPolicy(Qt::StrongFocus);
  // Loaded before the first show_state so the first paint already shows the chosen month.
  form_.Form_Load();
  show_state();
}

void FrmMioCalendarioMBS::build_controls() {
  Combo1_ = new QComboBox(this);
  Combo1_->setObjectName(QStringLiteral("Combo1"));
  Combo1_->setGeometry(8, 8, 110, 22);
  // The item texts are kMonthNames exactly, so findText on the form's Combo1 finds them and
  // combo_month maps them back.
  for (const char* m : CalendarWindow::kMonthNames) Combo1_->addItem(QString::fromUtf8(m));

  Combo2_ = new QComboBox(this);
  Combo2_->setObjectName(QStringLiteral("Combo2"));
  Combo2_->setGeometry(124, 8, 70, 22);
  // Editable so a year beyond the list can be typed; NoInsert keeps typed years out of the list.
  Combo2_->setEditable(true);
  Combo2_->setInsertPolicy(QComboBox::NoInsert);
  for (int y = CalendarWindow::kFirstListedYear; y <= CalendarWindow::kLastListedYear; ++y) {
    Combo2_->addItem(QString::number(y));
  }

  Label3_ = make_label(this, QStringLiteral("Label3"), QString::fromUtf8(CalendarWindow::kLabel3),
                       QRect(204, 11, 84, 16));
  Label2_ = make_label(this, QStringLiteral("Label2"), QStringLiteral("99/99/9999"),
                       QRect(290, 11, 100, 16));
  make_frame(this, QStringLiteral("Line1"), QFrame::HLine, QRect(4, 34, 389, 4));
  Label1_ = make_label(this, QStringLiteral("Label1"), QString::fromUtf8(CalendarWindow::kLabel1),
                       QRect(8, 40, 381, 16));
  make_frame(this, QStringLiteral("Line2"), QFrame::HLine, QRect(4, 57, 389, 4));
  make_frame(this, QStringLiteral("Shape1"), QFrame::Box,
             QRect(4, kDaysTop - 4, 389, kRows * kRowHeight + 6));

  const QFont font = day_font();
  for (int k = 1; k <= CalendarWindow::kDays; ++k) {
    // Days run down columns of eight: day 9 lands in column 1 (x 104), row 0 (y 66); 31 days fill
    // four columns.
    const int x = kDaysLeft + (k - 1) / kRows * kColumnWidth;
    const int y = kDaysTop + (k - 1) % kRows * kRowHeight;
    auto* num = make_label(this, QStringLiteral("LabNUMGG_%1").arg(k), QStringLiteral("NGG"),
                           QRect(x, y, kNumberWidth, kLabelHeight));
    auto* des = make_label(this, QStringLiteral("LabDESGG_%1").arg(k), QStringLiteral("DESGG"),
                           QRect(x + kNumberWidth + 2, y, kNameWidth, kLabelHeight));
    for (QLabel* l : {num, des}) {
      l->setFont(font);
      l->setAlignment(Qt::AlignCenter);
      l->setAutoFillBackground(true);
      // eventFilter tells a day label from any other watched object by "day" and learns its k from
      // it; only number labels carry "number", so name labels read false.
      l->setProperty("day", k);
      l->installEventFilter(this);
    }
    num->setProperty("number", true);
    LabNUMGG_.push_back(num);
    LabDESGG_.push_back(des);
  }

  connect(Combo1_, &QComboBox::currentIndexChanged, this, [this] { combo_changed(true); });
  // currentTextChanged fires on every typed character, so each keystroke that forms a year in
  // range rebuilds the month.
  connect(Combo2_, &QComboBox::currentTextChanged, this, [this] { combo_changed(false); });
}

void FrmMioCalendarioMBS::show_state() {
  // setCurrentIndex and setEditText below raise the combo signals; with painting_ set,
  // combo_changed ignores them.
  painting_ = true;
  Label2_->setText(QString::fromStdString(form_.Label2));
  const QString month = QString::fromStdString(form_.Combo1);
  if (Combo1_->currentText() != month) Combo1_->setCurrentIndex(Combo1_->findText(month));
  // Only a routine changes Combo2's text; what the user is typing stays as typed.
  const QString year = QString::fromStdString(form_.Combo2);
  if (Combo2_->currentText() != year) {
    const int i = Combo2_->findText(year);
    if (i >= 0) {
      Combo2_->setCurrentIndex(i);
    } else {
      // A year outside the listed 1900..2100 but accepted by the form, such as 2150, can only be
      // shown as edit text.
      Combo2_->setEditText(year);
    }
  }
  for (int k = 1; k <= CalendarWindow::kDays; ++k) {
    const auto& num = form_.LabNUMGG(k);
    const auto& des = form_.LabDESGG(k);
    const std::pair<QLabel*, const CalendarWindow::DayLabel*> pairs[] = {
        {LabNUMGG_[static_cast<std::size_t>(k - 1)], &num},
        {LabDESGG_[static_cast<std::size_t>(k - 1)], &des}};
    for (const auto& [label, state] : pairs) {
      label->setText(QString::fromStdString(state->Caption));
      QPalette p = label->palette();
      p.setColor(QPalette::Window, colour(state->BackColor));
      p.setColor(QPalette::WindowText, colour(state->ForeColor));
      label->setPalette(p);
      label->setVisible(state->Visible);
    }
  }
  painting_ = false;
}

void FrmMioCalendarioMBS::combo_changed(bool month) {
  if (painting_) return;
  form_.Combo1 = Combo1_->currentText().toStdString();
  // Both texts are copied because CREACALENDARIO reads month and year together, whichever combo
  // changed.
  form_.Combo2 = Combo2_->currentText().toStdString();
  if (month) {
    form_.Combo1_Click();
  } else {
    form_.Combo2_Click();
  }
  show_state();
}

bool FrmMioCalendarioMBS::eventFilter(QObject* watched, QEvent* event) {
  const QVariant day = watched->property("day");
  const bool click = event->type() == QEvent::MouseButtonPress;
  const bool double_click = event->type() == QEvent::MouseButtonDblClick;
  if (!day.isValid() || (!click && !double_click)) return QDialog::eventFilter(watched, event);
  const int k = day.toInt();
  const bool number = watched->property("number").toBool();
  if (click) {
    // Qt delivers a press before a double click, so the day is highlighted before it is picked.
    number ? form_.LabNUMGG_Click(k) : form_.LabDESGG_Click(k);
  } else {
    number ? form_.LabNUMGG_DblClick(k) : form_.LabDESGG_DblClick(k);
  }
  show_state();
  // accept reaches done, whose Form_Unload is then a no-op, so the picked date survives.
  if (form_.Unloaded) accept();
  return true;
}

void FrmMioCalendarioMBS::keyPressEvent(QKeyEvent* event) {
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Down:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -1;
      break;
    case Qt::Key_Right:
      // A column holds eight days, so Right moves from day 3 to day 11.
      step = kRows;
      break;
    case Qt::Key_Left:
      step = -kRows;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      form_.pick_highlighted();
      show_state();
      if (form_.Unloaded) accept();
      return;
    default:
      // Other keys keep QDialog's handling; Escape rejects, which passes through done with no pick
      // and leaves "00/00/0000".
      QDialog::keyPressEvent(event);
      return;
  }
  form_.move_highlight(step);
  show_state();
}

void FrmMioCalendarioMBS::showEvent(QShowEvent* event) {
  // A dialog shown again after closing was unloaded, so the form is reloaded and rebuilt from
  // DataCalendario.
  if (form_.Unloaded) {
    form_.Form_Load();
    show_state();
  }
  QDialog::showEvent(event);
  // Focus on the dialog itself sends the arrow keys and Enter to keyPressEvent instead of a combo.
  setFocus();
}

void FrmMioCalendarioMBS::done(int result) {
  // accept and reject both end here, so each close gives the form its unload before the dialog
  // returns.
  form_.Form_Unload();
  QDialog::done(result);
}

}  // namespace mbc
