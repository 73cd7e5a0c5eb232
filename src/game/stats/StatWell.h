// The colours the statistics screens write on. Their notes carry white text, the comments' pale
// green, amber and orange, and the ranks' names: all of them read on a deep navy of the interface
// ramp, where they would fade on the lavender of the interface's disabled text.
#pragma once

namespace statwell {

// The note, comment and requirement boxes and the empty part of a level bar.
constexpr int kWell = 164;
// A rank's name in the requirement box: the interface's light gold.
constexpr int kEmphasis = 233;
// The filled part of a level bar, dark enough under its white figure: grass, shade 6.
constexpr int kLevelFill = 182;

} // namespace statwell
