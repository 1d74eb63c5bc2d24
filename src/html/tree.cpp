#include "html/tree.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The parser we link checks its own state with assertions, and a few
// markups it misreads make one of them fail (a select in an integration
// point of an svg in a table, CDATA in a MathML text element in a table),
// which would end the whole server. While a parse runs, a failed
// assertion leaves the parse instead; its tree lives in the fragment's
// arena, so nothing is left behind.
thread_local std::jmp_buf* parse_in_progress = nullptr;

}  // namespace

// Takes the place of the C library's report of a failed assertion, for the
// parser and for everything else: outside a parse it reports and aborts as
// the library does.
extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) noexcept {
  if (parse_in_progress != nullptr) std::longjmp(*parse_in_progress, 1);
  std::fprintf(stderr, "%s:%u: %s: Assertion `%s' failed.\n", file, line, function, assertion);
  std::abort();
}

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
  const std::string_view source = html;
  if (bounded_) html = bounded_->text;
  options_.allocator = &Fragment::allocate;
  options_.deallocator = &Fragment::release;
  options_.userdata = &arena_;
  options_.fragment_context = GUMBO_TAG_BODY;
  options_.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options_.max_errors = 0;  // parse errors are never reported; do not collect them
  output_ = guarded_parse(html);
  if (output_ == nullptr) {
    // The markup the parser fails on is read as text, every tag written
    // out: nothing of it is lost, and none of it acts as markup.
    std::string text;
    text.reserve(source.size() + source.size() / 8);
    for (char c : source) {
      if (c == '<') text += "&lt;";
      else if (c == '&') text += "&amp;";
      else text += c;
    }
    arena_ = Arena{};
    bounded_.reset();
    output_ = guarded_parse(text);
  }
}

GumboOutput* Fragment::guarded_parse(std::string_view html) {
  std::jmp_buf failed;
  if (setjmp(failed) != 0) {
    parse_in_progress = nullptr;
    return nullptr;
  }
  parse_in_progress = &failed;
  GumboOutput* output = gumbo_parse_with_options(&options_, html.data(), html.size());
  parse_in_progress = nullptr;
  return output;
}

std::string_view attribute_of(const GumboNode* node, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
  return attribute == nullptr ? std::string_view() : std::string_view(attribute->value);
}

}  // namespace sanitize::tree
