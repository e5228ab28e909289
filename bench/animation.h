#pragma once

namespace gc::bench {

// The painting of a card as an animated WebP, in memory (no process start,
// no file): the pass with its frames taken, and every frame encoded. The
// file's size is reported beside the time.
void registerAnimations();

}  // namespace gc::bench
