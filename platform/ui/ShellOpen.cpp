/*
 * Opens a path or address through a replaceable handler kept in a function-local static; with none
 * set, Qt's desktop services open it, relative paths resolved against the current folder.
 */
#include "platform/ui/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

#include <utility>

namespace {

ShellOpenHandler& Handler() {
    static ShellOpenHandler handler;
    return handler;
}

bool DesktopOpen(const std::string& target) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // AssumeLocalFile makes an ambiguous string a local file, not a web address.
    QUrl url = QUrl::fromUserInput(QString::fromStdString(target), QDir::currentPath(), QUrl::AssumeLocalFile);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace

bool ShellOpen(const std::string& target) {
    const auto& handler = Handler();
    return handler ? handler(target) : DesktopOpen(target);
}

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}
