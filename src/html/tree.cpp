#include "html/tree.h"

#include <algorithm>
#include <cstddef>

namespace sanitize::tree {

TagSet tag_set(std::initializer_list<GumboTag> tags) {
  TagSet set;
  for (GumboTag tag : tags) set.set(tag);
  return set;
}

void* Fragment::allocate(void* arena, std::size_t size) {
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
  constexpr std::size_t kLargestBlock = std::size_t{4} << 20;
  auto& a = *static_cast<Arena*>(arena);
  size = (size + kAlign - 1) / kAlign * kAlign;
  if (a.blocks.empty() || a.used + size > a.size) {
    a.size = std::max(size, a.blocks.empty() ? kFirstBlock : std::min(a.size * 2, kLargestBlock));
    a.blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(a.size));
    a.used = 0;
  }
  void* at = a.blocks.back().get() + a.used;
  a.used += size;
  return at;
}

Fragment::Fragment(std::string_view html) : bounded_(bound::bounded(html)) {
  if (bounded_) html = bounded_->text;
  options_.allocator = &Fragment::allocate;
  options_.deallocator = &Fragment::release;
  options_.userdata = &arena_;
  options_.fragment_context = GUMBO_TAG_BODY;
  options_.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options_.max_errors = 0;  // parse errors are never reported; do not collect them
  output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
}

std::string_view attribute_of(const GumboNode* node, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
  return attribute == nullptr ? std::string_view() : std::string_view(attribute->value);
}

}  // namespace sanitize::tree
