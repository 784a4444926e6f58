#pragma once
#include <QColor>
#include <initializer_list>

namespace pictoday {

// What a reader needs to tell a colour from what is behind it: text 4.5:1,
// a ring, a frame or another mark of state 3:1 (the usual web rules).
inline constexpr double kTextContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

// Luminance of an opaque colour, 0 (black) to 1 (white), and the contrast
// of two colours, 1:1 to 21:1.
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// The colour closest to `wanted` (mixed towards black or towards white,
// whichever needs less) that reaches `ratio` against every background,
// with a fifth to spare: small glyphs and thin lines are drawn partly in
// blends of the colour with what is behind. `wanted` itself when it does
// already.
QColor Contrasting(const QColor& wanted, std::initializer_list<QColor> backgrounds, double ratio);

} // namespace pictoday
