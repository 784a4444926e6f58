#pragma once

namespace pictoday {

// The engine's searches take the portable loop even on a CPU with a faster
// one, so that a test can run its cases through both. Not for the program.
void UsePortableSearch(bool portable);

} // namespace pictoday
