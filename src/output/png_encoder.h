#pragma once
// The program's own PNG writer. A card packed by the toolkit's writer took a
// fifth of a whole render; this one filters every row the same cheap way and
// packs a card in one call of a fast deflate library, and a large print in
// pieces of rows on all cores at once. Nothing depends on the machine: the
// same card always gives the same bytes.
#include "output/byte_sink.h"
#include "output/png_notes.h"
#include "runtime/pixel_image.h"

namespace gc {

// Writes the image as an 8-bit RGB PNG with the notes as text chunks (tEXt,
// or iTXt for text beyond ASCII). Its resolution (pHYs) is 96 dots per inch
// times the print scale its scale note names (none: 1). False when the
// sink refuses a write or the image is empty.
bool writePng(ByteSink& out, const PixelImage& image, const ImageNotes& notes);

}  // namespace gc
