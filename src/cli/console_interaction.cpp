/*
 * Shows every message on stderr as UTF-8 "title: text" and keeps each one in full for the run
 * report. warning and ask go through message first, so both are recorded and shown like any
 * message, while retry_write becomes a critical message and always answers No. A progress line
 * ends without a newline, so message closes it with one before printing.
 */
#include "cli/console_interaction.h"

#include <chrono>
#include <iostream>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/runtime.h"

namespace mbc {

ConsoleInteraction::ConsoleInteraction(std::ostream& err, bool assume_yes)
    : err_(err), assume_yes_(assume_yes) {}

// CR and CR LF become LF, and trailing line ends are dropped, so "A\r\nB\r\n" becomes "A\nB".
std::string ConsoleInteraction::render(std::string_view text, std::string_view title) const {
  std::string body;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      body.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      body.push_back(text[i]);
    }
  }
  while (!body.empty() && body.back() == '\n') body.pop_back();
  return cp1252_to_utf8(title) + ": " + cp1252_to_utf8(body);
}

void ConsoleInteraction::message(std::string_view text, int style, std::string_view title) {
  if (progress_shown_) {
    err_ << '\n';
    progress_shown_ = false;
  }
  std::string line = render(text, title);
  if (details)
    for (const auto& d : details(text)) line += "\n" + d;
  messages_.push_back(line);
  // An error report is a critical message whose title starts with "Verdemar " and whose text
  // starts with "Errore ". Without verbose only its first line is printed, and the closing notice
  // is not printed at all.
  const bool error_report =
      style == kStyleCritical && title.starts_with("Verdemar ") && text.starts_with("Errore ");
  if (verbose || (!error_report && text != kClosingNotice)) {
    err_ << line << '\n' << std::flush;
  } else if (error_report) {
    err_ << line.substr(0, line.find('\n')) << "\n(--verbose mostra la traccia delle procedure)\n"
         << std::flush;
  }
}

void ConsoleInteraction::warning(std::string_view text, int style, std::string_view title) {
  message(text, style, title);
  warnings_.push_back(messages_.back());
}

bool ConsoleInteraction::ask(std::string_view text, int style, std::string_view title) {
  message(text, style, title);
  if (assume_yes_) {
    err_ << "(--yes: S\u00EC)\n";
    return true;
  }
  if (!stdin_is_terminal) {
    throw ProgramEnd{2, "Serve una risposta: rilanciare con --yes oppure da un terminale."};
  }
  err_ << "[s/N] " << std::flush;
  std::string answer;
  // Only an answer starting with s, S, y or Y is Yes. An empty line or end of input counts as No.
  const bool yes = std::getline(std::cin, answer) && !answer.empty() &&
                   (answer[0] == 's' || answer[0] == 'S' || answer[0] == 'y' || answer[0] == 'Y');
  declined_ = !yes;
  return yes;
}

bool ConsoleInteraction::retry_write(std::string_view text, std::string_view title) {
  // A batch run never waits for an answer: it says so and gives up.
  message(std::string(text) + "\r\nCreazione interrotta: senza finestre non si riprova.",
          kStyleCritical, title);
  return false;
}

void ConsoleInteraction::progress(long done, long total, std::string_view company) {
  if (!stderr_is_terminal) return;
  // Some ten redraws a second, the first and the last always: drawn for every employee,
  // the count cost a terminal a third of the run.
  const auto now = std::chrono::steady_clock::now();
  // The first draw and the one where done equals total always go through. Otherwise there is at
  // most one draw per kProgressInterval.
  if (progress_shown_ && done < total && now - progress_drawn_at_ < kProgressInterval) return;
  progress_drawn_at_ = now;
  err_ << "\r" << done << "/" << total << "  " << cp1252_to_utf8(company) << "\x1b[K" << std::flush;
  progress_shown_ = true;
}

}  // namespace mbc
