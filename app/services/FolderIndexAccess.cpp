/*
 * Forwards folder-index calls to the engine's index, handing it roots as UTF-8 strings and turning
 * an exception from a refresh into an empty result. The one shared access object only refers to
 * the index that FolderSearch keeps open.
 */
#include "app/services/FolderIndexAccess.h"

#include <exception>
#include <memory>

#include <QtDebug>

#include "app/services/FolderSearch.h"
#include "client/FolderIndex.h"

bool EngineFolderIndex::covers(const QString& root) const {
    return index_.covers(root.toStdString());
}

std::uint64_t EngineFolderIndex::progress() const {
    return index_.progress();
}

void EngineFolderIndex::cancel() const {
    index_.cancel();
}

std::optional<CorvelCore::IndexRefresh> EngineFolderIndex::refresh(const QString& root) const {
    try {
        return index_.refresh(root.toStdString());
    } catch (const std::exception& error) {
        // A failed refresh keeps what the index held; the search goes on
        // with that.
        qWarning().noquote() << "The folder index could not be refreshed for" << root << ':' << error.what();
        return std::nullopt;
    }
}

FolderIndexAccess* FolderIndexAccess::system() {
    // The initializer runs once, even when several threads arrive together, so a null from a
    // failed opening also stays for the process.
    static const std::unique_ptr<EngineFolderIndex> access = []() -> std::unique_ptr<EngineFolderIndex> {
        const CorvelCore::FolderIndex* index = FolderSearch::index();
        if (index == nullptr)
            return nullptr;
        return std::make_unique<EngineFolderIndex>(*index);
    }();
    return access.get();
}
