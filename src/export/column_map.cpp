/*
 * Builds, once for each row shape, the ordered list of column entries that describes an employee
 * row, plus two small helpers for printing it. Two Def tables (header and tail columns) and two
 * FieldDef tables (body-line fields and day fields) are walked by build in row order. Builder
 * drops each Def that does not apply to the shape being built. It gives each kept entry the next
 * 1-based position, a title position and, unless its type is kEmpty, the next 0-based workbook
 * column. A kFirst/kSecond pair shares one position. column_map keeps the two finished maps as
 * function-local statics and hands out references to them.
 */
#include "export/column_map.h"

#include <array>
#include <cstddef>

#include "export/body_rows.h"
#include "export/column_titles.h"

namespace mbc {
namespace {

// Which rows have a column: individual payslips, summaries, or both.
enum Rows : unsigned { kInd = 1, kSum = 2, kAll = 3 };

// One column of the header or tail table. Builder::add keeps it only when rows has the bit of the
// shape being built. So a kInd entry followed directly by a kSum entry, as with COGNOME E NOME,
// ends up at the same position in the two maps with different contents.
struct Def {
  // Bitmask of Rows. kAll is kInd | kSum, so it passes the test in Builder::add for both shapes.
  unsigned rows;
  const char* txt_title;
  // Ignored for kEmpty columns, which get no workbook title at all.
  const char* workbook_title;  // nullptr: the text file's title
  CellType type;
  // Free text copied into ColumnEntry::source; nothing in this file reads it.
  const char* source;
  // kFirst stops the builder's position from advancing, so the kSecond entry that follows lands on
  // the same position.
  ColumnPart part = ColumnPart::kWhole;
  // Copied unchanged to ColumnEntry. In the tables it goes with a txt_title that is only the fixed
  // part of the text file's title.
  bool title_from_data = false;
  // Set in the tables only for the A.N.F. tail column.
  bool title_holds_value = false;
};

constexpr ColumnPart kFirst = ColumnPart::kFirst;
constexpr ColumnPart kSecond = ColumnPart::kSecond;
// Source text of columns that never hold a value. add_field also puts it in place of the table
// source for every field it turns kEmpty.
constexpr const char* kAlwaysEmpty = "sempre vuota";

// Columns 1 to 39 (individual) or 40 (summary): the header writer's.
const Def kHeader[] = {
    {kAll, "MATR.DIP.", nullptr, CellType::kCode, "TestaCedolino 1: matricola del dipendente"},
    {kAll, "RAGIONE SOCIALE", nullptr, CellType::kText, "TestaCedolino 2"},
    {kAll, "CODICE FISCALE", "CODICE FISCALE DITTA", CellType::kCode, "TestaCedolino 3"},
    {kAll, "INDIRIZZO DITTA", nullptr, CellType::kText, "TestaCedolino 4"},
    {kAll, "COMUNE DITTA", nullptr, CellType::kText, "TestaCedolino 5"},
    {kAll, "POSIZIONE INAIL V.TARIF.", nullptr, CellType::kCode,
     "TestaCedolino 6: posizione (13 caratteri) e voce di tariffa, tenute insieme"},
    {kAll, "DITTA SOTTOD. COD.DIP.", nullptr, CellType::kCode,
     "TestaCedolino 7: ditta, sottoditta e codice del dipendente, tenuti insieme come codice"},
    {kInd, "COGNOME E NOME", nullptr, CellType::kText, "TestaCedolino 8, NomeDip2"},
    {kSum, "COGNOME E NOME", nullptr, CellType::kEmpty, "60 spazi"},
    {kInd, "CODICE FISCALE", "CODICE FISCALE DIPENDENTE", CellType::kCode, "TestaCedolino 9"},
    {kSum, "CODICE FISCALE", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "INDIRIZZO RESIDENZA", nullptr, CellType::kText, "DIPX$,00324,30,A,0,P010"},
    {kSum, "INDIRIZZO RESIDENZA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "COMUNE RESIDENZA", nullptr, CellType::kText, "DIPX$,00301,20,A,0,P009"},
    {kSum, "COMUNE RESIDENZA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "PROVINCIA", nullptr, CellType::kText, "DIPX$,00321,03,A,0,P011"},
    {kSum, "PROVINCIA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "COD.COMUNE", nullptr, CellType::kCode, "DIPX$,02309,04,A,0,P446"},
    {kSum, "COD.COMUNE", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kAll, "QUALIFICA", nullptr, CellType::kText, "TestaCedolino 10"},
    {kAll, "COD.INDIVIDUALE INPS", nullptr, CellType::kCode, "TestaCedolino 11"},
    {kAll, "DATA ASSUNZIONE", nullptr, CellType::kDate, "TestaCedolino 12 (GGMMAAAA)"},
    {kAll, "DATA CESSAZIONE", nullptr, CellType::kDate, "TestaCedolino 13 (GGMMAAAA)"},
    {kAll, "DATA DI NASCITA", nullptr, CellType::kDate, "TestaCedolino 14 (GGMMAAAA)"},
    {kAll, "COMUNE DI NASCITA", nullptr, CellType::kText, "TestaCedolino 15"},
    {kAll, "PERIODO", nullptr, CellType::kMonth,
     "TestaCedolino 16, o il mese del cedolino scelto (MM/AAAA)"},
    {kAll, "DATA ELABORAZIONE", nullptr, CellType::kDate,
     "data del giorno, o SOURCE_DATE_EPOCH (GG/MM/AAAA)"},
    {kInd, "DATA SCATTI/N.SC.MAT.", "DATA SCATTI", CellType::kMonth,
     "TestaCedolino 18 (MM/AAAA), prima parte della colonna", kFirst},
    {kInd, "DATA SCATTI/N.SC.MAT.", "N.SC.MAT.", CellType::kInteger,
     "DIPX$,00131,02,N,0,P029, seconda parte della colonna", kSecond},
    {kSum, "DATA SCATTI/N.SC.MAT.", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "MATRICOLA INPS", nullptr, CellType::kCode, "TestaCedolino 19"},
    {kSum, "TIPO RIEPILOGO", nullptr, CellType::kText,
     "txtriepilogo e il conteggio (N.DIP., N.CO.CO.CO/PRO o N.SOCI), tenuti insieme"},
    {kInd, "PAGA GIORNALIERA", nullptr, CellType::kAmount5, "TestaCedolino 20"},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "PAGA ORARIA", nullptr, CellType::kAmount5, "TestaCedolino 21"},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kAll, "MINIMO TABELLARE", nullptr, CellType::kAmount4, "TestaCedolino 22"},
    {kAll, "CONTINGENZA", nullptr, CellType::kAmount5, "TestaCedolino 23"},
    {kAll, "SCATTI", nullptr, CellType::kAmount5, "TestaCedolino 24"},
    {kAll, "SUPERMINIMO ASSORB.", nullptr, CellType::kAmount5, "TestaCedolino 25"},
    {kAll, "", "ELEMENTO PAGA 1", CellType::kAmount5, "TestaCedolino 26; titolo TestaCedolino 36",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 2", CellType::kAmount5, "TestaCedolino 27; titolo TestaCedolino 37",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 3", CellType::kAmount5, "TestaCedolino 28; titolo TestaCedolino 38",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 4", CellType::kAmount5, "TestaCedolino 29; titolo TestaCedolino 39",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 5", CellType::kAmount5, "TestaCedolino 30; titolo TestaCedolino 40",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 6", CellType::kAmount5, "TestaCedolino 31; titolo TestaCedolino 41",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 7", CellType::kAmount5, "TestaCedolino 32; titolo TestaCedolino 42",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 8", CellType::kAmount5, "TestaCedolino 33; titolo TestaCedolino 43",
     ColumnPart::kWhole, true},
    {kAll, "", "ELEMENTO PAGA 9", CellType::kAmount5, "TestaCedolino 34; titolo TestaCedolino 44",
     ColumnPart::kWhole, true},
    {kAll, "TOTALE", nullptr, CellType::kAmount5, "TestaCedolino 35"},
};

// The tail writer's columns, after the body. The text file's titles stand one column
// off from slot 9 to slot 11 (its title "IMPONIBILE TFR" is over the empty column that
// follows slot 9): the workbook titles them by what they hold.
const Def kTail[] = {
    {kInd, "FERIE QUOTA MENSILE", nullptr, CellType::kAmount2, "CodaValori 1"},
    {kInd, "RID.OR. QUOTA MENSILE", nullptr, CellType::kAmount2, "CodaValori 2"},
    {kInd, "FERIE QUOTA MATURATA", nullptr, CellType::kAmount2, "CodaValori 3"},
    {kInd, "RID.OR. QUOTA MATURATA", nullptr, CellType::kAmount2, "CodaValori 4"},
    {kInd, "FERIE QUOTA GODUTA", nullptr, CellType::kAmount2, "CodaValori 5"},
    {kInd, "RID.OR. QUOTA GODUTA", nullptr, CellType::kAmount2, "CodaValori 6"},
    {kSum, "FERIE QUOTA MENSILE", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "RID.OR. QUOTA MENSILE", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "FERIE QUOTA MATURATA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "RID.OR. QUOTA MATURATA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "FERIE QUOTA GODUTA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "RID.OR. QUOTA GODUTA", nullptr, CellType::kEmpty, kAlwaysEmpty},
    // The title adds the first employee's allowance text (CodaValori 65), a value of
    // that employee rather than a title: the workbook keeps "A.N.F.".
    {kInd, "A.N.F.", "A.N.F.", CellType::kAmount2,
     "CodaValori 7: importo, oppure \"MM \" e i mesi (testo); nel titolo CodaValori 65",
     ColumnPart::kWhole, false, true},
    {kAll, "ACCANTON. TFR", nullptr, CellType::kAmount2, "CodaValori 8"},
    {kAll, "", "IMPONIBILE TFR", CellType::kAmount2, "CodaValori 9"},
    {kAll, "IMPONIBILE TFR", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kAll, "IMP.INAIL", nullptr, CellType::kAmount2, "CodaValori 10"},
    {kAll, "", "SOC.NO AR", CellType::kAmount2, "CodaValori 11; titolo CodaEtichette 1",
     ColumnPart::kWhole, true},
    {kInd, "PROGR.IMP.FISCALE", nullptr, CellType::kAmount2, "CodaValori 12"},
    {kSum, "SOC. DITTA", nullptr, CellType::kAmount2, "CodaValori 12: imponibile della ditta"},
    {kInd, "PROGR.DETRAZIONI", nullptr, CellType::kAmount2, "CodaValori 13"},
    {kSum, "*******", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kInd, "PROGR.IMPOSTA", nullptr, CellType::kAmount2, "CodaValori 14"},
    {kSum, "*******", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kAll, "GG INPS", nullptr, CellType::kInteger, "CodaValori 15"},
    {kAll, "GG MINIM.", nullptr, CellType::kInteger, "CodaValori 16"},
    {kInd, "SETT.INPS", nullptr, CellType::kNumber, "CodaValori 17"},
    {kSum, "SETT.INPS", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kAll, "IMPONIBILE ", "IMPONIBILE CONTRIBUTI", CellType::kAmount2,
     "CodaValori 18; titolo CodaEtichette 2", ColumnPart::kWhole, true},
    {kAll, "RIT. ", "RIT. CONTRIBUTI", CellType::kAmount2, "CodaValori 19; titolo CodaEtichette 3",
     ColumnPart::kWhole, true},
    {kAll, "IMPONIBILE ", "IMPONIBILE FONDO", CellType::kAmount2,
     "CodaValori 20; titolo CodaEtichette 4", ColumnPart::kWhole, true},
    {kAll, "RIT. ", "RIT. FONDO", CellType::kAmount2, "CodaValori 21; titolo CodaEtichette 5",
     ColumnPart::kWhole, true},
    // Its label, when it has one, is "FAP", which the first pair usually has too.
    {kAll, "IMPONIBILE ", "IMPONIBILE ALTRO FAP", CellType::kAmount2,
     "CodaValori 22; titolo CodaEtichette 6", ColumnPart::kWhole, true},
    {kAll, "RIT. ", "RIT. ALTRO FAP", CellType::kAmount2, "CodaValori 23; titolo CodaEtichette 7",
     ColumnPart::kWhole, true},
    {kAll, "IMPONIBILE ", "IMPONIBILE GESCAL", CellType::kAmount2,
     "CodaValori 24; titolo CodaEtichette 8", ColumnPart::kWhole, true},
    {kAll, "RIT. ", "RIT. GESCAL", CellType::kAmount2, "CodaValori 25; titolo CodaEtichette 9",
     ColumnPart::kWhole, true},
    {kAll, "IMPONIBILE ", "IMPONIBILE SSN", CellType::kAmount2,
     "CodaValori 26; titolo CodaEtichette 10", ColumnPart::kWhole, true},
    {kAll, "RIT. ", "RIT. SSN", CellType::kAmount2, "CodaValori 27"},
    {kAll, "IMPONIBILE ", "IMPONIBILE AAP", CellType::kAmount2, "CodaValori 28"},
    {kAll, "RIT. ", "RIT. AAP", CellType::kAmount2, "CodaValori 29; titolo CodaEtichette 11",
     ColumnPart::kWhole, true},
    {kAll, "IMPONIBILE FISCALE", nullptr, CellType::kAmount2, "CodaValori 30"},
    {kAll, "IMPOSTA LORDA", nullptr, CellType::kAmount2, "CodaValori 31"},
    {kAll, "DETRAZIONI", nullptr, CellType::kAmount2, "CodaValori 32"},
    {kAll, "CONG.CREDITO", nullptr, CellType::kAmount2, "CodaValori 33"},
    {kAll, "IMPOSTA NETTA", nullptr, CellType::kAmount2, "CodaValori 34"},
    // Year-end adjustment: two figures to a column, each a value of its own.
    {kAll, "IMPONIBILE FISCALE", "CONG. IMPONIBILE FISCALE", CellType::kAmount2,
     "CodaValori 35, prima parte della colonna", kFirst},
    {kAll, "IMPONIBILE FISCALE", "ALTRO IMPONIBILE FISCALE", CellType::kAmount2,
     "CodaValori 40, seconda parte della colonna", kSecond},
    {kAll, "RIDUZIONI", "CONG. RIDUZIONI", CellType::kNumber, "CodaValori 36"},
    {kAll, "REDD.IMPONIBILE", "CONG. REDD.IMPONIBILE", CellType::kAmount2, "CodaValori 37"},
    {kInd, "ALIQUOTA MEDIA", "CONG. ALIQUOTA MEDIA", CellType::kAmount2,
     "CodaValori 38, prima parte della colonna", kFirst},
    {kInd, "ALIQUOTA MEDIA", "ALTRA ALIQUOTA MEDIA", CellType::kAmount2,
     "CodaValori 41, seconda parte della colonna", kSecond},
    {kSum, "ALIQUOTA MEDIA", "CONG. ALIQUOTA MEDIA", CellType::kAmount2, "CodaValori 38"},
    {kAll, "IMPOSTA NETTA", "CONG. IMPOSTA NETTA", CellType::kAmount2,
     "CodaValori 39, prima parte della colonna", kFirst},
    {kAll, "IMPOSTA NETTA", "ALTRA IMPOSTA NETTA", CellType::kAmount2,
     "CodaValori 42, seconda parte della colonna", kSecond},
    {kAll, "TOT.A.N.F.ARR.", nullptr, CellType::kAmount2, "CodaValori 43"},
    {kAll, "TOT.TRAT.LEGGE", nullptr, CellType::kAmount2, "CodaValori 44"},
    {kAll, "TOT.A.N.F.MESE", nullptr, CellType::kAmount2, "CodaValori 45"},
    {kAll, "TOT.RITENUTE", nullptr, CellType::kAmount2, "CodaValori 46"},
    {kAll, "TOT.COMPETENZE", nullptr, CellType::kAmount2, "CodaValori 47"},
    // "-0,45+0,55": minus the previous month's rounding plus this month's. Apart, the
    // first figure would read as the previous rounding with its sign turned: kept as
    // the expression it is.
    {kAll, "ARROT.MESE", nullptr, CellType::kText,
     "-CodaValori 50 +CodaValori 48, tenuti insieme come testo"},
    {kAll, "NETTO", nullptr, CellType::kAmount2, "CodaValori 51"},
    {kAll, "STUDIO", nullptr, CellType::kText, "CodaValori 52"},
    {kInd, "DETRAZIONE LAV.DIP.", nullptr, CellType::kAmount2, "CodaValori 53"},
    {kInd, "DETRAZIONE ULTERIORE", nullptr, CellType::kAmount2, "CodaValori 54"},
    {kInd, "DETRAZIONE NO CON.", nullptr, CellType::kAmount2, "CodaValori 55"},
    {kInd, "DETR.CONIUGE", nullptr, CellType::kAmount2, "CodaValori 56"},
    {kInd, "DETR.FIGLI", nullptr, CellType::kAmount2, "CodaValori 57"},
    {kInd, "DETR.ASC.", nullptr, CellType::kAmount2, "CodaValori 58"},
    // The net pay's digits: whole numbers, though the text file shows them as amounts.
    {kInd, "", "NETTO MIGLIAIA", CellType::kInteger, "CodaValori 59: migliaia del netto"},
    {kInd, "", "NETTO CENTINAIA", CellType::kInteger, "CodaValori 60: centinaia del netto"},
    {kInd, "", "NETTO DECINE", CellType::kInteger, "CodaValori 61: decine del netto"},
    {kInd, "", "NETTO UNITA", CellType::kInteger, "CodaValori 62: unit\u00E0 del netto"},
    {kInd, "", "NETTO CIFRA 5 (SEMPRE 0)", CellType::kInteger,
     "CodaValori 63: posto di una cifra del netto, sempre 0"},
    {kInd, "", "NETTO CIFRA 6 (SEMPRE 0)", CellType::kInteger,
     "CodaValori 64: posto di una cifra del netto, sempre 0"},
    {kSum, "DETRAZIONE LAV.DIP.", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "DETRAZIONE ULTERIORE", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "DETRAZIONE NO CON.", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "DETR.CONIUGE", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "DETR.FIGLI", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "DETR.ASC.", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
    {kSum, "", nullptr, CellType::kEmpty, kAlwaysEmpty},
};

// A field repeated once per group (body line or day). It has no rows mask because add_field uses
// it for both shapes and empties day fields itself in summaries. workbook_title must not be null,
// since add_field appends the group number to it.
struct FieldDef {
  const char* txt_title;
  const char* workbook_title;
  CellType type;
  const char* source;
};

// The six fields of a body line; the text file has no titles over them.
constexpr std::array<FieldDef, kCampiRigaCorpo> kBodyFields{{
    {"", "VOCE", CellType::kText,
     "CorpoCedolino: Voce e DataRif (GG/MM/AAAA) attaccata, tenute insieme: la data "
     "distingue righe della stessa voce"},
    {"", "IMPORTO", CellType::kAmount2, "CorpoCedolino: Importo"},
    {"", "QUANTITA", CellType::kAmount2, "CorpoCedolino: Quantita"},
    {"", "BASE", CellType::kAmount5, "CorpoCedolino: Base"},
    {"", "COMPETENZE", CellType::kAmount2, "CorpoCedolino: Competenze"},
    {"", "TRATTENUTE", CellType::kAmount2, "CorpoCedolino: Trattenute"},
}};

// The 13 columns of a day.
constexpr std::array<FieldDef, 13> kDayFields{{
    {"GG TIMBRATURA", "GG TIMBRATURA", CellType::kText, "giorno e giorno della settimana"},
    {"ORE PRESENZA", "ORE PRESENZA", CellType::kDurationOrText,
     "PRESENZE PRES_3 (HH:MM), o lo stato F, R, P, A"},
    {"COD.GIUS1", "COD.GIUS1", CellType::kCode, "PRESENZE PRES_4"},
    {"ORE GIUS1", "ORE GIUS1", CellType::kDuration, "PRESENZE PRES_5"},
    {"COD.GIUS2", "COD.GIUS2", CellType::kCode, "PRESENZE PRES_6"},
    {"ORE GIUS2", "ORE GIUS2", CellType::kDuration, "PRESENZE PRES_7"},
    {"COD.GIUS3", "COD.GIUS3", CellType::kCode, "PRESENZE PRES_8"},
    {"ORE GIUS3", "ORE GIUS3", CellType::kDuration, "PRESENZE PRES_9"},
    {"COD.GIUS4", "COD.GIUS4", CellType::kCode, "PRESENZE PRES_10"},
    {"ORE GIUS4", "ORE GIUS4", CellType::kDuration, "PRESENZE PRES_11"},
    {"COD.GIUS5", "COD.GIUS5", CellType::kCode, "PRESENZE PRES_12"},
    {"ORE GIUS5", "ORE GIUS5", CellType::kDuration, "PRESENZE PRES_13"},
    {"TOT.ORE LAV.", "TOT.ORE LAV.", CellType::kDuration,
     "minuti dei giustificativi di tipo P (HH:MM)"},
}};

// Accumulates one ColumnMap in row order. next_ is the position the next column will get, and
// map_.workbook_columns is both the running count and the next free workbook column. Calls must
// arrive in row order, because positions are handed out as entries come in.
class Builder {
 public:
  // Only the shape is set here; the other ColumnMap fields keep their defaults until push, build
  // and take fill them.
  explicit Builder(bool summary) { map_.summary = summary; }

  // Entries of the other shape are dropped before they take a position or a workbook column.
  void add(const Def& d, RowSection section) {
    // Example: building the summary map tests bit kSum (2). A kInd entry (1) gives 0 and is
    // skipped, while a kAll entry (3) gives 2 and is kept.
    if ((d.rows & (map_.summary ? kSum : kInd)) == 0) return;
    ColumnEntry e;
    e.section = section;
    e.position = next_;
    e.part = d.part;
    e.txt_title = d.txt_title;
    e.title_from_data = d.title_from_data;
    e.title_holds_value = d.title_holds_value;
    e.type = d.type;
    // A kEmpty column keeps an empty workbook_title, as ColumnEntry lays down for that type.
    if (d.type != CellType::kEmpty)
      e.workbook_title = d.workbook_title ? d.workbook_title : d.txt_title;
    e.source = d.source;
    push(std::move(e));
  }
  void add_field(const FieldDef& f, RowSection section, int group) {
    ColumnEntry e;
    e.section = section;
    e.position = next_;
    e.group = group;
    e.txt_title = f.txt_title;
    // In a summary map every day column becomes kEmpty, so it takes a position but no workbook
    // column. Body fields keep their table type in both shapes.
    e.type = map_.summary && section == RowSection::kDay ? CellType::kEmpty : f.type;
    if (e.type != CellType::kEmpty)
      e.workbook_title = f.workbook_title + (" " + std::to_string(group));
    // A field made empty reports kAlwaysEmpty instead of its table source.
    e.source = e.type == CellType::kEmpty ? kAlwaysEmpty : f.source;
    push(std::move(e));
  }
  int next() const { return next_; }
  // Ends the build. The map is moved out, so the builder's own map is left moved-from and must not
  // be used again.
  ColumnMap take() {
    // next_ already points one past the last position used: after 10 columns it is 11, giving
    // row_fields 10.
    map_.row_fields = next_ - 1;
    return std::move(map_);
  }
  // Lets build set count_position, which no Def carries.
  ColumnMap& map() { return map_; }

 private:
  void push(ColumnEntry e) {
    // Body entries keep title_position 0, since the title line has no titles over the body. Header
    // and count entries stand under their own titles. Entries after the body are shifted back by
    // the whole body, kRigheCorpo lines of kCampiRigaCorpo fields; with 300 lines of six fields
    // the shift is 1,800.
    if (e.section != RowSection::kBody)
      e.title_position = e.section == RowSection::kHeader || e.section == RowSection::kCount
                             ? e.position
                             : e.position - static_cast<int>(kRigheCorpo) * kCampiRigaCorpo;
    // Workbook columns are numbered densely. An empty entry keeps -1 and does not consume a
    // number, so the next typed entry takes the number it would have used.
    if (e.type != CellType::kEmpty) e.workbook_column = map_.workbook_columns++;
    // A kFirst half does not advance next_, so its kSecond partner gets the same position. Each
    // half still took its own workbook column on the line above.
    if (e.part != ColumnPart::kFirst) ++next_;
    map_.columns.push_back(std::move(e));
  }
  ColumnMap map_;
  // Starts at 1, matching the 1-based ColumnEntry::position.
  int next_ = 1;
};

// Walks the row in order: header, the NUMERO VOCI count, kRigheCorpo body lines, tail,
// kGiorniGriglia days, then the legend. The order of these calls is the order of the row, since
// Builder assigns positions as entries arrive.
ColumnMap build(bool summary) {
  Builder b(summary);
  for (const Def& d : kHeader) b.add(d, RowSection::kHeader);
  // Read before the count column is added, so count_position is exactly the position that column
  // receives.
  b.map().count_position = b.next();
  // kAll and kInteger, so the count is a typed workbook column in both shapes.
  b.add({kAll, "NUMERO VOCI", nullptr, CellType::kInteger, "righe di CorpoCedolino"},
        RowSection::kCount);
  for (int g = 1; g <= kRigheCorpo; ++g)
    for (const FieldDef& f : kBodyFields) b.add_field(f, RowSection::kBody, g);
  for (const Def& d : kTail) b.add(d, RowSection::kTail);
  // Always kGiorniGriglia day groups, so every row has the same day columns whatever the month's
  // length.
  for (int day = 1; day <= kGiorniGriglia; ++day)
    for (const FieldDef& f : kDayFields) b.add_field(f, RowSection::kDay, day);
  // Built inline because its type and source differ by shape: always empty in summaries, a text
  // column in individual rows.
  b.add(summary ? Def{kAll, "DETTAGLIO ASS./PRES.", nullptr, CellType::kEmpty, kAlwaysEmpty}
                : Def{kAll, "DETTAGLIO ASS./PRES.", nullptr, CellType::kText,
                      "GIUSTIFICATIVI GIUS_1 dei codici del mese, cinque per testo"},
        RowSection::kLegend);
  return b.take();
}

}  // namespace

// Both maps are function-local statics. Each is initialized once, when control first passes its
// declaration, so the first call builds both whichever shape it asks for. The language makes that
// initialization happen once even with concurrent first calls. The returned reference stays valid
// until the program exits.
const ColumnMap& column_map(bool summary) {
  static const ColumnMap individual = build(false);
  static const ColumnMap summaries = build(true);
  return summary ? summaries : individual;
}

// Every name is a string literal, so the returned view never dangles.
std::string_view cell_type_name(CellType type) {
  switch (type) {
    case CellType::kEmpty:
      return "vuota";
    case CellType::kText:
      return "testo";
    case CellType::kCode:
      return "codice (testo)";
    case CellType::kDate:
      return "data";
    case CellType::kMonth:
      return "mese (data)";
    case CellType::kInteger:
      return "intero";
    case CellType::kAmount2:
      return "importo 2 decimali";
    case CellType::kAmount4:
      return "importo 4 decimali";
    case CellType::kAmount5:
      return "importo 5 decimali";
    case CellType::kNumber:
      return "numero";
    case CellType::kDuration:
      return "durata";
    case CellType::kDurationOrText:
      return "durata o testo";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast; it reports the
  // kText name.
  return "testo";
}

// Bijective base 26: n starts at index + 1, each step prepends letter (n - 1) % 26 and continues
// with (n - 1) / 26. Example: index 27 gives n 28 and letter B, then n 1 and letter A, so "AB".
// Index 701 gives "ZZ" and 702 gives "AAA". Index -1, an empty entry's workbook_column, gives an
// empty string.
std::string column_letters(int index) {
  std::string out;
  for (int n = index + 1; n > 0; n = (n - 1) / 26)
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

}  // namespace mbc
