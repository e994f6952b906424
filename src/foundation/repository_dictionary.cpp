/*
 * Resolves a short name once per run: MBREPOSITORY's constant first, then rt.dictionary.resolved,
 * then repository_descriptor, whose result, failures included, is cached so its message shows
 * once.
 */
#include "foundation/repository_dictionary.h"

#include "foundation/descriptors.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"

namespace mbc {

FieldDescriptor descriptor_for(Runtime& rt, std::string_view short_name) {
  if (const FieldDescriptor* quoted = MBREPOSITORY::find(short_name)) return *quoted;
  auto& resolved = rt.dictionary.resolved;
  if (const auto it = resolved.find(short_name); it != resolved.end()) return it->second;
  const FieldDescriptor d = repository_descriptor(rt, short_name);
  resolved.emplace(std::string(short_name), d);
  return d;
}

}  // namespace mbc
