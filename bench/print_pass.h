#pragma once

namespace gc::bench {

// A print card's picture pass at scales 2, 4 and 8 on every core, and the
// encoding of a card as a bitmap and as PNG (into memory, no disk).
void registerPrintPasses();

}  // namespace gc::bench
