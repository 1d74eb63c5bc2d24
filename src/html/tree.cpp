#include "html/tree.h"

namespace sanitize::tree {

TagSet tag_set(std::initializer_list<GumboTag> tags) {
  TagSet set;
  for (GumboTag tag : tags) set.set(tag);
  return set;
}

Fragment::Fragment(std::string_view html) {
  options_.fragment_context = GUMBO_TAG_BODY;
  options_.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options_.max_errors = 0;  // parse errors are never reported; do not collect them
  output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
}

Fragment::~Fragment() {
  if (output_ != nullptr) gumbo_destroy_output(&options_, output_);
}

std::string_view attribute_of(const GumboNode* node, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
  return attribute == nullptr ? std::string_view() : std::string_view(attribute->value);
}

}  // namespace sanitize::tree
