#pragma once
// The program's own icon for its windows: the sizes the build paints from a
// card, built into the program so that it shows before any install.
#include <QIcon>

namespace gc::desktop {

QIcon programIcon();

}  // namespace gc::desktop
