/*
 * Gives where saved pictures go: a fixed folder on Windows, wimgx under the home directory
 * elsewhere, and each picture's file inside it.
 */
#include "app/desktop/output_folder.h"

#include <QDir>

#include "output/image_format.h"

namespace gc::desktop {

QString defaultOutputFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:/wimgx");
#else
    return QDir::homePath() + QStringLiteral("/wimgx");
#endif
}

bool createOutputFolder(const QString& folder) { return QDir().mkdir(folder); }

QString pictureFilePath(const QString& folder, const std::string& imeslike) {
    // Folder F and name "ana" give F/ana, then a dot and the saved format's extension.
    return folder + QLatin1Char('/') + QString::fromStdString(imeslike) + QLatin1Char('.') +
           QLatin1String(formatInfo(savedFormat).extension);
}

}  // namespace gc::desktop
