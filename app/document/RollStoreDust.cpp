// The Heal tab's brush and clone tools: spots painted on the displayed
// picture, kept in scan coordinates, and the edits of single spots. Every
// change of the spots goes through the settings update.
#include <algorithm>
#include <cmath>

#include "app/document/RollStore.h"
#include "app/services/ImageEngine.h"

using namespace Qt::StringLiterals;

namespace {

// The brush radius, in scan pixels.
constexpr float minBrush = 4;
constexpr float maxBrush = 300;
// A spot's radius, in scan pixels.
constexpr float minSpot = 2;
constexpr float maxSpot = 600;
// One step of "[" or "]".
constexpr float growFactor = 1.2f;
// Close to 1 / 1.2, so "]" and then "[" lead back to the size before: 30 grows to 36 and shrinks
// to 30 again.
constexpr float shrinkFactor = 0.8333333f;
// Points of a stroke closer than this share of the brush radius are dropped.
constexpr float strokeSpacing = 0.25f;
// The feather that stands for the engine's own default.
constexpr float defaultFeather = 50;

// Scan points are fractions of the scan's width and height, both edges included.
bool onScan(const CorvelCore::Point& point) {
    return point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1;
}

// Radii are kept as a share of this edge, so turning a pixel size into a stored one and back has
// to use the same edge: 30 pixels on a 6000 x 4000 scan is 0.005.
float longEdge(const CorvelCore::ScanInfo& info) {
    return static_cast<float>(std::max(info.width, info.height));
}

QString cloneNotice() {
    return u"Clone: first Ctrl-click (or Alt-click) where to copy from"_s;
}

}  // namespace

// ---- Mapping ---------------------------------------------------------------

std::optional<CorvelCore::Point> RollStore::scanPointAt(double x, double y) const {
    const std::shared_ptr<Frame> current = frame();
    // The mapping depends on the frame's settings and its analysis, so there is no point without
    // an open scan. The result is not tested against the scan's bounds here; callers that need a
    // point on the picture ask onScan.
    if (!current || !scan_ || !current->analysis())
        return std::nullopt;
    return scan_->displayToScan(current->settings(), *current->analysis(), static_cast<float>(x),
                                static_cast<float>(y));
}

std::optional<QPointF> RollStore::displayedPoint(const CorvelCore::Point& point) const {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || !current->analysis())
        return std::nullopt;
    const std::optional<CorvelCore::Point> shown =
        scan_->scanToDisplay(current->settings(), *current->analysis(), point.x, point.y);
    if (!shown)
        return std::nullopt;
    return QPointF(shown->x, shown->y);
}

std::optional<RollStore::DisplayedSpot> RollStore::displayedSpot(const CorvelCore::Spot& spot) const {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || !current->analysis() || !info_ || info_->width == 0 || after_.isNull())
        return std::nullopt;
    const CorvelCore::ConversionSettings& settings = current->settings();
    const CorvelCore::Analysis& analysis = *current->analysis();
    const std::optional<CorvelCore::Point> centre = scan_->scanToDisplay(settings, analysis, spot.x, spot.y);
    if (!centre)
        return std::nullopt;
    // The radius along the scan's width; the edge point goes through the same
    // mapping, so turns and straightening are accounted for.
    const float across = spot.radius * longEdge(*info_) / static_cast<float>(info_->width);
    // On a 4000 x 6000 scan a radius of 0.005 is 30 pixels, or 0.0075 of the width. Where the
    // point to the right of the centre has no place in the display, the one to the left serves as
    // well, since only its distance counts.
    std::optional<CorvelCore::Point> edge = scan_->scanToDisplay(settings, analysis, spot.x + across, spot.y);
    if (!edge)
        edge = scan_->scanToDisplay(settings, analysis, spot.x - across, spot.y);
    if (!edge)
        return std::nullopt;
    // Displayed x and y are fractions of different lengths, so y is brought to the unit of x first
    // and r comes out as a share of the displayed width. In a 1200 x 800 picture, an edge point
    // 0.03 below the centre is 24 pixels away, and r is 0.02.
    const double aspect = static_cast<double>(after_.height()) / after_.width();
    const double r = std::hypot(double{edge->x} - centre->x, (double{edge->y} - centre->y) * aspect);
    return DisplayedSpot{centre->x, centre->y, r};
}

// ---- New spots -------------------------------------------------------------

std::optional<CorvelCore::Point> RollStore::cloneSourceFor(const CorvelCore::Point& centre) {
    // A picked source serves one spot and leaves its offset for those that follow. Source (0.3,
    // 0.4) with a spot at (0.5, 0.4) gives the offset (-0.2, 0), so the next spot at (0.6, 0.5)
    // copies from (0.4, 0.5). With a centre at x 0.1 the source would fall at -0.1 and is held at
    // 0.
    if (cloneSource_) {
        const CorvelCore::Point source = *cloneSource_;
        setCloneOffset(CorvelCore::Point{source.x - centre.x, source.y - centre.y});
        setCloneSource(std::nullopt);
        return source;
    }
    if (cloneOffset_)
        return CorvelCore::Point{std::clamp(centre.x + cloneOffset_->x, 0.0f, 1.0f),
                                 std::clamp(centre.y + cloneOffset_->y, 0.0f, 1.0f)};
    return std::nullopt;
}

// Needs info_, which both callers test first. Under the clone tool the call uses up the picked
// source, so it comes after the checks on the points; without a source or an offset it tells the
// user and gives no spot. Under the heal tool the source stays empty, for addSpot to fill in.
std::optional<CorvelCore::Spot> RollStore::brushSpot(const CorvelCore::Point& centre) {
    CorvelCore::Spot spot{.x = centre.x, .y = centre.y, .radius = brushPixels_ / longEdge(*info_), .source = {}};
    if (dustTool_ == DustTool::clone) {
        spot.source = cloneSourceFor(centre);
        if (!spot.source) {
            announce(cloneNotice());
            return std::nullopt;
        }
        spot.exact = true;
        // Feather and opacity are percentages in the tool and fractions in the spot. At the
        // default the spot's feather is not written, which leaves the choice to the engine.
        if (brushFeather_ != defaultFeather)
            spot.feather = brushFeather_ / 100;
    } else {
        spot.fill = true;
    }
    spot.opacity = brushOpacity_ / 100;
    return spot;
}

void RollStore::appendBrushSpot(CorvelCore::Spot spot) {
    // A new spot never joins an earlier step, but later quick edits join it.
    endUndoBurst();
    // With no spot selected, stepBrush changes the brush again instead of an older spot.
    setSelectedSpot(std::nullopt);
    const bool clone = dustTool_ == DustTool::clone;
    // The spot is moved into the settings, so this function can run only once. The step is named
    // only if the update reports a change.
    if (update([&spot](CorvelCore::ConversionSettings& settings) { settings.spots.push_back(std::move(spot)); }))
        nameUndoStep(clone ? u"Clone"_s : u"Heal"_s);
}

void RollStore::addSpot(double x, double y) {
    if (!info_)
        return;
    const std::optional<CorvelCore::Point> centre = scanPointAt(x, y);
    if (!centre || !onScan(*centre))
        return;
    std::optional<CorvelCore::Spot> spot = brushSpot(*centre);
    if (!spot)
        return;
    // A centre was found, so scan_ is open here.
    if (dustTool_ == DustTool::heal)
        spot->source = scan_->suggestSpotSource(spot->x, spot->y, spot->radius);
    appendBrushSpot(std::move(*spot));
}

void RollStore::addStroke(const std::vector<QPointF>& points) {
    if (!info_ || points.size() < 2 || !frame() || !scan_)
        return;
    const float width = static_cast<float>(info_->width);
    const float height = static_cast<float>(info_->height);
    const float spacing = strokeSpacing * brushPixels_;
    std::vector<CorvelCore::Point> path;
    for (const QPointF& point : points) {
        const std::optional<CorvelCore::Point> mapped = scanPointAt(point.x(), point.y());
        if (!mapped || !onScan(*mapped))
            continue;
        // Measured in scan pixels from the last point kept, not the last one seen, so a slow drag
        // still adds points once it has gone far enough. A brush of 40 pixels keeps points at
        // least 10 apart.
        if (!path.empty() &&
            std::hypot((mapped->x - path.back().x) * width, (mapped->y - path.back().y) * height) < spacing)
            continue;
        path.push_back(*mapped);
    }
    if (path.empty())
        return;
    if (path.size() == 1) {
        addSpot(points.front().x(), points.front().y());
        return;
    }
    // The stroke's first point stands as its centre, so a clone offset is measured from where the
    // stroke began. The path is moved into the spot only after this has read it.
    std::optional<CorvelCore::Spot> spot = brushSpot(path.front());
    if (!spot)
        return;
    spot->path = std::move(path);
    appendBrushSpot(std::move(*spot));
}

void RollStore::pickCloneSource(double x, double y) {
    const std::optional<CorvelCore::Point> source = scanPointAt(x, y);
    if (!source || !onScan(*source))
        return;
    setCloneSource(source);
    // The old offset belonged to the former source; the next spot painted sets a new one.
    setCloneOffset(std::nullopt);
    setDustTool(DustTool::clone);
}

// A picked source stays in place whatever the pointer does; once a spot has used it, the point
// follows the pointer at the kept offset.
std::optional<QPointF> RollStore::clonePoint(double x, double y) const {
    if (cloneSource_)
        return displayedPoint(*cloneSource_);
    if (!cloneOffset_)
        return std::nullopt;
    const std::optional<CorvelCore::Point> centre = scanPointAt(x, y);
    if (!centre)
        return std::nullopt;
    // Where the offset leads, before the new spot's source is kept on the
    // scan.
    return displayedPoint(CorvelCore::Point{centre->x + cloneOffset_->x, centre->y + cloneOffset_->y});
}

// ---- Changing spots --------------------------------------------------------

bool RollStore::changeSpot(int index, const std::function<void(CorvelCore::Spot&)>& change) {
    // The index is tested against the very list being changed; one out of range changes nothing.
    return update([index, &change](CorvelCore::ConversionSettings& settings) {
        if (index >= 0 && static_cast<std::size_t>(index) < settings.spots.size())
            change(settings.spots[static_cast<std::size_t>(index)]);
    });
}

// The shift comes in displayed fractions. Taking the centre to the display, adding the shift and
// mapping back gives the move on the scan, whatever the turn or straightening. The path's points
// move by the same amount, while the source stays where it was.
void RollStore::moveSpot(int index, double dx, double dy) {
    const std::shared_ptr<Frame> current = frame();
    if (!current || index < 0 || static_cast<std::size_t>(index) >= current->settings().spots.size())
        return;
    const CorvelCore::Spot& spot = current->settings().spots[static_cast<std::size_t>(index)];
    const CorvelCore::Point centre{spot.x, spot.y};
    const std::optional<QPointF> shown = displayedPoint(centre);
    if (!shown)
        return;
    const std::optional<CorvelCore::Point> moved = scanPointAt(shown->x() + dx, shown->y() + dy);
    if (!moved)
        return;
    const float mx = moved->x - centre.x;
    const float my = moved->y - centre.y;
    // Closing the burst before and after makes the move an undo step of its own.
    endUndoBurst();
    changeSpot(index, [mx, my](CorvelCore::Spot& changed) {
        changed.x += mx;
        changed.y += my;
        for (CorvelCore::Point& point : changed.path) {
            point.x += mx;
            point.y += my;
        }
        // The speck's outline no longer lies under the spot.
        changed.mask = std::nullopt;
    });
    endUndoBurst();
}

// Takes scan pixels, limited to 2 to 600. No burst is closed here, so quick repeated steps can
// share one undo step.
void RollStore::resizeSpot(int index, float pixels) {
    if (!info_)
        return;
    const float radius = std::clamp(pixels, minSpot, maxSpot) / longEdge(*info_);
    changeSpot(index, [radius](CorvelCore::Spot& spot) {
        spot.radius = radius;
        spot.mask = std::nullopt;
    });
}

void RollStore::moveSource(int index, double x, double y) {
    const std::optional<CorvelCore::Point> source = scanPointAt(x, y);
    if (!source || !onScan(*source))
        return;
    endUndoBurst();
    changeSpot(index, [source](CorvelCore::Spot& spot) { spot.source = source; });
    endUndoBurst();
}

void RollStore::toggleSpotHidden(int index) {
    endUndoBurst();
    changeSpot(index, [](CorvelCore::Spot& spot) { spot.hidden = !spot.hidden; });
    endUndoBurst();
}

void RollStore::setSpotClone(int index, bool clone) {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || index < 0 || static_cast<std::size_t>(index) >= current->settings().spots.size())
        return;
    const CorvelCore::Spot& spot = current->settings().spots[static_cast<std::size_t>(index)];
    // A dot switched to clone gets a source to copy from; a stroke has none
    // to suggest, and a spot with a source keeps it.
    std::optional<CorvelCore::Point> suggested;
    // The suggestion is worked out from the spot as it stands, before the update changes it.
    if (clone && !spot.source && spot.path.size() <= 1)
        suggested = scan_->suggestSpotSource(spot.x, spot.y, spot.radius);
    endUndoBurst();
    changeSpot(index, [clone, suggested](CorvelCore::Spot& changed) {
        // Fill and exact are set as opposites, as brushSpot does for new spots. Going back to heal
        // does not remove the source.
        changed.fill = !clone;
        changed.exact = clone;
        if (suggested)
            changed.source = suggested;
    });
    endUndoBurst();
}

void RollStore::stepBrush(int direction) {
    const float factor = direction > 0 ? growFactor : shrinkFactor;
    const std::shared_ptr<Frame> current = frame();
    if (selectedSpot_ && info_ && current && *selectedSpot_ >= 0 &&
        static_cast<std::size_t>(*selectedSpot_) < current->settings().spots.size()) {
        const CorvelCore::Spot& spot = current->settings().spots[static_cast<std::size_t>(*selectedSpot_)];
        // The stored share becomes pixels for the step, and resizeSpot turns it back: 0.005 of
        // 6000 is 30, grown to 36, stored as 0.006.
        resizeSpot(*selectedSpot_, spot.radius * longEdge(*info_) * factor);
        return;
    }
    // Rounding keeps the brush at whole pixels; at the smallest, 4 still grows to 5.
    setBrushPixels(std::clamp(std::round(factor * brushPixels_), minBrush, maxBrush));
}

// Each call undoes one thing, the selection before the clone source and offset. False means there
// was nothing to cancel.
bool RollStore::cancelDustTool() {
    if (selectedSpot_) {
        setSelectedSpot(std::nullopt);
        return true;
    }
    if (cloneSource_ || cloneOffset_) {
        setCloneSource(std::nullopt);
        setCloneOffset(std::nullopt);
        return true;
    }
    return false;
}

// ---- Removing spots --------------------------------------------------------

void RollStore::removeSpot(int index) {
    endUndoBurst();
    const bool removed = update([index](CorvelCore::ConversionSettings& settings) {
        if (index >= 0 && static_cast<std::size_t>(index) < settings.spots.size())
            settings.spots.erase(settings.spots.begin() + index);
    });
    // Nothing removed, no step: the name would go to the user's last step.
    if (!removed)
        return;
    nameUndoStep(u"Remove Spot"_s);
    // The selection is an index, so it has to follow the list. With spot 5 selected, removing 2
    // makes it 4, removing 5 clears it and removing 7 leaves it.
    if (selectedSpot_ == index)
        setSelectedSpot(std::nullopt);
    else if (selectedSpot_ && index < *selectedSpot_)
        setSelectedSpot(*selectedSpot_ - 1);
}

void RollStore::removeSelectedSpot() {
    if (!selectedSpot_)
        return;
    endUndoBurst();
    // The index is passed by value, so removeSpot may clear the selection while it works.
    removeSpot(*selectedSpot_);
    endUndoBurst();
}

void RollStore::clearSpots() {
    endUndoBurst();
    // An index kept past this point would refer to a spot no longer in the list.
    setSelectedSpot(std::nullopt);
    if (update([](CorvelCore::ConversionSettings& settings) { settings.spots.clear(); }))
        nameUndoStep(u"Clear All Spots"_s);
}
