/*
 * Tests for CREADESCRIZIONI, which builds the 504-column title line. The fixture puts label halves
 * into the company buffer (DITX), the contribution labels into CodaEtichette, and the allowance
 * text into CodaValori. The tests check the titles at fixed columns for the individual and summary
 * layouts. A pay element column is titled only when its first value on the payslip is non-zero.
 * Separators inside labels are replaced, and the nine pay element labels are stored back into
 * TestaCedolino.
 */
#include "export/column_titles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/descriptors.h"
#include "payslip/payslip_slots.h"
#include "support/fake_interaction.h"
#include "support/repository_files.h"
#include "support/row_columns.h"

namespace mbc {
namespace {

namespace R = MBREPOSITORY;

struct Title {
  // Test columns are 1-based; expect_titles subtracts one before indexing.
  int column;  // 1-based
  const char* text;
};

class ColumnTitlesTest : public ::testing::Test {
 protected:
  ColumnTitlesTest() : ctx(ui) {
    std::string& company = ctx.rt.buffers[Buffer::DITX];
    // Each pair of company fields forms one pay element label, joined without a space: "SUPERM"
    // with "ASSORBIBILE" becomes "SUPERMASSORBIBILE", and "PREMIO" with " PRODUZIONE" becomes
    // "PREMIOPRODUZIONE".
    test::set_field(company, R::T038, "SUPERM");
    test::set_field(company, R::TA47, "ASSORBIBILE");
    test::set_field(company, R::T039, "IND.");
    test::set_field(company, R::TA48, "FUNZIONE");
    test::set_field(company, R::T257, "PREMIO");
    test::set_field(company, R::TA55, " PRODUZIONE");
    auto& labels = ctx.ws.CodaEtichette;
    // Empty labels leave bare prefixes such as "IMPONIBILE " and "RIT. ", trailing space included.
    // The allowance text's trailing space is not kept in "A.N.F.N:03/T:12".
    const char* texts[] = {"", "SOC.NO AR", "FAP", "FAP", "FONDO",    "PENSIONE",
                           "", "",          "",    "",    "CONT.SSN", "AAP"};
    for (std::size_t i = 0; i < std::size(texts); ++i) labels[i] = texts[i];
    ctx.ws.CodaValori[coda::kTestoAssegni] = "N:03/T:12 ";
  }

  std::vector<std::string> titles() { return test::columns_of(CREADESCRIZIONI(ctx, opts)); }

  static void expect_titles(const std::vector<std::string>& got, const std::vector<Title>& want) {
    for (const auto& t : want) {
      // Asserted first, so a short line fails cleanly instead of indexing past its end.
      ASSERT_LE(static_cast<std::size_t>(t.column), got.size());
      EXPECT_EQ(got[static_cast<std::size_t>(t.column - 1)], t.text) << "column " << t.column;
    }
  }

  // The 31 day groups of 13 titles start at index 100 (column 101): 100 + 13 × 31 = 503, so the
  // last group ends at column 503, just before the final column 504.
  static void expect_day_groups(const std::vector<std::string>& got) {
    const std::vector<std::string> day = {"GG TIMBRATURA", "ORE PRESENZA", "COD.GIUS1", "ORE GIUS1",
                                          "COD.GIUS2",     "ORE GIUS2",    "COD.GIUS3", "ORE GIUS3",
                                          "COD.GIUS4",     "ORE GIUS4",    "COD.GIUS5", "ORE GIUS5",
                                          "TOT.ORE LAV."};
    for (std::size_t d = 0; d < 31; ++d) {
      const auto first = got.begin() + static_cast<long>(100 + 13 * d);
      EXPECT_TRUE(std::equal(day.begin(), day.end(), first)) << "day " << d + 1;
    }
  }

  test::FakeInteraction ui;
  RunContext ctx;
  ExportOptions opts;
};

TEST_F(ColumnTitlesTest, IndividualLineHas504TitlesInOrder) {
  // Pay element values 1, 2 and 9 map to columns 30, 31 and 38. "120.00000" and "5.5" are titled,
  // while "0" leaves column 31 empty.
  ctx.ws.TestaCedolino[testa::kPrimoElementoDitta] = "120.00000";
  ctx.ws.TestaCedolino[testa::kPrimoElementoDitta + 1] = "0";
  ctx.ws.TestaCedolino[testa::kPrimoElementoDitta + 8] = "5.5";
  const std::string line = CREADESCRIZIONI(ctx, opts);
  const auto got = test::columns_of(line);
  ASSERT_EQ(got.size(), 504u);
  expect_titles(got, {
                         {1, "MATR.DIP."},
                         {9, "CODICE FISCALE"},
                         {22, "DATA SCATTI/N.SC.MAT."},
                         {23, "MATRICOLA INPS"},
                         {24, "PAGA GIORNALIERA"},
                         {25, "PAGA ORARIA"},
                         {26, "MINIMO TABELLARE"},
                         {29, "SUPERMINIMO ASSORB."},
                         {30, "SUPERMASSORBIBILE"},
                         {31, ""},
                         {38, "PREMIOPRODUZIONE"},
                         {39, "TOTALE"},
                         {40, "NUMERO VOCI"},
                         {41, "FERIE QUOTA MENSILE"},
                         {46, "RID.OR. QUOTA GODUTA"},
                         {47, "A.N.F.N:03/T:12"},
                         {48, "ACCANTON. TFR"},
                         {49, ""},
                         {50, "IMPONIBILE TFR"},
                         {51, "IMP.INAIL"},
                         {52, "SOC.NO AR"},
                         {53, "PROGR.IMP.FISCALE"},
                         {56, "GG INPS"},
                         {58, "SETT.INPS"},
                         {59, "IMPONIBILE FAP"},
                         {60, "RIT. FAP"},
                         {61, "IMPONIBILE FONDO"},
                         {62, "RIT. PENSIONE"},
                         {63, "IMPONIBILE "},
                         {66, "RIT. "},
                         {67, "IMPONIBILE CONT.SSN"},
                         {68, "RIT. "},
                         {69, "IMPONIBILE "},
                         {70, "RIT. AAP"},
                         {71, "IMPONIBILE FISCALE"},
                         {75, "IMPOSTA NETTA"},
                         {76, "IMPONIBILE FISCALE"},
                         {80, "IMPOSTA NETTA"},
                         {81, "TOT.A.N.F.ARR."},
                         {87, "NETTO"},
                         {88, "STUDIO"},
                         {89, "DETRAZIONE LAV.DIP."},
                         {90, "DETRAZIONE ULTERIORE"},
                         {91, "DETRAZIONE NO CON."},
                         {92, "DETR.CONIUGE"},
                         {94, "DETR.ASC."},
                         {95, ""},
                         {100, ""},
                         {101, "GG TIMBRATURA"},
                         {503, "TOT.ORE LAV."},
                         {504, "DETTAGLIO ASS./PRES."},
                     });
  expect_day_groups(got);
  EXPECT_EQ(line.rfind("MATR.DIP.;RAGIONE SOCIALE;CODICE FISCALE;", 0), 0u);
  EXPECT_NE(line.find(";MATRICOLA INPS;PAGA GIORNALIERA;PAGA ORARIA;"), std::string::npos);
  EXPECT_NE(line.find(";PROGR.IMP.FISCALE;PROGR.DETRAZIONI;PROGR.IMPOSTA;"), std::string::npos);
  // Some titles repeat, so counting them checks that no extra copy appears beyond the columns
  // asserted above.
  auto count = [&](const std::string& title) { return std::count(got.begin(), got.end(), title); };
  EXPECT_EQ(count("CODICE FISCALE"), 2);
  EXPECT_EQ(count("IMPONIBILE FISCALE"), 2);
  EXPECT_EQ(count("IMPOSTA NETTA"), 2);
  EXPECT_EQ(
      std::count_if(got.begin(), got.end(),
                    [](const std::string& t) { return t.find("DETRAZIONE") != std::string::npos; }),
      3);
}

// A summary row has one more header field (after the kind text) and one tail column
// fewer (no allowance): the titles follow, so that both parts stay under their titles.
TEST_F(ColumnTitlesTest, SummaryLineFollowsTheSummaryRowLayout) {
  // The extra header field takes the first three positions after "TIPO RIEPILOGO", shifting the
  // titles by one until the dropped allowance column. From "ACCANTON. TFR" (column 48) the two
  // layouts line up again.
  ctx.ws.ModoRiepilogo = true;
  // A non-zero first value, so "SUPERMASSORBIBILE" is expected at column 31, not 30.
  ctx.ws.TestaCedolino[testa::kPrimoElementoDitta] = "1.00000";
  const std::string line = CREADESCRIZIONI(ctx, opts);
  const auto got = test::columns_of(line);
  ASSERT_EQ(got.size(), 504u);
  expect_titles(got, {
                         {22, "DATA SCATTI/N.SC.MAT."},
                         {23, "TIPO RIEPILOGO"},
                         {24, ""},
                         {25, ""},
                         {26, ""},
                         {27, "MINIMO TABELLARE"},
                         {30, "SUPERMINIMO ASSORB."},
                         {31, "SUPERMASSORBIBILE"},
                         {40, "TOTALE"},
                         {41, "NUMERO VOCI"},
                         {42, "FERIE QUOTA MENSILE"},
                         {47, "RID.OR. QUOTA GODUTA"},
                         {48, "ACCANTON. TFR"},
                         {52, "SOC.NO AR"},
                         {53, "SOC. DITTA"},
                         {54, "*******"},
                         {55, "*******"},
                         {56, "GG INPS"},
                         {88, "STUDIO"},
                         {101, "GG TIMBRATURA"},
                         {504, "DETTAGLIO ASS./PRES."},
                     });
  expect_day_groups(got);
  EXPECT_NE(line.find(";TIPO RIEPILOGO;;;"), std::string::npos);
  EXPECT_NE(line.find(";SOC. DITTA;*******;*******;"), std::string::npos);
  EXPECT_EQ(std::count_if(got.begin(), got.end(),
                          [](const std::string& t) { return t.rfind("A.N.F.", 0) == 0; }),
            0);
  // The kind title replaces the INPS number title in this layout.
  EXPECT_EQ(line.find("MATRICOLA INPS"), std::string::npos);
}

TEST_F(ColumnTitlesTest, PayElementTitleOnlyWhenThePayslipHasAValue) {
  struct Case {
    const char* value;
    bool titled;
  } cases[] = {
      {"12.50000", true}, {"0.00000", false}, {"", false},       {"0", false},
      {"0,50000", true},  {"-3.00000", true}, {"0.00001", true}, {"   ", false},
  };
  for (const auto& c : cases) {
    ctx.ws.TestaCedolino[testa::kPrimoElementoDitta] = c.value;
    const auto got = titles();
    // got[29] is column 30, where the first pay element title sits on an individual line.
    EXPECT_EQ(got[29], c.titled ? "SUPERMASSORBIBILE" : "") << "value \"" << c.value << "\"";
  }
}

TEST_F(ColumnTitlesTest, FillsTheNinePayElementLabels) {
  CREADESCRIZIONI(ctx, opts);
  const auto& testa = ctx.ws.TestaCedolino;
  // The slots from kPrimoTitoloElemento to kUltimoTitoloElemento hold the nine labels; the loop
  // checks the unlabelled ones between the second and the last, excluding the last.
  constexpr std::size_t primo = testa::kPrimoTitoloElemento;
  EXPECT_EQ(testa[primo], "SUPERMASSORBIBILE");
  EXPECT_EQ(testa[primo + 1], "IND.FUNZIONE");
  for (std::size_t s = primo + 2; s < testa::kUltimoTitoloElemento; ++s) {
    EXPECT_EQ(testa[s], "") << "slot " << s;
  }
  EXPECT_EQ(testa[testa::kUltimoTitoloElemento], "PREMIOPRODUZIONE");
  // The slot after the last label must stay empty.
  EXPECT_EQ(testa[testa::kPrimoNonUsatoFinale], "");
}

// Labels come from the archives: a ";" or a line end in one must not add a title.
TEST_F(ColumnTitlesTest, SeparatorsInsideLabelsDoNotAddTitles) {
  ctx.ws.CodaEtichette[etichetta::kSocNoAr] = "SOC;NO\r\nAR";
  ctx.ws.CodaValori[coda::kTestoAssegni] = "N:03;T:12";
  test::set_field(ctx.rt.buffers[Buffer::DITX], R::TA47, "ASS;RB");
  ctx.ws.TestaCedolino[testa::kPrimoElementoDitta] = "1";
  const auto got = titles();
  ASSERT_EQ(got.size(), 504u);
  // ';' becomes one space and "\r\n" two, so the title count stays 504.
  expect_titles(got, {{30, "SUPERMASS RB"}, {47, "A.N.F.N:03 T:12"}, {52, "SOC NO  AR"}});
}

}  // namespace
}  // namespace mbc
