// The small types the document store declares beside itself: the viewer's
// comparison mode, the sheets, search scope, export requests, collections,
// zoom and pan requests, and the types of the crop, heal, roll-list and
// roll-analysis state it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/document/StoredName.h"
#include "client/records/Basics.h"
#include "client/records/Looks.h"
#include "client/records/Metadata.h"
#include "client/records/Settings.h"

class Roll;

// The viewer's comparison mode.
enum class ViewMode { split, after, before };
ORVANE_STORED_NAMES(ViewMode, u"split", u"after", u"before")

// Which settings-groups sheet is open.
enum class GroupsAction { paste, sync };
ORVANE_STORED_NAMES(GroupsAction, u"paste", u"sync")

// Where a search looks: the catalogue, or the folder index of a folder on
// disk and its subfolders.
enum class SearchScope { library, folder };
ORVANE_STORED_NAMES(SearchScope, u"library", u"folder")

// Which frames an export takes.
enum class ExportFrames { current, selected, filtered, roll };
ORVANE_STORED_NAMES(ExportFrames, u"current", u"selected", u"filtered", u"roll")

// How exported files are named; the export sheet stores the name.
enum class ExportNaming { positive, original, rollFrame };
ORVANE_STORED_NAMES(ExportNaming, u"Original Name \u2013 positive", u"Original Name", u"Roll Name + Frame #")

// One export request. `longEdge` absent: full size. `only` present: only
// these files of the open roll, whatever `frames` says.
struct ExportOptions {
    CorvelCore::ExportFormat format;
    CorvelCore::OutputSpace space = CorvelCore::OutputSpace::srgb;
    std::optional<std::uint32_t> longEdge;
    QString folder;
    ExportFrames frames = ExportFrames::current;
    std::optional<QStringList> only;
    ExportNaming naming = ExportNaming::positive;
    bool openFolder = false;
    friend bool operator==(const ExportOptions&, const ExportOptions&) = default;
};

// What to export again after a partial export.
struct ExportRetry {
    ExportOptions options;
    QStringList files;
    friend bool operator==(const ExportRetry&, const ExportRetry&) = default;
};

// A library view or smart folder shown in the grid.
struct Collection {
    QString id;
    QString title;
    CorvelCore::SmartRule rule;
    friend bool operator==(const Collection&, const Collection&) = default;
};

// The sharp tile rendered for the visible part of the picture at zoom:
// `rect` in pixels of the full picture, rendered at the edge `maxEdge`.
struct ZoomTile {
    QImage image;
    QRectF rect;
    std::uint32_t maxEdge = 0;
    friend bool operator==(const ZoomTile&, const ZoomTile&) = default;
};

// A request to the viewer to scroll to a point (unit coordinates); every
// request has a new id, so asking twice for one point is seen twice.
struct PanRequest {
    QPointF center;
    int id = 0;
    friend bool operator==(const PanRequest&, const PanRequest&) = default;
};

// A zoom step that keeps an image point under a view point.
struct ZoomAnchor {
    double factor = 1;
    QPointF image;
    QPointF view;
    friend bool operator==(const ZoomAnchor&, const ZoomAnchor&) = default;
};

// The crop shape of the Crop tab, in the order of its buttons.
enum class CropAspect { free, original, square, r3x2, r4x3, r5x4, r16x9 };

// The Heal tab's tool.
enum class DustTool { heal, clone };
ORVANE_STORED_NAMES(DustTool, u"heal", u"clone")

// The order of the film-roll list; the stored names are also the menu
// texts.
enum class RollSort { recent, date, name, stock };
ORVANE_STORED_NAMES(RollSort, u"Recently Opened", u"Date", u"Name", u"Film Stock")

// The film-roll list's filter; the empty filter is `RollFilter{}`.
struct RollFilter {
    QString text;
    std::optional<CorvelCore::FilmType> type;
    std::optional<QString> stock;
    std::optional<int> year;
    std::optional<QString> camera;
    friend bool operator==(const RollFilter&, const RollFilter&) = default;
    // A filter is on: a type, stock, year or camera is set, or the text holds
    // more than spaces and tabs.
    bool isActive() const;
};

// The question raised after a roll analysis whose film bases differ: the
// roll, the numbers of the differing frames (ascending), and what to do with
// the answer (true: lock).
struct MixedBases {
    std::shared_ptr<Roll> roll;
    std::vector<int> differing;
    std::function<void(bool lock)> finish;
};

// A file with the settings something was made with.
struct FileSettings {
    QString file;
    CorvelCore::ConversionSettings settings;
    friend bool operator==(const FileSettings&, const FileSettings&) = default;
};

// What the shown after image was rendered with.
struct RenderedWith {
    QString file;
    CorvelCore::ConversionSettings settings;
    std::uint32_t edge = 0;
    friend bool operator==(const RenderedWith&, const RenderedWith&) = default;
};

// The selection to restore with the roll returned to from the results.
struct HomePlace {
    int selected = 0;
    QSet<QString> selection;
};

// What the user typed into the feedback sheet without sending it.
struct FeedbackDraft {
    QString kind;
    QString area;
    QString message;
    QString email;
};
