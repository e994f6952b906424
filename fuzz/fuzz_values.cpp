// The value routines on arbitrary texts and numbers: Val and its kin, the text
// functions with arbitrary positions, the number formats, HH:MM and date conversions,
// field descriptors read from text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "databases/presence_database.h"
#include "foundation/basic.h"
#include "foundation/errors.h"
#include "foundation/field_descriptor.h"
#include "foundation/repository.h"
#include "foundation/values.h"
#include "silent_interaction.h"

namespace {

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T v{};
  const std::size_t n = size < sizeof v ? size : sizeof v;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto a = take<std::int32_t>(data, size);
  const auto b = take<std::int32_t>(data, size);
  const auto x = take<double>(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string_view half = std::string_view(text).substr(0, text.size() / 2);
  mbc::fuzz::SilentInteraction ui;
  try {
    const double v = mbc::Val(text);
    for (double d : {v, x}) {
      mbc::CStr(d);
      mbc::Str(d);
      mbc::Int(d);
      mbc::Fix(d);
      mbc::round_half_even(d);
      mbc::TESTOINTERO(d);
      mbc::TRONCAINTERO(d);
      mbc::FORMATTADECIMALI(d, a % 12);
      mbc::Format(d, half);
      std::string extended = mbc::FORMATTADECIMALI(d, 2);
      mbc::NUMEROESTESO(extended);
    }
    mbc::Mid(text, a, b);
    mbc::Left(text, a);
    mbc::Right(text, b);
    mbc::Trim(text);
    // The calendar routines take a valid month (their callers check it).
    const int month = 1 + static_cast<int>(static_cast<unsigned>(a) % 12);
    const int year = static_cast<int>(static_cast<unsigned>(b) % 10000);
    mbc::Weekday(1 + static_cast<int>(static_cast<unsigned>(b) % 31), month, year);
    mbc::days_in_month(month, year);
    mbc::ANNOBISESTILE(a);
    mbc::ConvOreInMinuti(text, ui);
    mbc::ConvMinutiInOre(a);
    mbc::ConvDataAMGinGMA(text);
    mbc::ControllaDataGMA(text);
    mbc::descriptor_from_text(text);
    mbc::CInt(x);
    mbc::CLng(x);
  } catch (const mbc::RunTimeError&) {
    // Overflow and malformed descriptors are errors the callers report.
  }
  return 0;
}
