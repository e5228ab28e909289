#pragma once

namespace gc {

// Some toolkit routines (filling an image, for one) use the wide vector
// registers and return without marking their upper halves unused. On recent
// x86 processors every maths library call after that pays for the mix of
// instruction encodings: the pass ran five times slower. Call this before a
// long run of maths; it changes no value, only that register state.
void clearUpperVectorState();

}  // namespace gc
