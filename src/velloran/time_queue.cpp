/*
 * Reads the time queue. A resolved pair must be a JSON array of exactly two unsigned numbers.
 * After the whole text parses, every `unsureSince` that is present is moved to UTC; any failure
 * returns the error instead of a queue.
 */
#include "velloran/time_queue.h"

namespace {

constexpr std::string_view kPairExpected = "a tuple of size 2";

}  // namespace

bool json::Codec<offline::ResolvedPair>::read(json::ValueReader& in, const json::Value& v,
                                              offline::ResolvedPair& out) {
  const json::Array* items = v.as_array();
  if (!items) return in.fail(json::invalid_type(json::found_value(v), kPairExpected));
  if (items->size() != 2) return in.fail(json::invalid_length(items->size(), kPairExpected));
  // `&&` stops at the first element that fails, so a bad first number leaves `second` unread.
  return json::Codec<std::uint64_t>::read(in, (*items)[0], out.first) &&
         json::Codec<std::uint64_t>::read(in, (*items)[1], out.second);
}

namespace offline {

std::expected<Queue, json::Error> read_queue(std::string_view text) {
  auto queue = json::read<Queue>(text);
  if (!queue) return queue;
  for (Queued& queued : queue->changes)
    if (queued.unsureSince) queued.unsureSince = queued.unsureSince->in_utc();
  return queue;
}

}  // namespace offline
