#include "gui/qt_interaction.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <memory>

#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/installation_help.h"

namespace mbc {
namespace {

QMessageBox::Icon icon_of(int style) {
  switch (style & 0x70) {
    case kStyleCritical:
      return QMessageBox::Critical;
    case kStyleQuestion:
      return QMessageBox::Question;
    case kStyleExclamation:
      return QMessageBox::Warning;
    case kStyleInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The window the box belongs to: the modal one on top, else the active one.
QWidget* box_parent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

}  // namespace

QtInteraction::~QtInteraction() {
  if (busy_depth_ > 0 && QApplication::instance()) QApplication::restoreOverrideCursor();
}

QString QtInteraction::to_qt(std::string_view cp1252) {
  QString text = QString::fromStdString(cp1252_to_utf8(cp1252));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QMessageBox* QtInteraction::make_box(const MessageBoxRequest& request, QWidget* parent) {
  auto* box = new QMessageBox(icon_of(request.style), request.title, request.text,
                              QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("message_box"));
  // Set here rather than left to a translator that may not be installed.
  if (request.question) {
    QPushButton* yes = box->addButton(QMessageBox::Yes);
    QPushButton* no = box->addButton(QMessageBox::No);
    yes->setText(QStringLiteral("&S\u00EC"));
    no->setText(QStringLiteral("&No"));
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(no);
  } else {
    box->addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box->setDefaultButton(QMessageBox::Ok);
  }
  if (!request.details.isEmpty()) box->setInformativeText(request.details);
  // A path or a folder in a message is there to be copied.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return box;
}

bool QtInteraction::show(const MessageBoxRequest& request) {
  if (!request.question && take_message && take_message(request)) return true;
  if (answer_provider) return answer_provider(request);
  // A box wants the ordinary pointer even in the middle of a long step.
  const bool busy = is_busy();
  if (busy) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
  const std::unique_ptr<QMessageBox> box(make_box(request, box_parent()));
  const int answer = box->exec();
  if (busy) QApplication::restoreOverrideCursor();
  return answer == QMessageBox::Yes;
}

void QtInteraction::message(std::string_view text, int style, std::string_view title) {
  QStringList below;
  if (details)
    for (const std::string& line : details(text)) below << QString::fromStdString(line);
  show({to_qt(text), to_qt(title), style, false, below.join(QLatin1Char('\n'))});
}

bool QtInteraction::ask(std::string_view text, int style, std::string_view title) {
  return show({to_qt(text), to_qt(title), style, true});
}

void QtInteraction::warning(std::string_view text, int style, std::string_view title) {
  warnings.push_back(to_qt(text));
  if (!warnings_to_report) message(text, style, title);
}

bool QtInteraction::retry_write(std::string_view text, std::string_view title) {
  return ask(std::string(text) + "\r\nRiprovare?", kStyleCritical + kStyleYesNo, title);
}

void QtInteraction::busy(bool on) {
  // Counted: the loaders' own hourglass scopes, nested in the run's, would otherwise
  // flip the pointer back to the arrow after every employee. An "off" too many (a
  // message shown inside a scope) only ends it early.
  const bool was = busy_depth_ > 0;
  busy_depth_ = on ? busy_depth_ + 1 : std::max(busy_depth_ - 1, 0);
  const bool now = busy_depth_ > 0;
  if (was == now || !QApplication::instance()) return;
  if (now) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void QtInteraction::yield() {
  QApplication::processEvents();
}

void QtInteraction::progress(long done, long total, std::string_view company) {
  if (on_progress) on_progress(done, total, to_qt(Trim(company)));
}

void explain_installation_messages(QtInteraction& ui, const Environment& env) {
  ui.details = [&env](std::string_view text) {
    return installation_message_details(env, text, nullptr);
  };
}

}  // namespace mbc
