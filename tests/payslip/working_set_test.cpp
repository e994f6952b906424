/*
 * Checks WorkingSet's payslip buffer. reset clears the header, the employee count, the body and
 * the tail values but keeps the tail labels. accumulate merges lines with an equal key only in
 * summary mode. It skips non-positive amounts unless forced, and puts each column kind into its
 * own RigaCorpo field.
 */
#include "payslip/working_set.h"

#include <gtest/gtest.h>

#include "payslip/payslip_slots.h"

namespace mbc {
namespace {

TEST(WorkingSet, ResetEmptiesHeaderBodyAndTailButKeepsLabels) {
  WorkingSet ws;
  ws.TestaCedolino[testa::kCognomeNome] = "ROSSI MARIO";
  ws.NumDipendenti = 3;
  ws.accumulate(BodyColumn::kCompetenze, "001 PAGA BASE", 10, 0);
  ws.CodaValori[coda::kProgrImponibileFiscale] = "10.00";
  ws.CodaEtichette[etichetta::kSocNoAr] = "SOC.NO AR";
  ws.reset();
  EXPECT_EQ(ws.TestaCedolino[testa::kCognomeNome], "");
  EXPECT_EQ(ws.NumDipendenti, 0);
  EXPECT_EQ(ws.body_upper_bound(), 0);
  // After reset every tail value reads "0", not an empty string.
  for (const auto& v : ws.CodaValori) EXPECT_EQ(v, "0");
  EXPECT_EQ(ws.CodaEtichette[etichetta::kSocNoAr], "SOC.NO AR");
}

TEST(WorkingSet, SummaryMergesEqualKeysIndividualNever) {
  for (bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "summary" : "individual");
    WorkingSet ws;
    ws.ModoRiepilogo = summary;
    ws.accumulate(BodyColumn::kCompetenze, "001 PAGA BASE", 100, 0);
    ws.accumulate(BodyColumn::kTrattenute, "002 TRATTENUTA", 5, 0);
    ws.accumulate(BodyColumn::kCompetenze, "001 PAGA BASE", 50, 0);
    // In summary mode the second "001 PAGA BASE" joins row 1, giving two rows. Individually it
    // opens row 3. Body rows are numbered from 1.
    ASSERT_EQ(ws.body_upper_bound(), summary ? 2 : 3);
    // Summary adds the amounts, 100 + 50 = 150. Individual mode keeps only the first line's 100 in
    // row 1.
    EXPECT_EQ(ws.CorpoCedolino[1].Competenze, summary ? 150 : 100);
    EXPECT_EQ(ws.CorpoCedolino[2].Trattenute, 5);
  }
}

TEST(WorkingSet, AccumulateSkipsNonPositiveValuesUnlessForced) {
  WorkingSet ws;
  ws.accumulate(BodyColumn::kImporto, "*** NOTA", -5, 0);
  EXPECT_EQ(ws.body_upper_bound(), 0);
  // The last argument forces in the line that the -5 had kept out just before.
  ws.accumulate(BodyColumn::kImporto, "*** NOTA", -5, 1);
  ASSERT_EQ(ws.body_upper_bound(), 1);
  EXPECT_EQ(ws.CorpoCedolino[1].Importo, -5);
  // A column kind outside the known ones still adds the line text, with no amount stored.
  ws.accumulate(static_cast<BodyColumn>(9), "*** ALTRA", 7,
                0);  // an unknown column: the line, no amount
  EXPECT_EQ(ws.body_upper_bound(), 2);
  EXPECT_EQ(ws.CorpoCedolino[2].Voce, "*** ALTRA");
  // Kinds 1 and 2 both land in Quantita. 3, 4 and 5 go to Trattenute, Competenze and Importo.
  const struct {
    int kind;
    double RigaCorpo::*column;
  } columns[] = {{1, &RigaCorpo::Quantita},
                 {2, &RigaCorpo::Quantita},
                 {3, &RigaCorpo::Trattenute},
                 {4, &RigaCorpo::Competenze},
                 {5, &RigaCorpo::Importo}};
  for (const auto& c : columns) {
    WorkingSet one;
    one.accumulate(static_cast<BodyColumn>(c.kind), "K", 2.5, 0);
    EXPECT_EQ(one.CorpoCedolino[1].*c.column, 2.5) << "kind " << c.kind;
  }
}

}  // namespace
}  // namespace mbc
