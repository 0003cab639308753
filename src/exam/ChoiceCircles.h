#pragma once

#include <QPixmap>

/// The pictures of the answer sheet's choice circles, 24 x 24 with transparent corners: unmarked
/// is a white, shaded circle with a black digit, marked a red one with a white digit.
namespace ChoiceCircles {

inline constexpr int kSize = 24;

/// The circle of choice 1 to 5.
QPixmap unmarked(int choice);
QPixmap marked(int choice);

} // namespace ChoiceCircles
