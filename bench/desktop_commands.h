#pragma once

namespace gc::bench {

// The desktop window on screens of device pixel ratio 1, 2 and 1.5: a save
// with its running tick, a picture pass at ratio 2 (two surfaces, the plain
// scan), and a full repaint of the picture. Needs a QApplication whose
// screens are named "desk", "double" and "half-again".
void registerDesktopCommands();

}  // namespace gc::bench
