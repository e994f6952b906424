// The repository archive files on arbitrary bytes: a letter's files loaded into the
// run-time dictionary, short names resolved through it (given by the input and the
// usual ones of the letter), and the fields they describe read by every routine, from
// the record buffers and from a record given by the caller, at several indices.
//
// Input: byte 0 the files' record length (0 reads as 80), byte 1 the letter whose files
// get the content, then the short names to resolve up to the first newline (separated
// by blanks), then the content, cut into as many equal parts as the letter has files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/repository_dictionary.h"
#include "foundation/runtime.h"
#include "scratch_folder.h"
#include "silent_interaction.h"

namespace {

constexpr int kLastRepositoryFile = 421;
constexpr std::size_t kMaxNames = 16;

const mbc::fuzz::ScratchFolder folder("mbc-fuzz-repository");

std::string file_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "VDREP%03d.DAT", number);
  return name;
}

// Every letter's files exist and are empty unless the input fills them: a letter named
// but not fed loads nothing, as a letter whose files hold no field.
void prepare_folder() {
  static const bool done = [] {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      for (const int n : mbc::repository_files_of(letter)) folder.write(file_name(n), {});
    return true;
  }();
  (void)done;
}

// The catalogue: the repository files with `record_length`, the other entries blank.
// Rewritten only when the length changes.
void write_catalogue(long record_length) {
  static long written = -1;
  if (written == record_length) return;
  std::string cat(static_cast<std::size_t>(kLastRepositoryFile) * 79, ' ');
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    for (const int n : mbc::repository_files_of(letter)) {
      char length[8];
      std::snprintf(length, sizeof length, "%05ld", record_length);
      std::string e = "   " + file_name(n);
      e.resize(32, ' ');
      e += length;
      e.resize(79, ' ');
      cat.replace(static_cast<std::size_t>(n - 1) * 79, 79, e);
    }
  }
  folder.write("VDBASE.DAT", cat);
  written = record_length;
}

std::vector<std::string> names_to_resolve(std::string_view given, char letter) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < given.size() && names.size() < kMaxNames) {
    const std::size_t end = std::min(given.find(' ', at), given.size());
    if (end > at) names.emplace_back(given.substr(at, end - at));
    at = end + 1;
  }
  const std::string l(1, letter);
  for (const char* number : {"", "000", "001", "016", "401", "999", "A01", "B99", "C99"})
    names.push_back(l + number);
  return names;
}

void read_by_name(mbc::Runtime& rt, const std::string& name, std::string_view record) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (const double index : {0.0, 1.0, 2.5, -1.0, 4099.0, 1e18, kNaN}) {
    mbc::XREPOR(rt, name, index);
    mbc::XREPOR(rt, name, index, record);
  }
  for (const mbc::FieldDescriptor& d :
       {mbc::descriptor_for(rt, name), mbc::repository_descriptor(rt, name)}) {
    for (const int index : {0, 1, 2, 100, 32767}) {
      mbc::RepoR(rt, d, index);
      mbc::RepoRN(rt, d, index);
      mbc::RepoRF(rt, d, index);
      mbc::RepoR(rt, d, index, record);
      mbc::RepoRN(rt, d, index, record);
      mbc::RepoRF(rt, d, index, record);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const long record_length = data[0] == 0 ? 80 : data[0];
  const char letter = input[1];
  const std::string_view rest = input.substr(2);
  const std::size_t newline = std::min(rest.find('\n'), rest.size());
  const std::string_view given = rest.substr(0, newline);
  const std::string_view content = rest.substr(std::min(newline + 1, rest.size()));

  prepare_folder();
  write_catalogue(record_length);
  const mbc::RepositoryFileList files = mbc::repository_files_of(letter);
  const auto parts = static_cast<std::size_t>(files.count);
  for (std::size_t i = 0; i < parts; ++i) {
    const std::size_t from = content.size() * i / parts;
    const std::size_t to = content.size() * (i + 1) / parts;
    folder.write(file_name(files.numbers[i]), content.substr(from, to - from));
  }

  mbc::fuzz::SilentInteraction ui;
  mbc::Runtime rt(ui);
  rt.settings.PERCORSOARCHIVI = folder.path().string();
  for (auto& buffer : rt.buffers.slots) buffer.assign(content);
  // The record given by the caller must not be empty: empty means the buffer.
  const std::string record = content.empty() ? std::string(1, ' ') : std::string(content);
  try {
    for (const std::string& name : names_to_resolve(given, letter)) read_by_name(rt, name, record);
    for (const double item : {1.0, 50.0, 100.0}) mbc::SCOMPONIVOCE(rt, item);
  } catch (const mbc::RunTimeError&) {
  } catch (const mbc::ProgramEnd&) {
  }
  rt.files.close_all();
  for (const int n : files) folder.write(file_name(n), {});
  return 0;
}
