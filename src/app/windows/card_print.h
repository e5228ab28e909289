#pragma once
// Printing: the card painted afresh at the printer's resolution (up to 8
// times its size), centred on the printable area and as large as it allows.
#include <windows.h>

#include <string>

namespace gc::windows {

// The scale at which a card covers target pixels at least; 1 to maxScale.
int printScale(SIZE target, SIZE card, int maxScale);
// The largest rectangle of the card's shape inside area, centred.
RECT fittedCardRect(const RECT& area, SIZE card);

// Prints the card of name on the printer dc as a document named title;
// empty, or why it could not.
std::string printCard(HDC printer, const std::string& name, const std::string& title);

}  // namespace gc::windows
