// Norms: the nearest-rank percentile that the usual-duration figures of team
// history, ticket views and the roadmap are built on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace norms {

// The nearest-rank `p`th percentile of `values`, which the caller has sorted
// ascending: the value at rank ceil(p * k / 100), the first value for rank 0.
// None for an empty list or `p` above 100.
[[nodiscard]] std::optional<std::uint32_t> percentile(std::span<const std::uint32_t> values, std::uint32_t p);

}  // namespace norms
