// The archive files on arbitrary bytes: catalogue entries (names with their markers,
// record lengths of any text), records read at any number, text files read line by
// line, and the payslip layout files that start-up checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/archive_files.h"
#include "foundation/errors.h"
#include "foundation/runtime.h"
#include "payslip/extraction.h"
#include "payslip/run_context.h"
#include "scratch_folder.h"
#include "silent_interaction.h"

namespace {

const mbc::fuzz::ScratchFolder folder("mbc-fuzz-archive");

// The catalogue: the input's first bytes as entries 1 to 3 (79 bytes each), then the
// layout files' entries (364 to 366) naming the same text file.
std::string catalogue(std::string_view entries) {
  std::string cat(366 * 79, ' ');
  cat.replace(0, std::min<std::size_t>(entries.size(), 3 * 79), entries.substr(0, 3 * 79));
  for (int n : {364, 365, 366}) {
    std::string e = "   FUZZ.TXT";
    e.resize(79, ' ');
    cat.replace(static_cast<std::size_t>(n - 1) * 79, 79, e);
  }
  return cat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view entries = input.substr(0, std::min<std::size_t>(size, 3 * 79));
  const std::string_view content = input.substr(entries.size());
  folder.write("VDBASE.DAT", catalogue(entries));
  // Every name an entry may give, with its markers as the settings fill them.
  for (const char* name : {"FUZZ.DAT", "FUZZ.TXT", "VD001.DAT", "VD0102.DAT"})
    folder.write(name, content);

  mbc::fuzz::SilentInteraction ui;
  mbc::RunContext ctx(ui);
  mbc::Runtime& rt = ctx.rt;
  rt.settings.PERCORSOARCHIVI = folder.path().string();
  rt.settings.DITTAOPEN = "1";
  rt.settings.ANNOOPEN = "1";
  rt.settings.REGIONEOPEN = "2";
  rt.settings.PROVINCIAOPEN = "MI";
  rt.settings.NUMEROTASK = "01";
  for (int n = 1; n <= 3; ++n) {
    try {
      const long length = mbc::FAIOPEN(rt, n);
      for (double r : {1.0, 2.0, 7.0, 1e6, static_cast<double>(content.size())})
        if (length > 0) mbc::LEGGIREC(rt, n, mbc::record_number(r));
      mbc::CHIUDIFILE(rt, n);
      mbc::FAIOPENIO(rt, n, mbc::TextMode::kInput);
      std::string line;
      for (int k = 0; k < 1000 && mbc::LINEINPUT(rt, n, line); ++k) {
      }
      mbc::CHIUDIFILE(rt, n);
    } catch (const mbc::RunTimeError&) {
    } catch (const mbc::ProgramEnd&) {
    }
  }
  try {
    mbc::CaricaScorporo(ctx);
  } catch (const mbc::RunTimeError&) {
  } catch (const mbc::ProgramEnd&) {
  }
  rt.files.close_all();
  return 0;
}
