// The argument checks that the propose_ tools and the revision of a pending
// proposal share.
//
// Each turns an argument into its value or into the one-sentence refusal the
// tool returns; none of them reads a file or keeps state.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/zone.h"
#include "privacy/mask_state.h"

namespace mcp {

// More than 0 and at most `bound`.
[[nodiscard]] std::expected<double, std::string> check_hours(double hours, double bound);

// Trimmed; none when absent or blank; refused above `limit` characters.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text(std::string_view name,
                                                                                   std::optional<std::string_view> text,
                                                                                   std::uint64_t limit);
// As `optional_text`, refusing none.
[[nodiscard]] std::expected<std::string, std::string> required_text(std::string_view name,
                                                                    std::optional<std::string_view> text,
                                                                    std::uint64_t limit);

// A text the assistant wrote, its Person-<number> tokens and numbered
// markers turned back into what they stand for, then trimmed and checked:
// required, at most `limit` characters. The restoring's refusal comes first.
// Every propose tool and the revision check their texts through these two.
[[nodiscard]] std::expected<std::string, std::string> unmasked_required_text(const mask::MaskState& mask,
                                                                             std::string_view name,
                                                                             std::string_view sent,
                                                                             std::uint64_t limit);
// The same for an optional text: none when blank.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> unmasked_optional_text(
    const mask::MaskState& mask, std::string_view name, std::string_view sent, std::uint64_t limit);

// "YYYY-MM-DDTHH:MM": the minute a reminder time is read and answered in.
[[nodiscard]] std::string minute_text(const platform::LocalDateTime& t);

// "YYYY-MM-DDTHH:MM" (after trimming), strictly later than `now`; seconds 0.
[[nodiscard]] std::expected<platform::LocalDateTime, std::string> parse_reminder_at(
    std::string_view text, const platform::LocalDateTime& now);

}  // namespace mcp

namespace proposals {

// Absent hours give `fallback`; present ones are checked against 24 (a time
// entry) or 1000 (an estimate).
[[nodiscard]] std::expected<double, std::string> check_log_hours(std::optional<double> hours,
                                                                 std::expected<double, std::string> fallback);
[[nodiscard]] std::expected<double, std::string> check_estimate_hours(std::optional<double> hours,
                                                                      std::expected<double, std::string> fallback);

}  // namespace proposals
