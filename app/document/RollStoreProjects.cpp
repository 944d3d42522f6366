// Projects: hand-picked photos from any rolls, kept in the catalogue in the
// order they were added, shown as a roll of their own.
#include <algorithm>
#include <exception>
#include <utility>

#include <QFileInfo>

#include "app/document/FolderPaths.h"
#include "app/document/FrameIds.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const std::string& name) {
    return u"\u201C"_s + QString::fromStdString(name) + u"\u201D"_s;
}

// Only a count of one is singular: 1 gives "1 photo", 0 gives "0 photos".
QString photos(std::size_t count) {
    return QString::number(count) + (count == 1 ? u" photo"_s : u" photos"_s);
}

}  // namespace

void RollStore::reloadProjects() {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return;
    try {
        setProjects(catalog->projects());
    } catch (const std::exception&) {
        // The list stays as it was.
    }
}

// Returns nothing when the catalogue write fails, and then no frame is added. Otherwise the record
// is the one made at creation, before the frames go in.
std::optional<CorvelCore::ProjectRecord> RollStore::createProject(const QString& name, const FrameList& frames) {
    const std::string named = name.toStdString();
    std::optional<CorvelCore::ProjectRecord> record =
        Library::write(u"create the project \u201C"_s + name + u"\u201D"_s,
                       [&](const CorvelCore::Catalog& catalog) { return catalog.createProject(named); });
    if (!record)
        return std::nullopt;
    if (!frames.empty())
        addToProject(*record, frames);
    else
        reloadProjects();
    return record;
}

void RollStore::addToProject(const CorvelCore::ProjectRecord& project, const FrameList& frames) {
    // Must come before the ids are read: frames of a folder that is only browsed may have no
    // catalogue id until it is adopted.
    adoptBeforeOrganising(frames);
    const std::vector<std::string> ids = FrameIds::catalogIds(frames);
    if (ids.empty())
        return;
    const bool added = Library::change(Library::keptChange(Library::KeptChange::Kind::addToProject,
                                                           u"add to "_s + quoted(project.name), ids, std::nullopt,
                                                           project.id));
    if (!added)
        return;
    reloadProjects();
    announce(u"Added "_s + photos(ids.size()) + u" to "_s + quoted(project.name));
}

void RollStore::removeFromProject(const FrameList& frames) {
    if (!roll_ || !roll_->projectID())
        return;
    // Copied out of the roll, because the id is still needed after the reload, and openProject
    // then puts another roll in place of this one.
    const std::string projectID = roll_->projectID()->toStdString();
    const std::vector<std::string> ids = FrameIds::catalogIds(frames);
    // Whatever the outcome, the roll shows what the catalogue holds.
    Library::change(Library::keptChange(Library::KeptChange::Kind::removeFromProject,
                                        u"take the photos out of the project"_s, ids, std::nullopt, projectID));
    reloadProjects();
    // The project is looked up again in the reloaded list, so the roll is rebuilt from the current
    // record. If it is no longer listed, the roll on screen stays.
    const auto still = std::ranges::find_if(
        projects_, [&](const CorvelCore::ProjectRecord& project) { return project.id == projectID; });
    if (still != projects_.end())
        openProject(*still);
}

void RollStore::renameProject(const CorvelCore::ProjectRecord& project, const QString& name) {
    if (!Library::change(Library::keptChange(Library::KeptChange::Kind::renameProject,
                                             u"rename the project "_s + quoted(project.name), {project.id},
                                             name.toStdString())))
        return;
    reloadProjects();
    // Only an open roll of this very project takes the new title. A roll without a project id
    // holds an empty optional, which never equals a string.
    if (roll_ && roll_->projectID() == QString::fromStdString(project.id))
        roll_->setCustomTitle(name);
}

void RollStore::removeProject(const CorvelCore::ProjectRecord& project) {
    if (!Library::change(Library::keptChange(Library::KeptChange::Kind::removeProject,
                                             u"remove the project "_s + quoted(project.name), {project.id})))
        return;
    reloadProjects();
    // Removing a project that isn't on screen leaves the view alone. For the one shown, the first
    // open roll takes its place, or the viewer is cleared when there is none.
    if (!roll_ || roll_->projectID() != QString::fromStdString(project.id))
        return;
    if (!rolls_.empty()) {
        show(rolls_.front(), 0);
        return;
    }
    setRoll(nullptr);
    clearViewer();
}

void RollStore::openProject(const CorvelCore::ProjectRecord& project) {
    // Notes and edits still waiting are written before the catalogue is read; the frames below are
    // built from its records and would otherwise show older settings.
    flushNotes();
    flushSaves();
    const CorvelCore::Catalog* catalog = Library::catalog();
    std::vector<CorvelCore::FoundImage> images;
    if (catalog != nullptr) {
        try {
            images = catalog->projectImages(project.id);
        } catch (const std::exception&) {
            images.clear();
        }
    }

    // Only images whose file exists right now become frames. The others stay in the project, as
    // nothing here changes the catalogue, and can show up again at the next opening.
    std::vector<CorvelCore::FoundImage> kept;
    for (CorvelCore::FoundImage& image : images) {
        const QString folder = QString::fromStdString(image.folderPath);
        const QString file =
            FolderPaths::join(folder, FolderPaths::listedName(folder, QString::fromStdString(image.fileName)));
        if (QFileInfo::exists(file))
            kept.push_back(std::move(image));
    }
    // Moving an image out empties the element but doesn't shorten the vector, so its size is still
    // the full count: 10 images with 8 found on disk give 2 dropped.
    const std::size_t dropped = images.size() - kept.size();

    // The ids are gathered first so that the tags of all images come from one lookup instead of
    // one for each frame.
    std::vector<std::string> ids;
    for (const CorvelCore::FoundImage& image : kept)
        if (!image.imageId.empty())
            ids.push_back(image.imageId);
    const std::unordered_map<std::string, QStringList> tags = tagsOfImages(ids);

    FrameList frames;
    frames.reserve(kept.size());
    for (const CorvelCore::FoundImage& image : kept) {
        std::optional<CorvelCore::ConversionSettings> settings;
        if (image.settingsJson)
            settings = CorvelCore::settingsFromJson(*image.settingsJson);
        // The number counts from 1 over the kept images, so a missing file leaves no gap: if the
        // second of three is gone, the others get 1 and 2.
        std::shared_ptr<Frame> frame = frameFor(image, static_cast<int>(frames.size()) + 1, std::move(settings));
        if (const auto found = tags.find(image.imageId); found != tags.end())
            frame->setTags(found->second);
        frames.push_back(std::move(frame));
    }

    const QString id = QString::fromStdString(project.id);
    auto roll = std::make_shared<Roll>(Roll::projectFolder(id));
    roll->setFrames(std::move(frames));
    roll->setCustomTitle(QString::fromStdString(project.name));
    // This id is what marks the roll as a project: removeFromProject, renameProject and
    // removeProject compare against it. It is set before show, so the roll is complete when it
    // appears.
    roll->setProjectID(id);
    roll->setLoaded(true);
    show(roll, 0);

    if (dropped > 0)
        announceFailure(photos(dropped) + u" in "_s + quoted(project.name) + (dropped == 1 ? u" is"_s : u" are"_s) +
                        u" offline or no longer in "_s + (dropped == 1 ? u"its folder"_s : u"their folders"_s));
}
