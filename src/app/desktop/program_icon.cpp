#include "app/desktop/program_icon.h"

#include <QDirIterator>

// The icons are built into a static library, from which nothing would pull
// them in without this.
static void loadIconResources() { Q_INIT_RESOURCE(program_icon); }

namespace gc::desktop {

QIcon programIcon() {
    loadIconResources();
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons/hicolor"), {QStringLiteral("greetcard.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext()) icon.addFile(sizes.next());
    return icon;
}

}  // namespace gc::desktop
