// What the sidebar's sheets ask of the store: the live count of a smart
// folder's rule while it is edited, and renaming, merging and removing tags
// across the whole library.
#include <exception>
#include <utility>

#include "app/document/RollStore.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/document/FrameSaver.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

// False means there is no catalogue and done is never called. True means the count was handed to
// the job runner; done then gets the number, or no value when the read failed or came back empty.
bool RollStore::countPhotos(CorvelCore::SmartRule rule, QObject* context,
                            std::function<void(std::optional<std::uint32_t>)> done) {
    if (Library::catalog() == nullptr)
        return false;
    // countsRead() works on a list of rules, so the single rule is wrapped, and its count is the
    // first one in the answer.
    std::vector<CorvelCore::SmartRule> one;
    one.push_back(std::move(rule));
    services_.jobs.run(
        Lane::utility, context, countsRead(std::move(one)),
        [done = std::move(done)](std::expected<std::vector<std::uint32_t>, QString> counts) {
            if (counts && !counts->empty())
                done(counts->front());
            else
                done(std::nullopt);
        });
    return true;
}

void RollStore::renameTagEverywhere(const QString& oldName, const QString& newName) {
    Library::KeptChange change;
    change.kind = Library::KeptChange::Kind::renameTag;
    change.what = u"rename the tag \u201C"_s + oldName + u"\u201D"_s;
    // The order matters: the old name comes first, the new one second.
    change.names = {oldName.toStdString(), newName.toStdString()};
    Library::change(std::move(change));
    // The refresh follows the change so that the tag counts, the open roll's frames and a running
    // search pick up the new name.
    refreshTags();
}

void RollStore::deleteTagEverywhere(const QString& name) {
    Library::KeptChange change;
    change.kind = Library::KeptChange::Kind::deleteTag;
    change.what = u"remove the tag \u201C"_s + name + u"\u201D"_s;
    // Only the name is given, without ids or files, because the removal isn't tied to particular
    // frames.
    change.names = {name.toStdString()};
    Library::change(std::move(change));
    refreshTags();
}
