#pragma once
// Names of the slots of the payslip working set: the header slots of TestaCedolino,
// the tail values of CodaValori and the tail labels of CodaEtichette. Loaders, writers
// and tests index the arrays only through these names; the numbers are the positions
// the print layout and the output columns have always used.

namespace mbc {

// Header slots (TestaCedolino).
namespace testa {
inline constexpr int kMatricola = 1;           // employee number
inline constexpr int kRagioneSociale = 2;      // company name
inline constexpr int kCodiceFiscaleDitta = 3;  // company fiscal code
inline constexpr int kIndirizzoDitta = 4;      // company address (or the chosen alternative)
inline constexpr int kComuneDitta = 5;         // company town (or the chosen alternative)
inline constexpr int kPosizioneInail = 6;      // 13-character position, 4-character tariff
inline constexpr int kCodiciDitta = 7;         // company, sub-company and employee codes
inline constexpr int kCognomeNome = 8;         // employee's surname and name
inline constexpr int kCodiceFiscale = 9;       // employee's fiscal code
inline constexpr int kQualifica = 10;
inline constexpr int kCodiceInps = 11;  // individual INPS code
inline constexpr int kDataAssunzione = 12;
inline constexpr int kDataCessazione = 13;
inline constexpr int kDataNascita = 14;
inline constexpr int kComuneNascita = 15;
inline constexpr int kPeriodo = 16;        // MM/YYYY of the processing date
inline constexpr int kNonUsato = 17;       // no loader fills it
inline constexpr int kDataScatti = 18;     // MM/YYYY of the last seniority step
inline constexpr int kMatricolaInps = 19;  // the company's INPS number
inline constexpr int kPagaGiornaliera = 20;
inline constexpr int kPagaOraria = 21;
// Pay elements, five decimals: the four fixed ones, then the company's nine
// additional ones, whose titles are in kPrimoTitoloElemento to kUltimoTitoloElemento.
inline constexpr int kMinimoTabellare = 22;
inline constexpr int kContingenza = 23;
inline constexpr int kScatti = 24;
inline constexpr int kSuperminimo = 25;
inline constexpr int kPrimoElementoDitta = 26;
inline constexpr int kUltimoElementoDitta = 34;
inline constexpr int kPrimoElementoPaga = kMinimoTabellare;
inline constexpr int kUltimoElementoPaga = kUltimoElementoDitta;
inline constexpr int kTotaleElementi = 35;  // sum of the pay elements
inline constexpr int kPrimoTitoloElemento = 36;
inline constexpr int kUltimoTitoloElemento = 44;
inline constexpr int kPrimoNonUsatoFinale = 45;  // 45 to the end: no loader fills them
}  // namespace testa

// Tail values (CodaValori). The label named in a comment is the CodaEtichette slot
// whose text stands in the title of that column.
namespace coda {
inline constexpr int kFerieQuotaMensile = 1;
inline constexpr int kRidOrQuotaMensile = 2;  // working-time reduction (ROL)
inline constexpr int kFerieQuotaMaturata = 3;
inline constexpr int kRidOrQuotaMaturata = 4;
inline constexpr int kFerieQuotaGoduta = 5;
inline constexpr int kRidOrQuotaGoduta = 6;
inline constexpr int kAssegniFamiliari = 7;  // allowance amount, or "MM " and the months
inline constexpr int kAccantonamentoTfr = 8;
inline constexpr int kImponibileTfr = 9;
inline constexpr int kImponibileInail = 10;
inline constexpr int kSocNoAr = 11;  // label etichetta::kSocNoAr
// In summaries the company's contribution base instead.
inline constexpr int kProgrImponibileFiscale = 12;
inline constexpr int kProgrDetrazioni = 13;
inline constexpr int kProgrImposta = 14;
inline constexpr int kGiorniInps = 15;      // integer text
inline constexpr int kGiorniMinimale = 16;  // integer text
inline constexpr int kSettimaneInps = 17;
// Contribution bases and withholdings in pairs under the labels of the same name.
inline constexpr int kImponibileContributi = 18;
inline constexpr int kRitenutaContributi = 19;
inline constexpr int kImponibileFondo = 20;
inline constexpr int kRitenutaFondo = 21;
inline constexpr int kImponibileFap = 22;
inline constexpr int kRitenutaFap = 23;
inline constexpr int kImponibileGescal = 24;
inline constexpr int kRitenutaGescal = 25;
inline constexpr int kImponibileSsn = 26;
inline constexpr int kRitenutaSsn = 27;
inline constexpr int kImponibileAap = 28;
inline constexpr int kRitenutaAap = 29;
inline constexpr int kImponibileFiscale = 30;
inline constexpr int kImpostaLorda = 31;
inline constexpr int kTfrLiquidato = 32;  // severance paid this month
inline constexpr int kCongCredito = 33;
inline constexpr int kImpostaNetta = 34;
// Year-end adjustment: each of 35, 38 and 39 shares its column with the figure after it
// (40, 41, 42).
inline constexpr int kConguaglioImponibile = 35;
inline constexpr int kConguaglioRiduzioni = 36;
inline constexpr int kConguaglioRedditoImponibile = 37;
inline constexpr int kConguaglioAliquotaMedia = 38;
inline constexpr int kConguaglioImpostaNetta = 39;
inline constexpr int kAltroImponibile = 40;
inline constexpr int kAltraAliquotaMedia = 41;
inline constexpr int kAltraImpostaNetta = 42;
inline constexpr int kAnfArretrati = 43;
inline constexpr int kTrattenuteLegge = 44;
inline constexpr int kAnfMese = 45;
inline constexpr int kTotaleRitenute = 46;
inline constexpr int kTotaleCompetenze = 47;
inline constexpr int kArrotondamentoMese = 48;
inline constexpr int kNettoLire = 49;  // integer text, never written as a column
inline constexpr int kArrotondamentoPrecedente = 50;
inline constexpr int kNetto = 51;
inline constexpr int kStudio = 52;  // the installation holder's name
// Severance detail of the leaving or year-end month, six amounts.
inline constexpr int kPrimoDettaglioTfr = 53;
inline constexpr int kUltimoDettaglioTfr = 58;
// Net-pay breakdown: thousands, hundreds, tens, units, then two slots that stay "0".
inline constexpr int kNettoMigliaia = 59;
inline constexpr int kNettoCentinaia = 60;
inline constexpr int kNettoDecine = 61;
inline constexpr int kNettoUnita = 62;
inline constexpr int kUltimaCifraNetto = 64;
inline constexpr int kTestoAssegni = 65;  // "N:nn/T:ttt" or "GG " and the days; in a title
}  // namespace coda

// Tail labels (CodaEtichette): the texts in the titles of the contribution and fund
// columns, named as the tail value they stand over.
namespace etichetta {
inline constexpr int kSocNoAr = 1;
inline constexpr int kImponibileContributi = 2;
inline constexpr int kRitenutaContributi = 3;
inline constexpr int kImponibileFondo = 4;
inline constexpr int kRitenutaFondo = 5;
inline constexpr int kImponibileFap = 6;
inline constexpr int kRitenutaFap = 7;
inline constexpr int kImponibileGescal = 8;
inline constexpr int kRitenutaGescal = 9;
inline constexpr int kSsn = 10;  // over coda::kImponibileSsn
inline constexpr int kAap = 11;  // over coda::kRitenutaAap
}  // namespace etichetta

}  // namespace mbc
