#include "json/value.h"

#include <algorithm>
#include <functional>

namespace json {

namespace {

// Below this size a linear scan beats hashing.
constexpr std::size_t kIndexFrom = 16;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

std::size_t hash_key(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

Object::Object(std::initializer_list<Member> members) {
  for (const auto& m : members) set(m.first, m.second);
}

std::size_t Object::find_index(std::string_view key) const {
  if (slots_.empty()) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].first == key) return i;
    return kNotFound;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash_key(key) & mask;; s = (s + 1) & mask) {
    const std::uint32_t slot = slots_[s];
    if (slot == 0) return kNotFound;
    if (members_[slot - 1].first == key) return slot - 1;
  }
}

void Object::rebuild_index() {
  index_stale_ = false;
  slots_.clear();
  if (members_.size() < kIndexFrom) return;
  std::size_t capacity = 64;
  while (capacity < members_.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    std::size_t s = hash_key(members_[i].first) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(i + 1);
  }
}

void Object::drop_index() {
  if (members_.size() >= kIndexFrom) index_stale_ = true;
  slots_.clear();
}

// Called after a member was appended at the end.
void Object::index_new_member() {
  if (index_stale_ || slots_.empty() || members_.size() * 2 > slots_.size()) {
    if (members_.size() >= kIndexFrom) rebuild_index();
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = hash_key(members_.back().first) & mask;
  while (slots_[s] != 0) s = (s + 1) & mask;
  slots_[s] = static_cast<std::uint32_t>(members_.size());
}

const Value* Object::find(std::string_view key) const {
  const std::size_t i = find_index(key);
  return i == kNotFound ? nullptr : &members_[i].second;
}

Value* Object::find(std::string_view key) {
  if (index_stale_) rebuild_index();
  const std::size_t i = find_index(key);
  return i == kNotFound ? nullptr : &members_[i].second;
}

Value& Object::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  members_.emplace_back(std::string(key), Value());
  index_new_member();
  return members_.back().second;
}

void Object::set(std::string key, Value value) {
  if (Value* v = find(key)) {
    *v = std::move(value);
    return;
  }
  members_.emplace_back(std::move(key), std::move(value));
  index_new_member();
}

bool Object::erase(std::string_view key) {
  if (index_stale_) rebuild_index();
  const std::size_t i = find_index(key);
  if (i == kNotFound) return false;
  if (i != members_.size() - 1) members_[i] = std::move(members_.back());
  members_.pop_back();
  rebuild_index();
  return true;
}

void Object::push_back(std::string key, Value value) {
  members_.emplace_back(std::move(key), std::move(value));
  index_new_member();
}

Value::Value(long long n) {
  if (n >= 0)
    data_ = static_cast<std::uint64_t>(n);
  else
    data_ = static_cast<std::int64_t>(n);
}

const Value* Value::find(std::string_view key) const {
  const json::Object* o = as_object();
  return o ? o->find(key) : nullptr;
}

}  // namespace json
