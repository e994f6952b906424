// Field reads over a realistic employee record: the mix of amounts, rates, flags and
// texts that the payslip loaders read for every employee. Reports the time per call
// and the heap allocations per call (counted by the replaced operator new).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/descriptors.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"
#include "support/fake_interaction.h"
#include "support/repository_files.h"
#include "support/standard_files.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The pairing below is the replaced global operator new/delete, not a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// Numeric fields of the header, body and tail loaders, with typical contents.
const std::vector<FieldDescriptor>& numeric_fields() {
  static const std::vector<FieldDescriptor> fields = {
      P467, P260, P240, P620, P054, P083, P101, P114, P107, P050, P757, P447, P921,
      P060, P061, P062, P063, P353, P354, P355, Q039, Q013, Q089, Q090, Q088, Q898,
  };
  return fields;
}

const std::vector<FieldDescriptor>& text_fields() {
  static const std::vector<FieldDescriptor> fields = {P001, P002, P003, P004, P013,
                                                      P017, P203, P795, P006, P010};
  return fields;
}

struct Employee {
  test::FakeInteraction ui;
  Runtime rt{ui};

  Employee() {
    std::string record(static_cast<std::size_t>(test::kEmployeeLength), ' ');
    bool negative = false;
    for (const auto& d : numeric_fields()) {
      // Every other amount negative, as adjustments carry them; narrow fields get what fits.
      const double amount = negative ? -1234.56 : 1234.56;
      negative = !negative;
      try {
        test::set_number(record, d, d.decimals() > 0 ? amount : 1);
      } catch (const std::invalid_argument&) {
        test::set_number(record, d, 1.5);
      }
    }
    for (const auto& d : text_fields()) {
      const std::string text = d.type() == 'D' ? "15032021" : "ROSSI MARIO";
      test::set_field(record, d,
                      std::string_view(text).substr(0, static_cast<std::size_t>(d.length())));
    }
    rt.buffers[Buffer::DIPX] = record;
  }
};

void report(benchmark::State& state, std::size_t per_iteration, long allocations) {
  const auto calls = static_cast<double>(state.iterations()) * static_cast<double>(per_iteration);
  state.SetItemsProcessed(static_cast<std::int64_t>(calls));
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
}

void BM_RepoRN(benchmark::State& state) {
  Employee e;
  const auto& fields = numeric_fields();
  const long before = g_allocations.load();
  for (auto _ : state) {
    for (const auto& d : fields) benchmark::DoNotOptimize(RepoRN(e.rt, d));
  }
  report(state, fields.size(), g_allocations.load() - before);
}
BENCHMARK(BM_RepoRN);

void BM_RepoRF_amounts(benchmark::State& state) {
  Employee e;
  const auto& fields = numeric_fields();
  const long before = g_allocations.load();
  for (auto _ : state) {
    for (const auto& d : fields) benchmark::DoNotOptimize(RepoRF(e.rt, d));
  }
  report(state, fields.size(), g_allocations.load() - before);
}
BENCHMARK(BM_RepoRF_amounts);

void BM_RepoRF_texts(benchmark::State& state) {
  Employee e;
  const auto& fields = text_fields();
  const long before = g_allocations.load();
  for (auto _ : state) {
    for (const auto& d : fields) benchmark::DoNotOptimize(RepoRF(e.rt, d));
  }
  report(state, fields.size(), g_allocations.load() - before);
}
BENCHMARK(BM_RepoRF_texts);

void BM_RepoR(benchmark::State& state) {
  Employee e;
  const auto& fields = numeric_fields();
  const long before = g_allocations.load();
  for (auto _ : state) {
    for (const auto& d : fields) benchmark::DoNotOptimize(RepoR(e.rt, d));
  }
  report(state, fields.size(), g_allocations.load() - before);
}
BENCHMARK(BM_RepoR);

}  // namespace
}  // namespace mbc

BENCHMARK_MAIN();
