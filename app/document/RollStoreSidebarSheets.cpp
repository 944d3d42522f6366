// What the sidebar's sheets ask of the store: the live count of a smart
// folder's rule while it is edited, and renaming, merging and removing tags
// across the whole library.
#include <exception>
#include <utility>

#include "app/document/RollStore.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

bool RollStore::countPhotos(CorvelCore::SmartRule rule, QObject* context,
                            std::function<void(std::optional<std::uint32_t>)> done) {
    if (Library::catalog() == nullptr)
        return false;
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
    Library::write(u"rename the tag \u201C"_s + oldName + u"\u201D"_s, [&](const CorvelCore::Catalog& catalog) {
        catalog.renameTag(oldName.toStdString(), newName.toStdString());
    });
    refreshTags();
}

void RollStore::deleteTagEverywhere(const QString& name) {
    Library::write(u"remove the tag \u201C"_s + name + u"\u201D"_s,
                   [&](const CorvelCore::Catalog& catalog) { catalog.deleteTag(name.toStdString()); });
    refreshTags();
}
