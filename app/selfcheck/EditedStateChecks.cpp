#include "app/selfcheck/EditedStateChecks.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/selfcheck/KeptEdits.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace EditedStateChecksParts {
namespace {

// The built-in Edited view's rule.
CorvelCore::SmartRule editedViewRule() {
    for (const Collection& view : RollStore::libraryViews())
        if (view.id == u"library.edited"_s)
            return view.rule;
    CorvelCore::SmartRule rule{};
    rule.edited = true;
    return rule;
}

}  // namespace
}  // namespace EditedStateChecksParts

namespace EditedStateChecks {

std::optional<bool> storedEdited(const CorvelCore::Catalog& catalog, const Roll& roll, const Frame& frame) {
    if (!frame.catalogID() || !roll.catalogID())
        return std::nullopt;
    const std::string imageID = frame.catalogID()->toStdString();
    try {
        for (const CorvelCore::ImageRecord& record : catalog.rollImages(roll.catalogID()->toStdString()))
            if (record.id == imageID)
                return record.edited;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

std::uint32_t editedCount(const CorvelCore::Catalog& catalog) {
    try {
        const std::vector<std::uint32_t> counts = catalog.smartCounts({EditedStateChecksParts::editedViewRule()});
        return counts.empty() ? 0 : counts.front();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace EditedStateChecks

RunTask<> editedStateChecks(SelfCheckRun& run) {
    using EditedStateChecks::editedCount;
    using EditedStateChecks::storedEdited;
    RollStore& store = run.store;
    const std::shared_ptr<Roll> roll = run.roll;
    const SelfCheckReporter& check = run.check;
    // A browsed folder is left out also after the paste checks added it to
    // the catalogue.
    if (run.catalog == nullptr || !roll || !roll->catalogID() || !run.catalogRollAtStart || roll->frames().size() < 2)
        co_return;
    const CorvelCore::Catalog& catalog = *run.catalog;
    const std::shared_ptr<Frame> first = roll->frames()[0];
    const std::shared_ptr<Frame> second = roll->frames()[1];
    const std::vector<FrameSnapshot> kept = KeptEdits::keepFrames(*roll, {0, 1});

    // The second frame unedited in the catalogue, and the count of the
    // Edited view with it so.
    second->setUserEdited(false);
    Library::save(*second, true);
    const std::uint32_t baseCount = editedCount(catalog);

    // A change the application makes and saves by itself, and a rating.
    {
        CorvelCore::ConversionSettings settings = second->settings();
        settings.exposure += 0.2f;
        second->setSettings(settings);
    }
    second->setSettingsConfirmed(true);
    Library::save(*second, false);
    store.setRating(2, *second);
    check(u"a look the app saved and a rating don't make a frame edited"_s,
          !second->userEdited() && storedEdited(catalog, *roll, *second) == false &&
              editedCount(catalog) == baseCount);

    // A paste of Tone from the first frame onto both.
    store.select(0);
    store.copySettings();
    store.setSelection(TextSet{first->file(), second->file()});
    store.pasteSettings(std::vector<CorvelCore::PresetGroup>{CorvelCore::PresetGroup::tone});
    check(u"a paste does (catalog and Edited count)"_s,
          second->userEdited() && storedEdited(catalog, *roll, *second) == true &&
              editedCount(catalog) == baseCount + 1);

    KeptEdits::undoOnce(store);
    check(u"and undoing it makes the frame unedited again"_s,
          !second->userEdited() && storedEdited(catalog, *roll, *second) == false);

    // Both frames as the group found them: settings, rating and edited mark,
    // in the store and the catalogue; none of the group's steps is left.
    KeptEdits::putFramesBack(store, *roll, kept);
    store.setSelection(TextSet{first->file()});
    KeptEdits::dropUndoSteps(store);
}
