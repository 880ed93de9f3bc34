#pragma once

namespace PSys {

/// Sets the one state of every emitter's generator; 0 draws the state from
/// the framework's Rand().
void Random_Seed(int seed);
/// lo + (hi - lo) × a step of the linear congruential generator, 0..1.
float Random_Float(float lo, float hi);
/// The current state, for tests.
unsigned Random_State();

} // namespace PSys
