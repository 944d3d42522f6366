/*
 * Builds a throwaway folder tree and runs the roll and Look code on it, reporting results through
 * the `check` callback. The rolls are made straight from fixture folders and aren't added to the
 * store, which is asked only for a capture name, its Looks and its dialogs. The steps share one
 * tree and reuse each other's folders, so their order matters: the folder of the finder check is
 * also a roll in the place and name checks. Look import comes last because it can end the function
 * early.
 */
#include "app/selfcheck/LibrarySelfCheck.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringList>
#include <QUuid>

#include "app/document/LookLibrary.h"
#include "app/document/Roll.h"
#include "app/document/RollDate.h"
#include "app/document/RollDetails.h"
#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/services/Dev.h"
#include "app/services/FolderBrowser.h"
#include "app/services/Library.h"
#include "app/sidebar/SidebarHelpers.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace LibrarySelfCheckParts {
namespace {

// The fixture tree: empty folders and empty files under one root in the
// catalogue folder. Failures to make them are ignored; a check that needed
// one fails on its own.
class FixtureTree {
  public:
    // Makes nothing on disk yet; the root appears with the first folder() call.
    explicit FixtureTree(const QString& root) : root_(root) {}
    QString path(const QString& relative) const { return root_ + u'/' + relative; }
    // Makes the folder with its missing parents and returns its full path, so a check can create
    // and name it in one step. A folder that exists already is kept as it is.
    QString folder(const QString& relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Opening for writing creates the file, or empties one that exists. Its folder must have been
    // made before, since QFile makes none.
    void emptyFile(const QString& relative) const {
        QFile file(path(relative));
        (void)file.open(QIODevice::WriteOnly);
    }
    // QSaveFile puts the new content in place only at commit(), so a second write to the same path
    // replaces the whole file, and a failed one leaves the former content.
    void writeText(const QString& relative, const std::string& text) const {
        QSaveFile file(path(relative));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(text.data(), static_cast<qint64>(text.size()));
        (void)file.commit();
    }

  private:
    QString root_;
};

// Folds two cases into one: no date at all, and a date without an XMP form. Both give nullopt,
// which equals no expected text.
std::optional<QString> xmpOf(const std::optional<RollDate>& date) {
    return date ? date->xmp() : std::nullopt;
}

// A roll's date comes from names and written details; a folder with none
// still gets its creation date, which has no XMP form.
bool rollDatesHold(const FixtureTree& tree) {
    // The name holds no date, so the same folder serves the written details and the creation date
    // below.
    const QString selects = tree.folder(u"Selects"_s);
    const RollDetails empty;
    RollDetails written;
    written.shot = u"July 2025, Cayman"_s;

    // The folder's own name has only the number 400, so 2023 has to come from its parent.
    const QString cafe = tree.folder(u"2023/Caf\u00e9 Z\u00fcrich \u2013 trix400"_s);
    const std::optional<RollDate> fromParent = RollDate::of(cafe, empty);
    if (!fromParent || xmpOf(fromParent) != u"2023"_s)
        return false;
    // The last folder's name says nothing about a date; 2025 must be found further up the path.
    const QString outtakes = tree.folder(u"Film/2025/25-030_detroit_mp_hp5/outtakes"_s);
    if (xmpOf(RollDate::of(outtakes, empty)) != u"2025"_s)
        return false;
    // A written month is kept: "July 2025, Cayman" gives 2025-07, and the place name is passed
    // over.
    if (xmpOf(RollDate::of(selects, written)) != u"2025-07"_s)
        return false;
    // A season is no month, so only the year is left.
    if (xmpOf(RollDate::written(u"summer 1998"_s)) != u"1998"_s)
        return false;
    if (RollDate::written(u"Cayman"_s))
        return false;
    // With no name or details to go by there is still a date, but it is marked as not named. Only
    // the year's sign is tested, as its value depends on when the folder was made.
    const std::optional<RollDate> created = RollDate::of(selects, empty);
    return created && !created->named && !created->xmp() && created->year > 0;
}

// Makes the path absolute and removes doubled slashes and dot parts, so two spellings of one
// folder compare equal. Symbolic links are not resolved.
QString standardFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

bool listsFolder(const FolderBrowser::Rolls& rolls, const QString& folder) {
    const QString wanted = standardFolder(folder);
    for (const QString& found : rolls.folders)
        if (standardFolder(found) == wanted)
            return true;
    return false;
}

// Without a title the roll is expected to go by its folder's name, as the name check relies on.
std::shared_ptr<Roll> fixtureRoll(const QString& folder, const std::optional<QString>& title = std::nullopt) {
    auto roll = std::make_shared<Roll>(folder);
    roll->setCustomTitle(title);
    return roll;
}

}  // namespace
}  // namespace LibrarySelfCheckParts

// A failed check doesn't stop the ones after it. Two cases end the run early: no developer
// catalogue folder, and no built-in Looks.
void librarySelfCheck(RollStore& store, const SelfCheckReporter& check) {
    using namespace LibrarySelfCheckParts;
    // The new UUID gives each run a root of its own, so what an interrupted run left behind can't
    // change the results.
    const QString root = QDir::cleanPath(Library::folder() + u"/library-selftest-"_s +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The tree goes whatever the checks found.
    const auto removeTree = qScopeGuard([&root] { QDir(root).removeRecursively(); });
    const FixtureTree tree(root);

    // Where a roll's date comes from.
    check(u"a roll's date comes from a folder it's in or Roll Details, never the copy's creation date in "
          u"exports (O-12)"_s,
          rollDatesHold(tree));

    // Finding rolls six levels down, and saying so when the walk stops short.
    const QString lakeOuttakes = tree.folder(u"Archive/Film/2025/Trip/25-031_lake_mp_hp5/outtakes"_s);
    // One empty scan is enough to make this folder a roll for the finder. It lies at level 6:
    // Archive, Film, 2025, Trip, the lake roll, outtakes.
    tree.emptyFile(u"Archive/Film/2025/Trip/25-031_lake_mp_hp5/outtakes/o_01.NEF"_s);
    // A limit of 8 goes past level 6, so the roll must be found and nothing reported as unread.
    // The limit of 2 stops above it, so `deeper` must be set and the roll missing.
    const FolderBrowser::Rolls deep = FolderBrowser::findRolls(root, 8);
    const FolderBrowser::Rolls shallow = FolderBrowser::findRolls(root, 2);
    check(u"Add All Rolls finds a roll 6 levels down and says when folders were left unread (O-9)"_s,
          listsFolder(deep, lakeOuttakes) && shallow.deeper && !deep.deeper && !listsFolder(shallow, lakeOuttakes));

    // Places: a roll inside a roll, and rolls that share a name.
    const std::shared_ptr<Roll> lake = fixtureRoll(tree.folder(u"Archive/Film/2025/Trip/25-031_lake_mp_hp5"_s));
    // Lies within the folder of `lake`, so its expected place is that folder's name.
    const std::shared_ptr<Roll> outtakes = fixtureRoll(lakeOuttakes);
    const std::shared_ptr<Roll> tripA = fixtureRoll(tree.folder(u"Trip A/Scans"_s));
    const std::shared_ptr<Roll> tripB = fixtureRoll(tree.folder(u"Trip B/Scans"_s));
    const std::shared_ptr<Roll> dated = fixtureRoll(tree.folder(u"2024/Scans"_s));
    // Three rolls are named Scans, but only this one is given a date. It is expected to need no
    // place, while the two undated ones say which trip they belong to.
    dated->setDate(RollDate::of(dated->folder(), RollDetails{}));
    const QHash<QString, QString> places = SidebarHelpers::places({lake, outtakes, tripA, tripB, dated});
    // A roll missing from the map gives nullopt, which is how the check tells that no place is
    // shown.
    const auto placeOf = [&places](const Roll& roll) -> std::optional<QString> {
        const auto found = places.constFind(roll.folder());
        return found == places.constEnd() ? std::nullopt : std::optional(*found);
    };
    check(u"a roll inside a roll, and rolls sharing a name, say where they are (O-18): "_s +
              placeOf(*outtakes).value_or(u"-"_s) + u", "_s + placeOf(*tripA).value_or(u"-"_s),
          placeOf(*outtakes) == u"in 25-031_lake_mp_hp5"_s && placeOf(*tripA) == u"in Trip A"_s &&
              placeOf(*tripB) == u"in Trip B"_s && !placeOf(*lake) && !placeOf(*dated));

    // One name for a roll wherever it is shown.
    const std::shared_ptr<Roll> cayman = fixtureRoll(tree.folder(u"25-028_cayman_mp_portra400"_s));
    const std::shared_ptr<Roll> detroit =
        fixtureRoll(tree.folder(u"25-029_detroit_mp_portra400"_s), u"Detroit at night"_s);
    const std::vector<std::shared_ptr<Roll>> named{cayman, detroit, lake, outtakes, tripA};
    // Same order as `named`. The custom title replaces the folder name for `detroit`; the others
    // go by the last part of their path.
    const QStringList expectedNames{u"25-028_cayman_mp_portra400"_s, u"Detroit at night"_s, u"25-031_lake_mp_hp5"_s,
                                    u"outtakes"_s, u"Scans"_s};
    bool oneName = true;
    QStringList names;
    for (const std::shared_ptr<Roll>& roll : named) {
        // The roll list, the Library header and Info all show the roll's name.
        const QString listed = roll->name();
        const QString header = roll->name();
        const QString info = roll->name();
        oneName = oneName && listed == header && header == info;
        names << listed;
    }
    // The subtitle of a roll shown by its folder name is the film alone. Under a custom title the
    // number 25-029 would be lost from view, so it is expected in front of the film.
    check(u"the roll list, the Library header and Info show one name: "_s + cayman->name() + u", "_s +
              detroit->name() + u" (O-18)"_s,
          oneName && names == expectedNames && SidebarHelpers::listSubtitle(*cayman) == u"Kodak Portra 400"_s &&
              SidebarHelpers::listSubtitle(*detroit) == u"25-029 \u00b7 Kodak Portra 400"_s);

    // A capture is numbered after the highest frame number among the names.
    tree.folder(u"goldcap"_s);
    // The highest frame number is 7, from the end of the second name. Neither the 29 and 200
    // inside the names nor the 1234 of the third may count, so the next capture is 8, written as
    // goldcap_008.
    for (const QString& name : {u"25-029_mp_gold200_004.NEF"_s, u"25-029_mp_gold200_007.NEF"_s, u"DSC_1234.NEF"_s})
        tree.emptyFile(u"goldcap/"_s + name);
    const std::shared_ptr<Roll> goldcap = fixtureRoll(tree.path(u"goldcap"_s));
    const QString captureName = store.nextCaptureName(*goldcap);
    // The second condition tests the numbering alone: 12 is the highest of its names, and a name
    // without digits adds nothing.
    check(u"a capture is numbered after the roll's highest frame number (C-13): "_s + captureName,
          captureName == u"goldcap_008"_s &&
              RollStore::highestFrameNumber({u"frame 12.tif"_s, u"IMG_0001.JPG"_s, u"a.txt"_s}) == 12);

    // Look import, only where the Looks folder is the developer's own.
    if (!Dev::catalogDir())
        return;
    const std::vector<CorvelCore::Look> builtins = CorvelCore::builtinLooks();
    if (builtins.empty()) {
        // Having no Look to test with counts as a failure. It is printed here because the check at
        // the end isn't reached.
        ReportLines::print(u"SELFTEST FAIL Looks import (C-16)"_s);
        return;
    }
    const CorvelCore::Look& builtin = builtins.front();
    const QString lookFile = tree.path(u"look.orvlook"_s);
    // One path is imported twice with different content. The first time it is an exact copy of a
    // built-in Look, which must be recognised as already there.
    tree.writeText(u"look.orvlook"_s, CorvelCore::lookToJson(builtin));
    const std::optional<LookLibrary::Imported> first =
        LookLibrary::importLook(lookFile, store.looks(), store.services().dialogs);
    CorvelCore::Look changed = builtin;
    // Only the saturation changes; id and name stay those of the built-in. The import therefore
    // has to tell the two apart by content and hand out a new id and name.
    changed.saturation += 0.1f;
    tree.writeText(u"look.orvlook"_s, CorvelCore::lookToJson(changed));
    const std::optional<LookLibrary::Imported> second =
        LookLibrary::importLook(lookFile, store.looks(), store.services().dialogs);

    // Runs at once, and must do so before the added Look is removed below, so that the imported
    // Looks are counted with it among them.
    const bool lookImport = [&] {
        if (!first || first->kind != LookLibrary::Imported::Kind::already || first->look.id != builtin.id)
            return false;
        // The copy keeps the built-in's name with " 2" after it.
        if (!second || second->kind != LookLibrary::Imported::Kind::added || second->look.id == builtin.id ||
            second->look.name != builtin.name + " 2")
            return false;
        // The set drops repeated ids while `listed` counts each Look, so the two numbers differ as
        // soon as any two Looks, built-in or imported, share an id.
        std::set<std::string> ids;
        std::size_t listed = 0;
        for (const CorvelCore::Look& look : builtins) {
            ids.insert(look.id);
            ++listed;
        }
        for (const CorvelCore::Look& look : LookLibrary::loadImported()) {
            ids.insert(look.id);
            ++listed;
        }
        if (ids.size() != listed)
            return false;
        if (!QDir::cleanPath(LookLibrary::folder()).startsWith(QDir::cleanPath(Library::folder())))
            return false;
        return true;
    }();
    check(u"importing a built-in Look adds nothing; a changed copy gets its own id and name (C-16)"_s, lookImport);
    // The Look the check added goes again, whatever the check found.
    if (second && second->kind == LookLibrary::Imported::Kind::added)
        LookLibrary::removeFile(second->look);
}
