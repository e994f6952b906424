#pragma once
// The windowed program's side of the user-interaction seam: modal message boxes with the
// suite's styles and Italian buttons, the hourglass as the application's override
// cursor, the event loop run between employees, and the progress of a run handed to the
// export window.

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/environment.h"
#include "foundation/interaction.h"

class QMessageBox;
class QWidget;

namespace mbc {

// One box as the program asks for it, its texts already in the toolkit's form.
struct MessageBoxRequest {
  MessageBoxRequest() = default;
  MessageBoxRequest(QString text_, QString title_, int style_ = 0, bool question_ = false,
                    QString details_ = {})
      : text(std::move(text_)),
        title(std::move(title_)),
        style(style_),
        question(question_),
        details(std::move(details_)) {}

  QString text;  // lines separated by "\n"
  QString title;
  int style = 0;
  bool question = false;  // Yes/No; otherwise a message with OK
  QString details;        // below the text: what was tried and how to mend it
};

class QtInteraction : public Interaction {
 public:
  QtInteraction() = default;
  ~QtInteraction() override;
  QtInteraction(const QtInteraction&) = delete;
  QtInteraction& operator=(const QtInteraction&) = delete;

  void message(std::string_view text, int style, std::string_view title) override;
  bool ask(std::string_view text, int style, std::string_view title) override;
  // Kept for the run's report, and shown like a message unless `warnings_to_report`.
  void warning(std::string_view text, int style, std::string_view title) override;
  bool retry_write(std::string_view text, std::string_view title) override;
  void busy(bool on) override;
  void yield() override;
  void progress(long done, long total, std::string_view company) override;

  bool is_busy() const { return busy_depth_ > 0; }

  // The box for `request`, not yet shown: icon and buttons from the style, "Sì"/"No"
  // with No as the default and the escape answer (S and N answer too), or "OK"; the
  // texts can be selected and copied.
  static QMessageBox* make_box(const MessageBoxRequest& request, QWidget* parent);
  // A Windows-1252 text of the suite as the toolkit shows it: CR LF and lone CR become
  // line ends.
  static QString to_qt(std::string_view cp1252);

  // Answers the boxes in place of a person (tests): when set, no box is shown and its
  // result is the answer, true for Yes (ignored for a message).
  std::function<bool(const MessageBoxRequest&)> answer_provider;
  // Sees every message before it is shown; true when it took the message over and no
  // box is to be shown (the export window keeps a run's closing message for its report).
  std::function<bool(const MessageBoxRequest&)> take_message;
  // The export window's progress display while a run is on.
  std::function<void(long done, long total, const QString& company)> on_progress;
  // Warnings since the last clear, for the run's report.
  std::vector<QString> warnings;
  // While a run of the export window is on: its warnings go to its report only, not
  // one box each.
  bool warnings_to_report = false;
  // The lines to show below a message (UTF-8), by its text (Windows-1252): what the
  // windows add to the messages that stop on a bad installation.
  std::function<std::vector<std::string>(std::string_view)> details;

 private:
  bool show(const MessageBoxRequest& request);

  int busy_depth_ = 0;  // hourglass scopes open
};

// Sets `ui`'s details: below the messages that stop on a bad installation, which folders
// and files were tried in `env` and how to set them, as the command line says it.
void explain_installation_messages(QtInteraction& ui, const Environment& env);

}  // namespace mbc
