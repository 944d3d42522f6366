// The store's presets: saving, updating, renaming, removing, importing and
// exporting preset files, and applying a preset as one undo step; and the
// import of a Look file.
#include <algorithm>

#include <QFileInfo>
#include <QUuid>

#include "app/document/FrameSaver.h"
#include "app/document/LookLibrary.h"
#include "app/document/PresetNames.h"
#include "app/document/RollStore.h"
#include "app/document/TextFiles.h"
#include "app/services/Dialogs.h"
#include "app/services/Library.h"
#include "app/services/Trouble.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Preset;

namespace {

QString quotedName(const std::string& name) { return u"“"_s + QString::fromStdString(name) + u"”"_s; }

// A new UUID as 36 characters of text, without the braces Qt puts around it by default.
std::string newID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace

// A single selected frame doesn't count as a selection here: the preset then goes to the current
// frame. Two or more selected frames are taken as they are, and with neither the list is empty.
FrameList RollStore::presetTargets() const {
    if (selection_.size() > 1)
        return selectedFrames();
    if (std::shared_ptr<Frame> current = frame())
        return {std::move(current)};
    return {};
}

// The extensions carry no leading dot. The list is built on the first call and lives until the
// program ends, so the reference stays valid for callers.
const QStringList& RollStore::presetExtensions() {
    static const QStringList known{u"orvpreset"_s, u"corvelpreset"_s};
    return known;
}

// Each save gets a new id, so saving twice under one name makes two presets with different ids. To
// change an existing one, updatePreset keeps its id.
void RollStore::savePreset(const QString& name, const GroupList& groups) {
    const std::shared_ptr<Frame> current = frame();
    if (!current || blankPresetName(name) || groups.empty())
        return;
    storePreset(CorvelCore::makePreset(newID(), name.toStdString(), current->settings(), groups));
}

// Keeps the id, name and groups of the preset; only the values in those groups come anew from the
// current frame.
void RollStore::updatePreset(const Preset& preset) {
    const std::shared_ptr<Frame> current = frame();
    if (!current)
        return;
    storePreset(CorvelCore::makePreset(preset.id, preset.name, current->settings(), preset.groups));
}

// Saving, updating, renaming and importing all end here. The list is read back from the catalogue
// instead of being patched in memory, and stays untouched when no catalogue is open.
void RollStore::storePreset(const Preset& preset) {
    Library::write(u"save the preset "_s + quotedName(preset.name),
                   [&preset](const CorvelCore::Catalog& catalog) { catalog.savePreset(preset); });
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return;
    try {
        setPresets(catalog->presets());
    } catch (const std::exception&) {
        // The list stays as it was until the next store succeeds.
    }
}

void RollStore::renamePreset(const Preset& preset, const QString& name) {
    if (blankPresetName(name))
        return;
    storePreset(CorvelCore::renamedPreset(preset, name.toStdString()));
}

void RollStore::removePreset(const Preset& preset) {
    const bool removed = Library::change(Library::keptChange(
        Library::KeptChange::Kind::removePreset, u"remove the preset "_s + quotedName(preset.name), {preset.id}));
    if (!removed)
        return;
    std::vector<Preset> kept = presets_;
    // Matched by id, as two presets may share a name. The list is trimmed in memory here, without
    // reading the catalogue again as storePreset does, and only once the change was accepted.
    std::erase_if(kept, [&preset](const Preset& one) { return one.id == preset.id; });
    setPresets(std::move(kept));
}

void RollStore::applyPreset(const Preset& preset) {
    endUndoBurst();
    if (!roll_)
        return;
    const FrameList targets = presetTargets();
    if (targets.empty())
        return;
    inUndoGroup([&]() -> std::optional<QString> {
        for (const std::shared_ptr<Frame>& target : targets) {
            // The state is kept before setSettings, since registerUndo needs the frame as it was,
            // flags included.
            const EditState before{target->settings(), target->userEdited(), target->settingsConfirmed()};
            ConversionSettings after = CorvelCore::applyPreset(preset, before.settings);
            target->setSettings(after);
            // Compared with what the frame holds after setSettings, not with the value handed to
            // it. When nothing changed, the frame is left out of saving and undo, and its flags
            // stay as they were.
            if (target->settings() == before.settings)
                continue;
            target->setSettingsConfirmed(true);
            target->setUserEdited(true);
            saveFrame(*target, false);
            registerUndo(target, before);
        }
        return u"Apply Preset"_s;
    });
    const std::shared_ptr<Frame> current = frame();
    if (current && std::ranges::find(targets, current) != targets.end())
        render();
    makeThumbnails(roll_, targets);
}

bool RollStore::importPreset(const QString& path) {
    const std::optional<std::string> text = TextFiles::readUtf8(path);
    if (!text)
        return false;
    std::optional<Preset> preset = CorvelCore::presetFromJson(*text);
    if (!preset)
        return false;
    // An id that is empty or already listed is replaced by a new one, so the import can't
    // overwrite a preset the user has. Importing the same file twice therefore gives two entries:
    // the first keeps the file's id, the second gets its own.
    const bool listed = std::ranges::any_of(presets_, [&](const Preset& one) { return one.id == preset->id; });
    if (preset->id.empty() || listed)
        preset = CorvelCore::presetCopy(*preset, newID());
    storePreset(*preset);
    return true;
}

void RollStore::exportPreset(const Preset& preset, const QString& path) {
    // The preset's JSON is written as it stands. An error is returned only on failure, so a
    // successful export says nothing.
    if (const std::optional<QString> error =
            TextFiles::writeAtomically(path, QByteArray::fromStdString(preset.json)))
        Trouble::alertWriteFailed(services_.dialogs, u"The preset "_s + quotedName(preset.name) + u" couldn't be saved"_s,
                                  *error, QFileInfo(path).absolutePath());
}

void RollStore::importLook(const QString& path) {
    const std::optional<LookLibrary::Imported> imported = LookLibrary::importLook(path, looks_, services_.dialogs);
    if (!imported) {
        services_.dialogs.alert({u"“"_s + QFileInfo(path).fileName() + u"” isn't a Look Orvane can read"_s,
                                 u"Choose a .orvlook file exported from Orvane."_s});
        return;
    }
    if (imported->kind == LookLibrary::Imported::Kind::already) {
        announce(quotedName(imported->look.name) + u" is already in Vane Looks"_s);
    } else {
        std::vector<CorvelCore::Look> looks = looks_;
        // A look with the same id is taken out first, so the imported one replaces it and moves to
        // the end of the list instead of standing there twice.
        std::erase_if(looks, [&](const CorvelCore::Look& one) { return one.id == imported->look.id; });
        looks.push_back(imported->look);
        setLooks(std::move(looks));
    }
    // Reached for a look that was already there too: importing it again still selects it.
    setLook(imported->look);
}
