#include "payslip/body_loader.h"

namespace mbc {

bool CaricaCorpoCedolino(RunContext& ctx) {
  ctx.rt.push("CaricaCorpoCedolino");
  return true;
}

}  // namespace mbc
