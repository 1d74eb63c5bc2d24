// JSON values as this program reads and writes them.
//
// Numbers keep the three kinds the readers tell apart: an integer that fits
// an unsigned 64-bit value, a negative integer that fits a signed 64-bit
// value, and a float (any number with a fraction or an exponent, and any
// integer beyond 64 bits). Objects keep their keys in insertion order, in
// files and in replies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

class Value;
using Array = std::vector<Value>;

// An object whose members stay in the order they were inserted.
//
// Setting a key that exists replaces its value in place. Erasing a key moves
// the last member into the erased member's place (callers rely on that order,
// e.g. when a revision removes a field).
//
// Objects of more than a few members keep a hash index of their keys so that
// reading a large object stays linear. Keys must not be changed through the
// mutable iterators (values may); the index is dropped when they are handed
// out and rebuilt by the next mutating lookup.
class Object {
 public:
  using Member = std::pair<std::string, Value>;

  Object() = default;
  Object(std::initializer_list<Member> members);
  Object(const Object& other) : members_(other.members_), index_(other.index_ ? new Index(*other.index_) : nullptr) {}
  Object(Object&& other) noexcept = default;
  Object& operator=(const Object& other) {
    if (this != &other) *this = Object(other);
    return *this;
  }
  Object& operator=(Object&& other) noexcept = default;
  ~Object() = default;

  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

  // The value under `key`, inserted as null at the end when missing.
  Value& operator[](std::string_view key);
  void set(std::string key, Value value);
  bool erase(std::string_view key);

  [[nodiscard]] std::size_t size() const { return members_.size(); }
  [[nodiscard]] bool empty() const { return members_.empty(); }
  void reserve(std::size_t n) { members_.reserve(n); }
  // Appends without looking for the key; for builders that know it is new.
  void push_back(std::string key, Value value);

  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }
  auto begin() {
    drop_index();
    return members_.begin();
  }
  auto end() {
    drop_index();
    return members_.end();
  }

  // Same members in the same order.
  friend bool operator==(const Object& a, const Object& b);

 private:
  friend class PullReader;
  // Takes members whose keys are distinct, in their final order.
  explicit Object(std::vector<Member>&& distinct);

  [[nodiscard]] std::size_t find_index(std::string_view key) const;
  void index_new_member();
  void rebuild_index();
  void drop_index();

  struct Index {
    // Open addressing table of member positions + 1 (0 is empty); empty
    // after the index was dropped.
    std::vector<std::uint32_t> slots;
    bool stale = false;
  };
  [[nodiscard]] bool indexed() const { return index_ && !index_->slots.empty(); }

  std::vector<Member> members_;
  // Only large objects have one: the rest stay as small as a vector and a pointer.
  std::unique_ptr<Index> index_;
};

class Value {
 public:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the kinds are named after the types on purpose
  enum class Kind { Null, Bool, UInt, Int, Float, String, Array, Object };
#pragma GCC diagnostic pop

  Value() : u_(0) {}
  Value(const Value& other);
  Value(Value&& other) noexcept : kind_(other.kind_) { take(std::move(other)); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (kind_ >= Kind::String) destroy();
  }
  Value(std::nullptr_t) : Value() {}
  Value(bool b) : b_(b), kind_(Kind::Bool) {}
  Value(int n) : Value(static_cast<long long>(n)) {}
  Value(long n) : Value(static_cast<long long>(n)) {}
  Value(long long n) {
    if (n >= 0) {
      kind_ = Kind::UInt;
      u_ = static_cast<std::uint64_t>(n);
    } else {
      kind_ = Kind::Int;
      i_ = n;
    }
  }
  Value(unsigned n) : Value(static_cast<unsigned long long>(n)) {}
  Value(unsigned long n) : Value(static_cast<unsigned long long>(n)) {}
  Value(unsigned long long n) : u_(n), kind_(Kind::UInt) {}
  Value(double d) : f_(d), kind_(Kind::Float) {}
  Value(std::string s) : s_(std::move(s)), kind_(Kind::String) {}
  Value(std::string_view s) : s_(s), kind_(Kind::String) {}
  Value(const char* s) : s_(s), kind_(Kind::String) {}
  Value(json::Array a) : a_(std::move(a)), kind_(Kind::Array) {}
  Value(json::Object o) : o_(std::move(o)), kind_(Kind::Object) {}

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
  [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool is_number() const { return kind() == Kind::UInt || kind() == Kind::Int || kind() == Kind::Float; }
  [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
  [[nodiscard]] bool is_array() const { return kind() == Kind::Array; }
  [[nodiscard]] bool is_object() const { return kind() == Kind::Object; }

  // Accessors return nullptr when the value is of another kind.
  [[nodiscard]] const bool* as_bool() const { return kind_ == Kind::Bool ? &b_ : nullptr; }
  [[nodiscard]] const std::uint64_t* as_uint() const { return kind_ == Kind::UInt ? &u_ : nullptr; }
  [[nodiscard]] const std::int64_t* as_int() const { return kind_ == Kind::Int ? &i_ : nullptr; }
  [[nodiscard]] const double* as_float() const { return kind_ == Kind::Float ? &f_ : nullptr; }
  [[nodiscard]] const std::string* as_string() const { return kind_ == Kind::String ? &s_ : nullptr; }
  [[nodiscard]] const json::Array* as_array() const { return kind_ == Kind::Array ? &a_ : nullptr; }
  [[nodiscard]] const json::Object* as_object() const { return kind_ == Kind::Object ? &o_ : nullptr; }
  [[nodiscard]] std::string* as_string() { return kind_ == Kind::String ? &s_ : nullptr; }
  [[nodiscard]] json::Array* as_array() { return kind_ == Kind::Array ? &a_ : nullptr; }
  [[nodiscard]] json::Object* as_object() { return kind_ == Kind::Object ? &o_ : nullptr; }

  // Member of an object value, or nullptr (also when this is no object).
  [[nodiscard]] const Value* find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  friend class PullReader;  // builds parsed values in place

  // Constructs this value's payload from `other`'s, of the same kind; the
  // payload left behind is that of a moved-from value of the kind.
  void take(Value&& other) noexcept {
    switch (kind_) {
      case Kind::String: new (&s_) std::string(std::move(other.s_)); break;
      case Kind::Array: new (&a_) json::Array(std::move(other.a_)); break;
      case Kind::Object: new (&o_) json::Object(std::move(other.o_)); break;
      default: copy_scalar(other);
    }
  }
  void copy_scalar(const Value& other) noexcept {
    switch (kind_) {
      case Kind::Bool: b_ = other.b_; break;
      case Kind::UInt: u_ = other.u_; break;
      case Kind::Int: i_ = other.i_; break;
      case Kind::Float: f_ = other.f_; break;
      default: u_ = 0;
    }
  }
  void destroy() noexcept {
    switch (kind_) {
      case Kind::String: s_.~basic_string(); break;
      case Kind::Array: a_.~vector(); break;
      case Kind::Object: o_.~Object(); break;
      default: break;
    }
  }
  // Null again, for a payload to be built in place.
  void reset() noexcept {
    if (kind_ >= Kind::String) destroy();
    kind_ = Kind::Null;
    u_ = 0;
  }

  union {
    bool b_;
    std::uint64_t u_;
    std::int64_t i_;
    double f_;
    std::string s_;
    json::Array a_;
    json::Object o_;
  };
  // Kinds from String on own their payload.
  Kind kind_ = Kind::Null;
};

inline bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

}  // namespace json
