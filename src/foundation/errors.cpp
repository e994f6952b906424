/*
 * Maps run-time error numbers and system errno values to short Italian Windows-1252 texts by a
 * linear search of two constant tables, with a generic text for any number not listed.
 * RunTimeError carries a number, a detail and a description built from a text plus the detail in
 * parentheses. raise_error and raise_system_error throw it, and the latter turns the UTF-8 path
 * into Windows-1252 first. describe_current_exception rethrows whatever exception is in flight and
 * maps each kind to a number and a description, so it only works from inside a catch block.
 */
#include "foundation/errors.h"

#include <array>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <new>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/platform.h"

namespace mbc {
namespace {

// One table row: a number and its text, viewed from a literal so that both tables can be
// constexpr.
struct Entry {
  int number;
  std::string_view text;
};

// Windows-1252 texts: \xE0 is a-grave, \xF9 is u-grave.
constexpr std::array kDescriptions{
    Entry{5, "Chiamata di routine o argomento non validi"},
    Entry{6, "Overflow"},
    Entry{7, "Memoria esaurita"},
    Entry{9, "Indice non compreso nell'intervallo"},
    Entry{11, "Divisione per zero"},
    Entry{13, "Tipo non corrispondente"},
    Entry{51, "Errore interno"},
    Entry{52, "Nome o numero di file non valido"},
    Entry{53, "Impossibile trovare il file"},
    Entry{55, "File gi\xE0 aperto"},
    Entry{57, "Errore di I/O sulla periferica"},
    Entry{59, "Lunghezza del record non valida"},
    Entry{63, "Numero di record non valido"},
    Entry{61, "Disco pieno"},
    Entry{62, "Input oltre la fine del file"},
    Entry{67, "Troppi file"},
    Entry{68, "Periferica non disponibile"},
    Entry{70, "Autorizzazione negata"},
    Entry{75, "Errore di accesso al percorso/file"},
    Entry{76, "Impossibile trovare il percorso"},
    Entry{91, "Variabile oggetto o variabile del blocco With non impostata"},
    Entry{482, "Errore della stampante"},
    Entry{3015, "Nome di indice non valido per questa tabella"},
    Entry{3021, "Nessun record corrente"},
    Entry{3024, "Impossibile trovare il database"},
    Entry{3045, "Impossibile utilizzare il file: \xE8 gi\xE0 in uso"},
    Entry{3078, "Impossibile trovare la tabella di input o la query"},
    Entry{3265, "Elemento non trovato nell'insieme"},
    Entry{3343, "Formato di database non riconosciuto"},
    Entry{3420, "Oggetto non valido o non pi\xF9 impostato"},
};

// Windows-1252 texts: \xE0 is a-grave.
constexpr std::array kSystemTexts{
    Entry{EACCES, "Autorizzazione negata"},
    Entry{EPERM, "Operazione non permessa"},
    Entry{ENOENT, "File o cartella inesistente"},
    Entry{ENOTDIR, "Non \xE8 una cartella"},
    Entry{EISDIR, "\xC8 una cartella"},
    Entry{EEXIST, "Esiste gi\xE0"},
    Entry{ENOSPC, "Disco pieno"},
    Entry{platform::kQuotaExceeded, "Quota del disco superata"},
    Entry{EROFS, "File system di sola lettura"},
    Entry{EIO, "Errore di I/O sulla periferica"},
    Entry{ELOOP, "Troppi collegamenti simbolici"},
    Entry{ENAMETOOLONG, "Nome troppo lungo"},
    Entry{EMFILE, "Troppi file aperti"},
    Entry{ENFILE, "Troppi file aperti nel sistema"},
    Entry{EBUSY, "Risorsa occupata"},
    Entry{ETXTBSY, "File in uso"},
    Entry{EFBIG, "File troppo grande"},
    Entry{ENOMEM, "Memoria esaurita"},
    Entry{EXDEV, "Collegamento tra dispositivi diversi"},
    Entry{ENXIO, "Periferica inesistente"},
    Entry{ENODEV, "Periferica non disponibile"},
    Entry{ENOTEMPTY, "Cartella non vuota"},
    Entry{EINVAL, "Argomento non valido"},
};

// Worked example: text "Disco pieno" with detail "OUT.DAT" gives "Disco pieno (OUT.DAT)". An empty
// detail leaves the text alone, with no empty parentheses.
std::string compose(std::string_view text, const std::string& detail) {
  std::string out(text);
  if (!detail.empty()) out += " (" + detail + ")";
  return out;
}

}  // namespace

// Linear scan where the first match wins, so the order of the table rows does not matter. A number
// not in the table, such as 1000, gets the generic application-defined text.
std::string_view error_description(int number) {
  for (const auto& e : kDescriptions)
    if (e.number == number) return e.text;
  return "Errore definito dall'applicazione o dall'oggetto";
}

// Same scan over the errno table. Any errno not listed, such as an unusual network error, gets the
// generic system text.
std::string_view system_error_text(int errnum) {
  for (const auto& e : kSystemTexts)
    if (e.number == errnum) return e.text;
  return "Errore del sistema";
}

RunTimeError::RunTimeError(int number, std::string detail)
    : RunTimeError(number, error_description(number), std::move(detail)) {}

// The base is built from the still-intact `detail` parameter. By the time description_ is
// initialised, `detail` has been moved into detail_, so description_ must read detail_.
RunTimeError::RunTimeError(int number, std::string_view text, std::string detail)
    : std::runtime_error(compose(text, detail)),
      number_(number),
      detail_(std::move(detail)),
      description_(compose(text, detail_)) {}

void raise_error(int number, std::string detail) {
  throw RunTimeError(number, std::move(detail));
}

// Example: number 75 with EACCES gives "Autorizzazione negata (path)" and keeps the number 75.
// With ENOENT and number 53, the text is instead the run-time's "Impossibile trovare il file".
void raise_system_error(int number, int errnum, const std::string& native_path) {
  // A missing file or folder: the run-time's own text (file or path) says more.
  const std::string_view text =
      errnum == ENOENT ? error_description(number) : system_error_text(errnum);
  throw RunTimeError(number, text, utf8_to_cp1252(native_path));
}

ErrorReport describe_current_exception() {
  // Rethrowing the current exception is what lets the catch clauses below sort it by type. Called
  // with no exception being handled, `throw;` ends the program through std::terminate.
  try {
    throw;
  } catch (const RunTimeError& e) {
    // This clause comes before std::exception because RunTimeError derives from
    // std::runtime_error. Placed later, it would be reported as error 51 and lose its number.
    return {e.number(), e.description()};
  } catch (const std::bad_alloc&) {
    return {kErrOutOfMemory, std::string(error_description(kErrOutOfMemory))};
  } catch (const std::filesystem::filesystem_error& e) {
    // Example: a failed rename gives "old -> new". A one-path error shows that path alone.
    std::string where = e.path1().string();
    if (!e.path2().empty()) where += " -> " + e.path2().string();
    // The number is always 75 here, whatever the system error was; only the text follows the error
    // code.
    return {kErrPathFileAccess,
            compose(system_error_text(e.code().value()), utf8_to_cp1252(where))};
  } catch (const std::exception& e) {
    // what() is taken as UTF-8 and converted so that the description stays Windows-1252 like every
    // other text.
    return {kErrInternal, compose(error_description(kErrInternal), utf8_to_cp1252(e.what()))};
  } catch (...) {
    // Anything not derived from std::exception lands here with the bare internal-error text, and
    // that includes a ProgramEnd.
    return {kErrInternal, std::string(error_description(kErrInternal))};
  }
}

}  // namespace mbc
