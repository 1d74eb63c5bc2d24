// Failures as values: the refusal that the assistant reads, and the helper
// that passes an error up to the caller.
//
// A refusal is one sentence for the assistant that tells it what to pass
// instead ("Use the Person-<number> id from the read tools."); it is never
// shown to people as a program fault. Functions that can refuse return
// `std::expected<T, failure::Refusal>`; a tool turns the refusal into its
// error result unchanged.
//
// g++ 12's std::expected has no and_then/transform, so an error is passed up
// with W5_TRY, which binds the value or returns the error. The returned error
// converts to any std::expected whose error type can be built from it, and
// to the error itself (so a tool outcome, a variant that holds the error
// type, takes it too):
//
//   std::expected<Ticket, Refusal> find(...);
//   std::expected<Row, Refusal> row(...) {
//     W5_TRY(ticket, find(...));      // returns the refusal when find fails
//     return make_row(ticket);
//   }
//   W5_TRY_VOID(write(...));          // for std::expected<void, E>
#pragma once

#include <concepts>
#include <expected>
#include <string>
#include <utility>

namespace failure {

// A sentence for the assistant.
struct Refusal {
  std::string text;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// An error on its way up; see W5_TRY.
template <class E>
struct PassedUp {
  E error;

  template <class T, class F>
    requires std::constructible_from<F, E&&>
  operator std::expected<T, F>() && {
    return std::unexpected<F>(std::in_place, std::move(error));
  }
  operator E() && { return std::move(error); }
};

template <class E>
[[nodiscard]] PassedUp<E> pass_up(E error) {
  return PassedUp<E>{std::move(error)};
}

}  // namespace failure

#define W5_CONCAT_INNER(a, b) a##b
#define W5_CONCAT(a, b) W5_CONCAT_INNER(a, b)

// Declares `name` as the value of the std::expected `expr`, or returns its
// error from the enclosing function.
#define W5_TRY(name, expr)                                                                     \
  auto W5_CONCAT(w5_try_, __LINE__) = (expr);                                                  \
  if (!W5_CONCAT(w5_try_, __LINE__)) return ::failure::pass_up(std::move(W5_CONCAT(w5_try_, __LINE__)).error()); \
  auto name = std::move(*W5_CONCAT(w5_try_, __LINE__))

// Returns the error of the std::expected `expr` from the enclosing function.
#define W5_TRY_VOID(expr)                                                                      \
  if (auto w5_try_void = (expr); !w5_try_void) return ::failure::pass_up(std::move(w5_try_void).error())
