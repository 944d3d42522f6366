/*
 * Imports and removes test Looks made from the first built-in one, and judges the Look library by
 * what it then lists. One check goes through importLook with files from a temporary folder; the
 * other writes two files straight into the Looks folder. Both work on the real Looks folder, so
 * run() notes its entries first and a scope guard deletes the new ones at the end. Callers are
 * expected to ask wanted() before run().
 */
#include "app/selfcheck/PolishLooksChecks.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include "app/document/LookLibrary.h"
#include "app/document/RollStore.h"
#include "app/services/Dev.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace PolishLooksChecksParts {
namespace {

// A fresh id for each use keeps test Looks from meeting one already in the library or left from
// another run.
QString upperUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Writes the Look's JSON whole or not at all; a failure is left to the
// checks, which then find the file missing.
QString writeLookFile(const QString& folder, const QString& baseName, const CorvelCore::Look& look) {
    const QString path = folder + u'/' + baseName + u".orvlook"_s;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const std::string json = CorvelCore::lookToJson(look);
        file.write(json.data(), static_cast<qint64>(json.size()));
        (void)file.commit();
    }
    // The path comes back even when nothing could be written, so callers can't take it as a sign
    // of success.
    return path;
}

CorvelCore::Look variantOf(const CorvelCore::Look& builtin, const std::string& id, const std::string& name,
                           float moreSaturation) {
    CorvelCore::Look look = builtin;
    look.id = id;
    look.name = name;
    // The change is relative to the built-in's own saturation, so a variant differs in content
    // even when it keeps the same id and name.
    look.saturation = builtin.saturation + moreSaturation;
    return look;
}

// Brings both sides of the prefix comparison to one form, without ".." or doubled separators. It
// works on the text alone, so the path need not exist.
QString absoluteCleaned(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Every entry of the Looks folder, to tell afterwards what the checks added.
QStringList looksFolderEntries() {
    return QDir(LookLibrary::folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The working list of Looks an import is judged against, and the Looks the
// library added.
struct ImportRound {
    std::vector<CorvelCore::Look> working;
    std::vector<CorvelCore::Look> added;

    // Only a Look reported as added changes the two lists; an import that gives nothing, or a Look
    // already there, leaves them alone. Each import is therefore judged against the results of
    // those before it.
    std::optional<LookLibrary::Imported> load(RollStore& store, const QString& file) {
        std::optional<LookLibrary::Imported> result = LookLibrary::importLook(file, working, store.services().dialogs);
        if (result && result->kind == LookLibrary::Imported::Kind::added) {
            // A Look with the same id is taken out first, so the working list holds no two entries
            // with the added Look's id.
            std::erase_if(working, [&result](const CorvelCore::Look& look) { return look.id == result->look.id; });
            working.push_back(result->look);
            added.push_back(result->look);
        }
        return result;
    }
};

void importCheck(RollStore& store, const CorvelCore::Look& builtin, const SelfCheckReporter& check) {
    const QString fixture = QDir::tempPath() + u"/CorvelLooks-"_s + upperUuid();
    QDir().mkpath(fixture);
    // The round works on its own copy of the store's Looks; the second list starts empty and
    // collects what has to be removed later.
    ImportRound round{store.looks(), {}};
    // Counted before the first import, because the library may already hold imported Looks.
    const std::size_t before = LookLibrary::loadImported().size();

    // The unchanged built-in must be recognised as already there and add nothing.
    const std::optional<LookLibrary::Imported> same =
        round.load(store, writeLookFile(fixture, u"same"_s, builtin));
    // Same id and name as the built-in but 10 more saturation: it must be kept as a Look of its
    // own, under a new id and a new name.
    const std::optional<LookLibrary::Imported> changed =
        round.load(store, writeLookFile(fixture, u"changed"_s, variantOf(builtin, builtin.id, builtin.name, 10)));
    // This and the next file share the name "Twin" under different ids. The second is judged with
    // the first already in the working list, and must end up with another name.
    round.load(store, writeLookFile(fixture, u"a"_s,
                                    variantOf(builtin, "test.a." + upperUuid().toStdString(), "Twin", 20)));
    round.load(store, writeLookFile(fixture, u"b"_s,
                                    variantOf(builtin, "test.b." + upperUuid().toStdString(), "Twin", 30)));
    const std::vector<CorvelCore::Look> after = LookLibrary::loadImported();

    // A set drops repeats, so its size equals the list's size only when the ids are all different.
    std::set<std::string> afterIDs;
    bool builtinListed = false;
    for (const CorvelCore::Look& look : after) {
        afterIDs.insert(look.id);
        builtinListed = builtinListed || look.id == builtin.id;
    }
    std::set<std::string> addedNames;
    for (const CorvelCore::Look& look : round.added)
        addedNames.insert(look.name);
    // Without the variable the fallback "/" is a prefix of every absolute path, so the folder flag
    // then passes on any location.
    const QString catalogDir = qEnvironmentVariableIsSet("CORVEL_CATALOG_DIR")
                                   ? qEnvironmentVariable("CORVEL_CATALOG_DIR")
                                   : u"/"_s;

    // The order here is the order of the letters in the check's name: "yynyyy" says the third
    // failed, the one wanting three more Looks than before (4 must become 7) with no id twice.
    const bool flags[] = {
        same && same->kind == LookLibrary::Imported::Kind::already && same->look.id == builtin.id,
        changed && changed->kind == LookLibrary::Imported::Kind::added && changed->look.id != builtin.id &&
            changed->look.name != builtin.name,
        after.size() == before + 3 && afterIDs.size() == after.size(),
        !builtinListed,
        round.added.size() == 3 && addedNames.size() == 3,
        absoluteCleaned(LookLibrary::folder()).startsWith(absoluteCleaned(catalogDir)),
    };
    QString letters;
    bool all = true;
    // Goes through all the flags instead of stopping at the first failure, so the name shows each
    // result.
    for (const bool flag : flags) {
        letters += flag ? u'y' : u'n';
        all = all && flag;
    }
    check(u"a built-in Look imported again is the built-in; a changed copy and two of one name are each kept ("_s +
              letters + u") (C-16)"_s,
          all);

    // Removes only what this round added, so Looks imported earlier stay. It also leaves the
    // library without these before the next check starts.
    for (const CorvelCore::Look& look : round.added)
        LookLibrary::removeFile(look);
    QDir(fixture).removeRecursively();
}

// An empty list gives [] and one name gives ["Dup B"]. Quotation marks within a name are not
// escaped.
QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + name + u'"';
    return u'[' + quoted.join(u", "_s) + u']';
}

// Asks the library afresh on each call, so it shows what is left after a removal. The space in the
// prefix is part of the match.
QStringList dupNames() {
    QStringList names;
    for (const CorvelCore::Look& look : LookLibrary::loadImported()) {
        const QString name = QString::fromStdString(look.name);
        if (name.startsWith(u"Dup "_s))
            names << name;
    }
    return names;
}

// The files are written directly because importLook is expected to give a clashing copy a new id,
// which would undo the very case wanted here. "Dup B" is still on disk at the end; the guard in
// run() takes it away.
void sharedIDCheck(const CorvelCore::Look& builtin, const SelfCheckReporter& check) {
    const QString folder = LookLibrary::folder();
    // The folder may not exist until something has been imported, and writing into it would then
    // fail.
    QDir().mkpath(folder);
    const std::string id = "test.dup." + upperUuid().toStdString();
    writeLookFile(folder, u"dup-a"_s, variantOf(builtin, id, "Dup A", 40));
    writeLookFile(folder, u"dup-b"_s, variantOf(builtin, id, "Dup B", 50));

    std::vector<CorvelCore::Look> dups;
    for (const CorvelCore::Look& look : LookLibrary::loadImported())
        if (QString::fromStdString(look.name).startsWith(u"Dup "_s))
            dups.push_back(look);
    // Removal is given the Look as it was loaded, not as it was written, since loading is expected
    // to tell the two apart by id.
    for (const CorvelCore::Look& look : dups)
        if (look.name == "Dup A") {
            LookLibrary::removeFile(look);
            break;
        }
    const QStringList remaining = dupNames();
    // The size is tested first, so dups[0] and dups[1] are read only when both exist. The ids must
    // differ after loading although the files share one.
    check(u"removing one of two imported Looks that share an id keeps the other's file (C-16): "_s +
              quotedList(remaining),
          dups.size() == 2 && dups[0].id != dups[1].id && remaining == QStringList{u"Dup B"_s});
}

}  // namespace
}  // namespace PolishLooksChecksParts

namespace PolishLooks {

// All three are needed: a developer run, a catalogue folder set through the environment, which the
// Looks folder is then checked to lie in, and a built-in Look to make variants of.
bool wanted() {
    return Dev::enabled() && qEnvironmentVariableIsSet("CORVEL_CATALOG_DIR") && !CorvelCore::builtinLooks().empty();
}

void run(RollStore& store, const SelfCheckReporter& check) {
    using namespace PolishLooksChecksParts;
    const std::vector<CorvelCore::Look> builtins = CorvelCore::builtinLooks();
    // Tested again although wanted() covers it, because front() on an empty list is undefined and
    // run() can be called on its own.
    if (builtins.empty())
        return;
    // Whatever the checks find, the Looks folder ends holding exactly the
    // files it held before them (and goes again when they made it).
    const QString folder = LookLibrary::folder();
    // This and the listing must be read before the checks, which may create the folder and add
    // files.
    const bool folderWasThere = QFileInfo(folder).isDir();
    const QStringList listedBefore = looksFolderEntries();
    const QSet<QString> entriesBefore(listedBefore.cbegin(), listedBefore.cend());
    // Runs on every way out of the function, an exception included. Entries are compared by name:
    // if only "x" was there before, "dup-b.orvlook" is deleted and "x" is kept. The captured
    // locals are declared earlier, so they outlive the guard.
    const auto takeBack = qScopeGuard([&] {
        for (const QString& entry : looksFolderEntries())
            if (!entriesBefore.contains(entry))
                QFile::remove(folder + u'/' + entry);
        // rmdir removes only an empty folder, so it has to follow the deletions.
        if (!folderWasThere)
            QDir().rmdir(folder);
    });

    importCheck(store, builtins.front(), check);
    sharedIDCheck(builtins.front(), check);
}

}  // namespace PolishLooks
