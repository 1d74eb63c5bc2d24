/*
 * Implements json::Object as an ordered member list with an optional open-addressing hash index,
 * plus Value's copy, move and comparison. Objects with fewer than kIndexFrom members are searched
 * linearly. From that size on, rebuild_index fills a power-of-two slot table and index_new_member
 * adds each appended member. Mutable iteration drops the table, and the next non-const find, set,
 * erase or operator[] rebuilds it. Keys are hashed under a key drawn on first use.
 */
#include "json/value.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace json {

namespace {

// Below this size a linear scan beats hashing.
constexpr std::size_t kIndexFrom = 16;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// SipHash-1-3 under a key drawn once per process: text from outside cannot
// be made of keys that all collide in the index.
struct HashKey {
  std::uint64_t k0, k1;
};

// Each draw joins two random_device results, the first shifted into the upper 32 bits, so each
// half of the key takes two calls.
HashKey process_hash_key() {
  std::random_device random;
  const auto draw = [&] { return (static_cast<std::uint64_t>(random()) << 32) ^ random(); };
  return {draw(), draw()};
}

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13) ^ v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = rotl(v1, 17) ^ v2;
    v2 = rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

std::size_t hash_key(std::string_view key) {
  // A function-local static, so the key is drawn once on the first hash. Every later hash of the
  // same text agrees, which keeps slots filled earlier valid.
  static const HashKey k = process_hash_key();
  SipState s{k.k0 ^ 0x736f6d6570736575ull, k.k1 ^ 0x646f72616e646f6dull, k.k0 ^ 0x6c7967656e657261ull,
             k.k1 ^ 0x7465646279746573ull};
  const char* p = key.data();
  std::size_t left = key.size();
  // Whole 8-byte blocks are copied with memcpy, so the key bytes need no alignment and a block's
  // byte order is the host's.
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t m;
    std::memcpy(&m, p, 8);
    s.absorb(m);
  }
  // The final block holds the length in its top byte (only the low 8 bits of the size survive the
  // shift) and the 0 to 7 leftover bytes from the low byte up. For "abc" it is 3<<56 | 'a' |
  // 'b'<<8 | 'c'<<16.
  std::uint64_t last = static_cast<std::uint64_t>(key.size()) << 56;
  for (std::size_t i = 0; i < left; ++i) last |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  s.absorb(last);
  // Finalization: after three more rounds the four lanes are folded by XOR, then cut to size_t.
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return static_cast<std::size_t>(s.v0 ^ s.v1 ^ s.v2 ^ s.v3);
}

}  // namespace

// Goes through set, so a key listed twice keeps its first position and the last value given.
Object::Object(std::initializer_list<Member> members) {
  for (const auto& m : members) set(m.first, m.second);
}

// No duplicate check is made: members are taken as given and indexed at once when there are
// kIndexFrom or more.
Object::Object(std::vector<Member>&& distinct) : members_(std::move(distinct)) {
  if (members_.size() >= kIndexFrom) rebuild_index();
}

// Slots hold position + 1. Probing runs from the hash slot until a zero slot, which always exists
// because tables are kept at most half full. A dropped index has no slots and falls back to the
// linear scan.
std::size_t Object::find_index(std::string_view key) const {
  if (!indexed()) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].first == key) return i;
    return kNotFound;
  }
  const std::vector<std::uint32_t>& slots = index_->slots;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t s = hash_key(key) & mask;; s = (s + 1) & mask) {
    const std::uint32_t slot = slots[s];
    if (slot == 0) return kNotFound;
    if (members_[slot - 1].first == key) return slot - 1;
  }
}

// The capacity is the smallest power of two from 64 up that is at least twice the size. For
// example, 40 members give 128 slots, and the power of two lets & mask replace a modulo. Shrinking
// below kIndexFrom frees the index altogether.
void Object::rebuild_index() {
  if (members_.size() < kIndexFrom) {
    index_.reset();
    return;
  }
  if (!index_) index_ = std::make_unique<Index>();
  index_->stale = false;
  std::vector<std::uint32_t>& slots = index_->slots;
  std::size_t capacity = 64;
  while (capacity < members_.size() * 2) capacity *= 2;
  slots.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    std::size_t s = hash_key(members_[i].first) & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = static_cast<std::uint32_t>(i + 1);
  }
}

// Keeps the Index allocation but empties its slots. It is marked stale only when the object is
// large enough to need a rebuild, and const lookups scan linearly meanwhile.
void Object::drop_index() {
  if (!index_) return;
  index_->slots.clear();
  index_->stale = members_.size() >= kIndexFrom;
}

// Called after a member was appended at the end.
void Object::index_new_member() {
  // Rebuilds when there is no usable table or the append would pass half full. 33 members in 64
  // slots give 66 > 64, so the table grows to 128. The 16th member gets the first index here.
  if (!indexed() || members_.size() * 2 > index_->slots.size()) {
    if (members_.size() >= kIndexFrom) rebuild_index();
    return;
  }
  std::vector<std::uint32_t>& slots = index_->slots;
  const std::size_t mask = slots.size() - 1;
  std::size_t s = hash_key(members_.back().first) & mask;
  while (slots[s] != 0) s = (s + 1) & mask;
  // size() equals the new last member's position + 1.
  slots[s] = static_cast<std::uint32_t>(members_.size());
}

const Value* Object::find(std::string_view key) const {
  const std::size_t i = find_index(key);
  return i == kNotFound ? nullptr : &members_[i].second;
}

Value* Object::find(std::string_view key) {
  // Only this overload can rebuild a stale index; the const one keeps scanning linearly.
  if (index_ && index_->stale) rebuild_index();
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
  if (index_ && index_->stale) rebuild_index();
  const std::size_t i = find_index(key);
  if (i == kNotFound) return false;
  // Moving the last member into the hole changes its position, so the whole table is rebuilt. This
  // also drops the table when the object falls under kIndexFrom.
  if (i != members_.size() - 1) members_[i] = std::move(members_.back());
  members_.pop_back();
  rebuild_index();
  return true;
}

// No lookup is made, so a key that already exists ends up stored twice.
void Object::push_back(std::string key, Value value) {
  members_.emplace_back(std::move(key), std::move(value));
  index_new_member();
}

Value::Value(const Value& other) : kind_(other.kind_) {
  switch (kind_) {
    case Kind::String: new (&s_) std::string(other.s_); break;
    case Kind::Array: new (&a_) json::Array(other.a_); break;
    case Kind::Object: new (&o_) json::Object(other.o_); break;
    default: copy_scalar(other);
  }
}

Value& Value::operator=(const Value& other) {
  // Copies first, then moves in, so a throwing copy leaves this value untouched.
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  // When both hold the same owning kind, the payload is move-assigned in place.
  if (kind_ == other.kind_) {
    switch (kind_) {
      case Kind::String: s_ = std::move(other.s_); return *this;
      case Kind::Array: a_ = std::move(other.a_); return *this;
      case Kind::Object: o_ = std::move(other.o_); return *this;
      default: break;
    }
  }
  // `other` may live inside this value: take it out before letting go.
  Value taken(std::move(other));
  // Only owning kinds need destruction; a scalar payload is simply overwritten by take.
  if (kind_ >= Kind::String) destroy();
  kind_ = taken.kind_;
  take(std::move(taken));
  return *this;
}

bool operator==(const Value& a, const Value& b) {
  // Values of different kinds are never equal, so UInt 1 and Float 1.0 differ. Objects compare
  // members in order, so equal keys in another order are unequal.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.b_ == b.b_;
    case Value::Kind::UInt: return a.u_ == b.u_;
    case Value::Kind::Int: return a.i_ == b.i_;
    case Value::Kind::Float: return a.f_ == b.f_;
    case Value::Kind::String: return a.s_ == b.s_;
    case Value::Kind::Array: return a.a_ == b.a_;
    case Value::Kind::Object: return a.o_ == b.o_;
  }
  return false;
}

// Also nullptr when this value is not an object.
const Value* Value::find(std::string_view key) const {
  const json::Object* o = as_object();
  return o ? o->find(key) : nullptr;
}

}  // namespace json
