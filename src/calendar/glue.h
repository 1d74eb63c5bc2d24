// The ascending order of 64-bit floats that the figures built from them
// share: the story-point scale of a project and the median of the feedback
// signals sort their values the same way.
#pragma once

#include <span>

namespace glue {

// Ascending in the IEEE 754 total order (negative values first, -0 before
// +0, NaNs at the ends by sign), stable.
void sort_f64(std::span<double> values);

}  // namespace glue
