#pragma once
// What the body loader and the annotation lines read besides the record buffers, kept
// for the whole run: the formulas archive and the descriptors of the fields they read
// by short name (each resolved through the repository once, on first use).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/field_descriptor.h"
#include "foundation/repository_dictionary.h"
#include "payslip/formula_table.h"

namespace mbc {

struct Runtime;

inline constexpr int kVociCedolino = 100;  // payslip items Q401-Q500

struct BodySources {
  FormulaTable formulas;

  // The employee's payslip item k (1-100): the field "Q" + (400 + k).
  const FieldDescriptor& item(Runtime& rt, int k) {
    auto& d = items_[static_cast<std::size_t>(k - 1)];
    if (!d) d = descriptor_for(rt, "Q" + std::to_string(400 + k));
    return *d;
  }
  // A field by its index in a caller's table of short names.
  const FieldDescriptor& field(Runtime& rt, std::size_t index, std::string_view name) {
    if (fields_.size() <= index) fields_.resize(index + 1);
    auto& d = fields_[index];
    if (!d) d = descriptor_for(rt, name);
    return *d;
  }

 private:
  std::array<std::optional<FieldDescriptor>, kVociCedolino> items_{};
  std::vector<std::optional<FieldDescriptor>> fields_;
};

}  // namespace mbc
