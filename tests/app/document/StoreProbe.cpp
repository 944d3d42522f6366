// A helper the store tests start as a process of their own: the catalogue
// opens once per process, and the timing log reads its switch once.
//
// Usage (developer mode and the catalogue folder come from the environment):
//   store_probe defaults     build a store and print its starting state
//   store_probe timing       write one timing line
// Prints "key=value" lines.
#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "support/StoreFixture.h"
#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

void print(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

void print(const char* key, double value) {
    print(key, QString::number(value));
}

int defaults() {
    StoreFixture services;
    RollStore store(services.services());
    print("open", Library::catalog() != nullptr ? 1 : 0);
    print("flatFields", static_cast<double>(store.flatFields().size()));
    print("projects", static_cast<double>(store.projects().size()));
    print("presets", static_cast<double>(store.presets().size()));
    print("tags", static_cast<double>(store.tagCounts().size()));
    QStringList folders;
    for (const CorvelCore::SmartFolder& folder : store.smartFolders())
        folders << QString::fromStdString(folder.id);
    QStringList builtin;
    for (const CorvelCore::SmartFolder& folder : CorvelCore::builtinSmartFolders())
        builtin << QString::fromStdString(folder.id);
    print("smartFolders", folders.join(u',')) ;
    print("builtinSmartFolders", builtin.join(u','));
    print("looks", static_cast<double>(store.looks().size()));
    print("builtinLooks", static_cast<double>(CorvelCore::builtinLooks().size()));
    print("viewMode", storedName(store.viewMode()));
    print("split", store.split());
    print("previewEdge", store.previewEdge());
    print("brush", QStringList{QString::number(store.brushPixels()), QString::number(store.brushFeather()),
                               QString::number(store.brushOpacity())}
                       .join(u'/'));
    print("sensitivity", store.dustSensitivity());
    const CorvelCore::CropRect box = store.cropBox();
    print("cropBox", QString::asprintf("%g,%g-%g,%g", box.x0, box.y0, box.x1, box.y1));
    print("rollSort", storedName(store.rollSort()));
    print("catalogProblem", store.catalogProblem().value_or(u"(absent)"_s));
    print("notice", store.notice().value_or(u"(absent)"_s));
    print("rolls", static_cast<double>(store.rolls().size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == u"defaults")
        return defaults();
    if (command == u"timing") {
        Timing::line(u"probe line");
        return 0;
    }
    std::fprintf(stderr, "store_probe: unknown command\n");
    return 2;
}
