// Folder bookmarks in the form the catalogue keeps them.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "app/services/FolderAccess.h"
#include "client/records/Basics.h"

namespace CatalogBookmark {

// A bookmark of an existing folder; absent when none can be made.
inline std::optional<CorvelCore::Bytes> of(const QString& folder) {
    const std::optional<FolderBookmark> bookmark = FolderBookmark::of(folder);
    if (!bookmark)
        return std::nullopt;
    const QByteArray data = bookmark->data();
    return CorvelCore::Bytes(data.begin(), data.end());
}

// Where a stored bookmark leads: the folder and whether the bookmark should
// be renewed; absent when it doesn't resolve (unreadable, or the folder is
// not there).
inline std::optional<FolderBookmark::Resolved> resolve(const CorvelCore::Bytes& stored) {
    const QByteArray data(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size()));
    const std::optional<FolderBookmark> bookmark = FolderBookmark::fromData(data);
    return bookmark ? bookmark->resolve() : std::nullopt;
}

}  // namespace CatalogBookmark
