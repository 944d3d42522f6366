// A launch of the application as far as its single instance goes:
//   instance_probe SOCKET [FOLDER…]
// Becomes the running instance and prints "listening", then one line
// "folders:" and the folders, tab-separated, for every hand-over; or hands
// its folders to the running instance, prints "forwarded" and ends.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString name = arguments.takeFirst();
    SingleInstance instance(name);
    if (instance.handOverOrListen(AppDelegate::folderArguments(arguments, QDir::currentPath()))) {
        std::printf("forwarded\n");
        return 0;
    }
    if (!instance.listening())
        return 1;
    QObject::connect(&instance, &SingleInstance::foldersArrived, [](const QStringList& folders) {
        std::printf("folders:%s\n", folders.join(u'\t').toUtf8().constData());
        std::fflush(stdout);
    });
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}
