// A launch of the application as far as its single instance goes:
//   instance_probe SOCKET [FOLDER…]
// Becomes the running instance and prints "listening", then one line
// "folders:" and the folders, tab-separated, for every hand-over; or hands
// its folders to the running instance, prints "forwarded" and ends. A line
// "quit" on its standard input makes the running instance quit as the
// program does: it prints "quitting" and takes a second to save its edits,
// then prints "ending" once its loop has ended and ends a second later. A
// launch that waited in vain for an instance to end prints "still ending".
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>

#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString name = arguments.takeFirst();
    SingleInstance instance(name);
    switch (instance.handOverOrListen(AppDelegate::folderArguments(arguments, QDir::currentPath()))) {
    case SingleInstance::Start::handedOver:
        std::printf("forwarded\n");
        return 0;
    case SingleInstance::Start::stillEnding:
        std::printf("still ending\n");
        return 3;
    case SingleInstance::Start::run:
        break;
    }
    if (!instance.listening())
        return 1;
    QObject::connect(&instance, &SingleInstance::foldersArrived, [](const QStringList& folders) {
        std::printf("folders:%s\n", folders.join(u'\t').toUtf8().constData());
        std::fflush(stdout);
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        if (std::fgets(line, sizeof line, stdin) == nullptr || QByteArray(line).trimmed() != "quit")
            return;
        QCoreApplication::quit();
    });
    // The edits still waiting are saved as quitting starts, after the
    // instance's own part of it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        std::printf("quitting\n");
        std::fflush(stdout);
        QThread::msleep(1000);
    });
    std::printf("listening\n");
    std::fflush(stdout);
    const int status = app.exec();
    // The process lives on a little while, still holding the instance's
    // lock.
    std::printf("ending\n");
    std::fflush(stdout);
    QThread::msleep(1000);
    return status;
}
