#pragma once
// Printing a card: painted afresh at a print scale that matches the printer's
// resolution, then placed in the middle of the page as large as it fits.
#include <QRect>
#include <QSize>
#include <string>

class QPrinter;

namespace gc::desktop {

// The largest rectangle of the card's proportions inside area, centred in it.
QRect fittedCardRect(const QRect& area, QSize card);

// The scale to paint a card at so that it has at least target's pixels
// across, at most maxScale: past that the printer enlarges it.
int printScale(QSize target, QSize card, int maxScale);

// Prints the card of name on one page; empty on success, else why not.
std::string printCard(QPrinter& printer, const std::string& name);

}  // namespace gc::desktop
