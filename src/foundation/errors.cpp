#include "foundation/errors.h"

#include <array>
#include <utility>

namespace mbc {
namespace {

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
    Entry{3078, "Impossibile trovare la tabella di input o la query"},
    Entry{3265, "Elemento non trovato nell'insieme"},
    Entry{3343, "Formato di database non riconosciuto"},
    Entry{3420, "Oggetto non valido o non pi\xF9 impostato"},
};

std::string compose(int number, const std::string& detail) {
  std::string text(error_description(number));
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

}  // namespace

std::string_view error_description(int number) {
  for (const auto& e : kDescriptions)
    if (e.number == number) return e.text;
  return "Errore definito dall'applicazione o dall'oggetto";
}

RunTimeError::RunTimeError(int number, std::string detail)
    : std::runtime_error(compose(number, detail)),
      number_(number),
      detail_(std::move(detail)),
      description_(compose(number_, detail_)) {}

void raise_error(int number, std::string detail) {
  throw RunTimeError(number, std::move(detail));
}

}  // namespace mbc
