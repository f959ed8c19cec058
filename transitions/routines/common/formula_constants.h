#pragma once
// The constants of the routines' formulas, each with the digits its formulas have always used:
// the routines differ in how closely they approximate pi, and every frame depends on the digits.
// A name says its value; changing one changes frames.

// Pi to four places: the turning card, and the degrees of the clock, pinwheel and pendulum.
inline constexpr double kPi3_1416 = 3.1416;
// One degree in radians as 3.1416 / 180.
inline constexpr double kRadiansPerDegree3_1416 = kPi3_1416 / 180;
static_assert(kRadiansPerDegree3_1416 == 0.017453333333333335);
// Half of pi to seven places: the swing.
inline constexpr double kHalfPi1_5707963 = 1.5707963;
// Pi to nine places: the page cylinders.
inline constexpr double kPi3_141592654 = 3.141592654;
