// One image found by a search, a collection or a tag, with the frame built
// for it. `id` is the catalogue image id, or for a folder-search hit without
// one the thumbnail cache's id of its file. Lives on the GUI thread.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "app/document/Frame.h"
#include "app/document/Observed.h"
#include "client/records/Catalog.h"

// `problem`: why its file can't be shown; `offline`: its roll is offline;
// `requested` and `tagsRead`: bookkeeping of the thumbnail and tag reads.
#define ORVANE_SEARCH_HIT_FIELDS(FIELD, ALWAYS, OWN, PLAIN)              \
    FIELD(std::optional<QString>, problem, setProblem, std::nullopt)      \
    FIELD(bool, offline, setOffline, false)                               \
    PLAIN(bool, requested, setRequested, false)                           \
    PLAIN(bool, tagsRead, setTagsRead, false)                             \
    FIELD(std::optional<QString>, rollTitle, setRollTitle, std::nullopt)

class SearchHit : public QObject {
    Q_OBJECT

  public:
    SearchHit(CorvelCore::FoundImage found, std::shared_ptr<Frame> frame, QString id, QObject* parent = nullptr);
    // The hit of a found image: its frame (number 0) with the given settings,
    // or without them the stored text kept unread; its id the image id, or
    // the thumbnail cache's id of its file when it has none.
    static std::shared_ptr<SearchHit> of(CorvelCore::FoundImage found,
                                         std::optional<CorvelCore::ConversionSettings> settings);

    const CorvelCore::FoundImage& found() const { return found_; }
    const std::shared_ptr<Frame>& frame() const { return frame_; }
    // The frame standing for the image; the results roll hands a hit the
    // frame already shown for its file.
    void setFrame(std::shared_ptr<Frame> frame);
    const QString& id() const { return id_; }

    ORVANE_OBSERVED_FIELDS(ORVANE_SEARCH_HIT_FIELDS)

  signals:
    void frameChanged();
    void problemChanged();
    void offlineChanged();
    void rollTitleChanged();

  private:
    CorvelCore::FoundImage found_;
    std::shared_ptr<Frame> frame_;
    QString id_;
};

using HitList = std::vector<std::shared_ptr<SearchHit>>;
