// The four operations the folder search and the background indexing need
// from the folder index, behind an interface so that tests can script the
// progress and hold a refresh; and the index itself, which the catalogue's
// folder search reads. Every operation may be called from any thread;
// `progress` and `cancel` return at once while a refresh runs.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "client/records/Catalog.h"

namespace CorvelCore {
class FolderIndex;
}

class FolderIndexAccess {
  public:
    virtual ~FolderIndexAccess() = default;

    // Whether `root` has been read into the index at least once.
    virtual bool covers(const QString& root) const = 0;
    // Folders looked at by the refresh running now (the last count after it).
    virtual std::uint64_t progress() const = 0;
    // Stops the refreshes running now; they keep what they read.
    virtual void cancel() const = 0;
    // Brings the index up to date below `root`; nothing when it failed.
    // Blocks until done or cancelled.
    virtual std::optional<CorvelCore::IndexRefresh> refresh(const QString& root) const = 0;
    // The index the catalogue's folder search reads.
    virtual const CorvelCore::FolderIndex& index() const = 0;

    // The process's folder index (`FolderSearch::index`); null when it could
    // not be opened.
    static FolderIndexAccess* system();
};

// The access over an open engine index.
class EngineFolderIndex final : public FolderIndexAccess {
  public:
    explicit EngineFolderIndex(const CorvelCore::FolderIndex& index) : index_(index) {}
    bool covers(const QString& root) const override;
    std::uint64_t progress() const override;
    void cancel() const override;
    std::optional<CorvelCore::IndexRefresh> refresh(const QString& root) const override;
    const CorvelCore::FolderIndex& index() const override { return index_; }

  private:
    const CorvelCore::FolderIndex& index_;
};
