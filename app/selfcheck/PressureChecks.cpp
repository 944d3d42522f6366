#include "app/selfcheck/PressureChecks.h"

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUuid>
#include <QVariant>

#include "app/document/ExportReport.h"
#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/preferences/FeedbackSheet.h"
#include "app/scripted/ReportLines.h"
#include "app/services/AppConfig.h"
#include "app/services/AppDefaults.h"
#include "app/services/FolderAccess.h"
#include "app/services/Library.h"
#include "app/services/Preferences.h"
#include "app/widgets/IconButton.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace PressureChecksParts {
namespace {

using CorvelCore::FilmType;

// The library search's wait: at most this many looks, a pause between two
// looks that find it still running.
constexpr int searchLooks = 100;
constexpr auto searchPause = 100ms;

// The folder the read-only warning must name; it passes only for a user who
// may not write in it.
const QString closedSystemFolder = u"/usr"_s;

// The defaults keys the library-folder check changes, in the order they are
// saved and restored.
const QStringList libraryFolderKeys{u"libraryFolder"_s, u"bookmark.libraryFolder"_s};

QString newFixtureID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// F-1: each full hand-off text names the clipboard, the address and pasting.
bool handOffTextsHold() {
    const QString configured = AppConfig::string(u"QVSupportEmail");
    const QString address = configured.isEmpty() ? u"us"_s : configured;
    for (const FeedbackSheet::HandOff kind : {FeedbackSheet::HandOff::mailApp, FeedbackSheet::HandOff::noMailApp}) {
        const QString text = FeedbackSheet::handOffText(kind, configured);
        if (!text.contains(u"clipboard"_s) || !text.contains(address) || !text.contains(u"paste"_s))
            return false;
    }
    return FeedbackSheet::handOffText(FeedbackSheet::HandOff::clipboardOnly, configured).contains(u"clipboard"_s);
}

// S-4: an unreadable scan is the scan's problem, not the folder's.
bool exportReportsHold() {
    const QString folder = u"/tmp/Exports"_s;
    const QString a = exportReportText({ExportFailure::read(u"x-HDR.dng"_s, u"This kind of DNG can't be opened yet."_s)},
                                       4, folder);
    const QString b = exportReportText({ExportFailure::read(u"a.dng"_s, u"The file is empty (0 bytes)."_s),
                                        ExportFailure::write(u"b.NEF"_s, u"No permission to write here."_s)},
                                       4, folder);
    return a.contains(u"couldn't be read"_s) && a.contains(u"destination folder is fine"_s) &&
           a.contains(u"original RAW"_s) && !a.contains(u"Choose another folder"_s) &&
           b.contains(u"couldn't be written"_s) && b.contains(u"couldn't be read"_s) && b.contains(u"copy it again"_s);
}

// S-5: the catalogue's record of the roll, when the catalogue lists it.
std::optional<CorvelCore::RollRecord> catalogRecord(const Roll& roll) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (!roll.catalogID() || catalog == nullptr)
        return std::nullopt;
    try {
        const std::string id = roll.catalogID()->toStdString();
        for (CorvelCore::RollRecord& record : catalog->rolls())
            if (record.id == id)
                return std::move(record);
    } catch (const std::exception&) {
        // A catalogue that can't list its rolls counts as not listing this one.
    }
    return std::nullopt;
}

// S-7: the White Balance names of a slide at process 2 and at the current one.
bool slideBalanceNamesHold() {
    const CorvelCore::ConversionSettings current = CorvelCore::defaultSettings();
    CorvelCore::ConversionSettings older = current;
    older.processVersion = 2;
    older.filmType = FilmType::slide;
    older.balance = CorvelCore::BalanceMode::filmBorder;
    CorvelCore::ConversionSettings newer = older;
    newer.processVersion = current.processVersion;
    return Inspector::whiteBalanceName(older) == u"Auto balance"_s &&
           Inspector::whiteBalanceName(newer) == u"As shot"_s;
}

// The values of the library-folder keys, absent for a key without one; put
// back exactly, a key that had none removed again.
class KeptDefaults {
  public:
    explicit KeptDefaults(QSettings& store) : store_(store) {
        for (const QString& key : libraryFolderKeys)
            values_.push_back(store.contains(key) ? std::optional(store.value(key)) : std::nullopt);
    }
    ~KeptDefaults() {
        for (qsizetype i = 0; i < libraryFolderKeys.size(); ++i) {
            if (values_[static_cast<std::size_t>(i)])
                store_.setValue(libraryFolderKeys[i], *values_[static_cast<std::size_t>(i)]);
            else
                store_.remove(libraryFolderKeys[i]);
        }
    }
    KeptDefaults(const KeptDefaults&) = delete;
    KeptDefaults& operator=(const KeptDefaults&) = delete;

  private:
    QSettings& store_;
    std::vector<std::optional<QVariant>> values_;
};

QString standardPath(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// F-7: a chosen library folder is kept as a bookmark and read back through it.
bool libraryFolderKept() {
    QSettings& store = AppDefaults::store();
    bool kept = false;
    const QString chosen = QDir(QDir::tempPath()).canonicalPath() + u"/CorvelLibrary-"_s + newFixtureID();
    {
        const KeptDefaults restore(store);
        QDir().mkpath(chosen);
        FolderAccess::remember(chosen, u"libraryFolder");
        store.setValue(u"libraryFolder"_s, chosen);
        if (!store.value(u"bookmark.libraryFolder"_s).toByteArray().isEmpty())
            kept = standardPath(Preferences::libraryFolder()) == standardPath(chosen);
    }
    QDir(chosen).removeRecursively();
    return kept;
}

// C-10: a file that is no preset is refused and adds nothing.
bool unreadablePresetRefused(RollStore& store) {
    const QString file = QDir::tempPath() + u"/CorvelSelfTest-"_s + newFixtureID() + u".orvpreset"_s;
    {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(R"({"format_version": 99})");
    }
    const std::size_t before = store.presets().size();
    const bool imported = store.importPreset(file);
    const bool unchanged = !imported && store.presets().size() == before;
    QFile::remove(file);
    return unchanged;
}

// F-8: a known symbol's fixed name, then the help up to its first stop.
bool iconNamesHold() {
    return accessibleName(u"rotate.left", u"") == u"Rotate left"_s &&
           accessibleName(u"x.unknown", u"Clear the search (Ctrl+K). More.") == u"Clear the search"_s &&
           accessibleName(u"eyedropper", u"Click this").contains(u"eyedropper"_s);
}

// One run of the group over the roll under test.
class PressureRun {
  public:
    PressureRun(RunContext& run, RollStore& store, std::shared_ptr<Roll> roll, SelfCheckReporter check)
        : run_(run), store_(store), roll_(std::move(roll)), check_(std::move(check)) {}

    RunTask<> steps() {
        check_(u"Feedback: after the hand-off the sheet says the report is on the clipboard, and the address (F-1)"_s,
               handOffTextsHold());
        check_(u"export: an unreadable scan reads as the scan's problem, not the folder's (S-4)"_s,
               exportReportsHold());
        unopenedMixedRoll();
        co_await tagThenWord();
        eyedropperOnBlackAndWhite();
        check_(u"White Balance names a process 2 slide Auto balance, a process 3 one As shot (S-7)"_s,
               slideBalanceNamesHold());
        check_(u"a chosen library folder is kept as a bookmark and read back through it (F-7)"_s, libraryFolderKept());
        check_(u"Rename says a read-only folder is read-only before renaming (O-17)"_s,
               RollStore::readOnlyFolder(closedSystemFolder).has_value() &&
                   !RollStore::readOnlyFolder(QDir::tempPath()).has_value());
        missingFolder();
        check_(u"a preset that can't be read is refused, nothing added (C-10)"_s, unreadablePresetRefused(store_));
        check_(u"icon buttons are named for screen readers (F-8)"_s, iconNamesHold());
    }

  private:
    const std::shared_ptr<Frame>& frame(std::size_t index) const { return roll_->frames().at(index); }

    void selectFirstAlone() {
        store_.select(0);
        store_.setSelection(TextSet{frame(0)->file()});
    }

    void unopenedMixedRoll() {
        const std::optional<CorvelCore::RollRecord> record = catalogRecord(*roll_);
        if (!record) {
            ReportLines::print(PressureFixesTest::notInCatalogLine());
            return;
        }
        const std::shared_ptr<Roll> mixed = RollStore::rollShell(roll_->folder(), *record, {*roll_->catalogID()});
        const std::shared_ptr<Roll> single = RollStore::rollShell(roll_->folder(), *record, {});
        check_(u"an unopened mixed roll reads Mixed, with no film type (S-5)"_s,
               mixed->isMixed() && !mixed->filmType() && !single->isMixed());
    }

    // The hits of the library search once it has finished and shows them.
    RunTask<std::size_t> results() {
        for (int look = 0; look < searchLooks; ++look) {
            const std::shared_ptr<Roll> shown = store_.roll();
            if (!store_.searching() && shown && shown->isResults())
                continue;
            co_await run_.sleep(searchPause);
        }
        co_return store_.searchResults().size();
    }

    // O-3: the tag chip finds only the tagged photo; the typed word finds
    // the roll. The tag is taken off again only when this run added it.
    RunTask<> tagThenWord() {
        const QString word = FolderPaths::lastComponent(roll_->folder());
        selectFirstAlone();
        const bool hadTag = frame(0)->tags().contains(word, Qt::CaseInsensitive);
        if (!hadTag)
            store_.addTags(word);

        store_.setSearchScope(SearchScope::library);
        store_.setTagFilter(word);
        if (store_.search() == word)
            store_.searchAgain();
        else
            store_.setSearch(word);
        const std::size_t tagged = co_await results();
        const bool chipKept = store_.tagFilter() == word;

        store_.setSearch(QString());
        store_.setSearch(word);
        const std::size_t typed = co_await results();
        const bool chipDropped = !store_.tagFilter().has_value();
        store_.setSearch(QString());

        check_(u"a tag chip finds only that tag's photos (%1); typing the word finds the roll (%2) (O-3)"_s.arg(tagged)
                   .arg(typed),
               tagged == 1 && chipKept && typed >= roll_->frames().size() && chipDropped);

        store_.show(roll_, 0);
        selectFirstAlone();
        if (!hadTag)
            store_.removeTag(word);
        store_.select(0);
    }

    // H-9: the eyedropper goes down on black and white, whether the frame is
    // made so or the user moves to such a frame.
    void eyedropperOnBlackAndWhite() {
        std::vector<FrameSnapshot> kept;
        for (const std::shared_ptr<Frame>& each : roll_->frames())
            kept.push_back(FrameSnapshot::of(each));
        const std::optional<FilmType> chosen = roll_->chosenFilmType();

        store_.setEyedropper(true);
        store_.setFilmType(FilmType::blackAndWhite);
        const bool upAfterChange = store_.eyedropper();

        CorvelCore::ConversionSettings second = frame(1)->settings();
        second.filmType = FilmType::blackAndWhite;
        frame(1)->setSettings(second);
        CorvelCore::ConversionSettings first = frame(0)->settings();
        first.filmType = FilmType::colorNegative;
        frame(0)->setSettings(first);
        store_.setEyedropper(true);
        store_.select(1);
        const bool upAfterMove = store_.eyedropper();

        for (const FrameSnapshot& snapshot : kept) {
            snapshot.putBack();
            // Selecting frame 1 saved frame 0 as edited; saving with the mark
            // written takes that mark off again unless the user had edited it.
            Library::save(*snapshot.frame, true);
        }
        roll_->setChosenFilmType(chosen);
        store_.select(0);

        check_(u"the eyedropper is put down on B&W: made B&W, or moving to a B&W frame (H-9)"_s,
               !upAfterChange && !upAfterMove);
    }

    // F-25: a folder that isn't there is told and adds no roll.
    void missingFolder() {
        const std::size_t before = store_.rolls().size();
        store_.openFolder(u"/tmp/CorvelSelfTest-missing-"_s + newFixtureID());
        const std::optional<QString> notice = store_.notice();
        check_(u"opening a folder that isn't there says so and adds no roll (F-25)"_s,
               store_.rolls().size() == before && notice && notice->contains(u"isn't there"_s));
        store_.show(roll_, 0);
    }

    RunContext& run_;
    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    SelfCheckReporter check_;
};

}  // namespace
}  // namespace PressureChecksParts

namespace PressureFixesTest {

QString notInCatalogLine() {
    return u"SELFTEST FAIL an unopened mixed roll reads Mixed (roll not in the catalog)"_s;
}

RunTask<> run(RunContext& run, RollStore& store, std::shared_ptr<Roll> roll, SelfCheckReporter check) {
    // The tag and eyedropper checks work on frames 0 and 1.
    if (!roll || roll->frames().size() < 2) {
        check(u"the pressure checks have a roll of at least 2 frames"_s, false);
        co_return;
    }
    PressureChecksParts::PressureRun pressure(run, store, std::move(roll), std::move(check));
    co_await pressure.steps();
}

}  // namespace PressureFixesTest

RunTask<> pressureChecks(SelfCheckRun& run) {
    // The roll under test, shown again at its first frame.
    run.store.show(run.roll, 0);
    co_await PressureFixesTest::run(run.context, run.store, run.roll, run.check);
}
