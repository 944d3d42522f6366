// Find Likely Dust and its marks, the dust map and the close-ups of spots
// and marks. The search runs on the viewer lane and is never called off; the
// map and the close-ups wait for a quiet moment, and a newer request calls
// the waiting one off. Every result is taken only while its frame is shown.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <expected>

#include <QPointer>
#include <QSet>
#include <QStringList>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/Clock.h"
#include "app/services/Delay.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"

using namespace Qt::StringLiterals;

namespace {

// Marks shown at most.
constexpr std::uint32_t negativeLimit = 120;
constexpr std::uint32_t slideLimit = 400;
// How far the sensitivity must move from the marks' before the search is
// offered again.
constexpr float sensitivityMove = 0.5f;
// The dust map waits this long after the last request, the close-ups this.
constexpr auto dustViewWait = std::chrono::milliseconds(60);
constexpr auto closeupWait = std::chrono::milliseconds(250);
// The longest edge the zoomed map is rendered at.
constexpr std::uint32_t zoomedMapEdge = 6144;
constexpr std::uint32_t closeupEdge = 72;

// The shortest decimal text that reads back to the same float.
QString shortest(float value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value);
    return QString::fromLatin1(text, static_cast<qsizetype>(written.ptr - text));
}

// A mark as a spot: its centre and radius only.
CorvelCore::Spot markSpot(const CorvelCore::DustCandidate& mark) {
    return CorvelCore::Spot{.x = mark.x, .y = mark.y, .radius = mark.radius, .source = {}};
}

// The spot healing a mark: a fill in the speck's own outline.
CorvelCore::Spot healingSpot(const CorvelCore::DustCandidate& mark) {
    CorvelCore::Spot spot = markSpot(mark);
    spot.fill = true;
    spot.mask = mark.mask;
    return spot;
}

}  // namespace

QString RollStore::dustKey(const CorvelCore::DustCandidate& mark) {
    return shortest(mark.x) + u'|' + shortest(mark.y);
}

QString RollStore::thumbKey(const CorvelCore::Spot& spot) {
    QStringList points;
    for (const CorvelCore::Point& point : spot.path)
        points << shortest(point.x) + u',' + shortest(point.y);
    return shortest(spot.x) + u'|' + shortest(spot.y) + u'|' + shortest(spot.radius) + u'|' + points.join(u';');
}

// ---- The search ------------------------------------------------------------

void RollStore::findDust() {
    const std::shared_ptr<Frame> current = frame();
    if (!scan_ || !current)
        return;
    const CorvelCore::ConversionSettings settings = current->settings();
    const std::uint32_t limit = settings.filmType == CorvelCore::FilmType::slide ? slideLimit : negativeLimit;
    const float sensitivity = dustSensitivity_;
    setFindingDust(true);
    // One speck more than shown tells whether the limit was reached.
    services_.jobs.run(
        Lane::viewer, this,
        [scan = scan_, settings, analysis = current->analysis(), sensitivity, limit] {
            return scan->findDust(settings, analysis, sensitivity, limit + 1);
        },
        [this, current, limit, sensitivity](std::expected<std::vector<CorvelCore::DustCandidate>, QString> found) {
            if (!found) {
                setFindingDust(false);
                return;
            }
            takeDustSearch(current, std::move(*found), limit, sensitivity);
        });
}

void RollStore::takeDustSearch(const std::shared_ptr<Frame>& searched, std::vector<CorvelCore::DustCandidate> found,
                               std::uint32_t limit, float sensitivity) {
    if (frame() != searched) {
        setFindingDust(false);
        return;
    }
    // Marks are placed on the displayed picture: a search that ends before
    // the frame's first render waits for it.
    const bool rendered = searched->analysis() && afterRendered_ && afterRendered_->file == searched->file();
    if (!rendered) {
        connect(
            this, &RollStore::afterRenderedChanged, this,
            [this, searched, found = std::move(found), limit, sensitivity]() mutable {
                takeDustSearch(searched, std::move(found), limit, sensitivity);
            },
            Qt::SingleShotConnection);
        return;
    }
    applyDustSearch(found, limit, sensitivity);
}

void RollStore::applyDustSearch(const std::vector<CorvelCore::DustCandidate>& found, std::uint32_t limit,
                                float sensitivity) {
    std::vector<CorvelCore::DustCandidate> marks;
    NumberMap numbers;
    const std::size_t shown = std::min<std::size_t>(found.size(), limit);
    for (std::size_t i = 0; i < shown; ++i) {
        // Only specks the viewer can show become marks.
        if (!displayedSpot(markSpot(found[i])))
            continue;
        marks.push_back(found[i]);
        const QString key = dustKey(found[i]);
        if (!numbers.contains(key))
            numbers.insert(key, static_cast<int>(marks.size()));
    }
    const int count = static_cast<int>(marks.size());
    setDustCandidates(std::move(marks));
    dustNumbers_ = std::move(numbers);
    setDustCap(found.size() > limit ? std::optional<int>(static_cast<int>(limit)) : std::nullopt);
    setDustMarkedAt(sensitivity);
    setDustFound(count);
    setDustHealed(0);
    setDustSearched(true);
    setFindingDust(false);
}

void RollStore::clearDustCandidates() {
    setDustCandidates({});
    setDustSearched(false);
    setDustCap(std::nullopt);
    setDustMarkedAt(std::nullopt);
    setDustFound(0);
    setDustHealed(0);
}

std::optional<int> RollStore::dustNumber(const CorvelCore::DustCandidate& mark) const {
    const auto found = dustNumbers_.constFind(dustKey(mark));
    if (found == dustNumbers_.constEnd())
        return std::nullopt;
    return *found;
}

bool RollStore::dustSensitivityMoved() const {
    return !dustCandidates_.empty() && dustMarkedAt_ && std::fabs(dustSensitivity_ - *dustMarkedAt_) >= sensitivityMove;
}

QString RollStore::likelyDustNote() const {
    if (!dustSearched_)
        return u"Marks specks that look like dust on the film. You choose which to heal."_s;
    if (dustFound_ < 1)
        return u"No likely dust found at this sensitivity. Raise Sensitivity to look for fainter specks."_s;
    QStringList parts;
    if (dustHealed_ > 0)
        parts << u"%1 marked %2 healed"_s.arg(dustHealed_).arg(dustHealed_ == 1 ? u"speck"_s : u"specks"_s);
    if (dustFound_ - dustHealed_ >= 1)
        parts << u"%1 unmarked"_s.arg(dustFound_ - dustHealed_);
    return parts.join(u", "_s) + u". Click Find Likely Dust again to look for more."_s;
}

// ---- Healing and unmarking ------------------------------------------------

// The mark comes by value: callers may pass one of `dustCandidates_`, which
// the new list replaces.
void RollStore::healCandidate(CorvelCore::DustCandidate mark) {
    endUndoBurst();
    const std::shared_ptr<Frame> current = frame();
    if (!scan_ || !current)
        return;
    std::vector<CorvelCore::DustCandidate> before = dustCandidates_;
    const int healed = dustHealed_;
    // The marks and the settings come back in one undo.
    inUndoGroup([&]() -> std::optional<QString> {
        registerMarksUndo(current, std::move(before), healed);
        std::vector<CorvelCore::DustCandidate> marks = dustCandidates_;
        std::erase(marks, mark);
        setDustCandidates(std::move(marks));
        setDustHealed(healed + 1);
        setSelectedSpot(std::nullopt);
        healMarks({healingSpot(mark)}, u"Heal Speck"_s);
        return std::nullopt;
    });
}

void RollStore::healAllCandidates() {
    endUndoBurst();
    const std::shared_ptr<Frame> current = frame();
    if (!scan_ || dustCandidates_.empty() || !current)
        return;
    std::vector<CorvelCore::DustCandidate> before = dustCandidates_;
    const int healed = dustHealed_;
    std::vector<CorvelCore::Spot> spots;
    for (const CorvelCore::DustCandidate& mark : before)
        spots.push_back(healingSpot(mark));
    inUndoGroup([&]() -> std::optional<QString> {
        registerMarksUndo(current, before, healed);
        setDustHealed(healed + static_cast<int>(spots.size()));
        setDustCandidates({});
        healMarks(std::move(spots), u"Heal Dust"_s);
        return std::nullopt;
    });
}

void RollStore::healMarks(std::vector<CorvelCore::Spot> spots, const QString& name) {
    update([&spots](CorvelCore::ConversionSettings& settings) {
        settings.spots.insert(settings.spots.end(), spots.begin(), spots.end());
    });
    nameUndoStep(name);
}

void RollStore::dismissCandidate(CorvelCore::DustCandidate mark) {
    if (const std::shared_ptr<Frame> current = frame()) {
        endUndoBurst();
        registerMarksUndo(current, dustCandidates_, dustHealed_);
        nameUndoStep(u"Unmark Speck"_s);
    }
    std::vector<CorvelCore::DustCandidate> marks = dustCandidates_;
    std::erase(marks, mark);
    setDustCandidates(std::move(marks));
}

void RollStore::registerMarksUndo(const std::shared_ptr<Frame>& frame, std::vector<CorvelCore::DustCandidate> marks,
                                  int healed) {
    UndoManager* undo = undoManager_.data();
    if (undo == nullptr)
        return;
    undo->registerUndo(this, [guard = QPointer<RollStore>(this), frame = std::weak_ptr<Frame>(frame),
                              marks = std::move(marks), healed] {
        if (RollStore* store = guard.data())
            store->restoreMarks(frame, marks, healed);
    });
}

// The marks belong to the frame on screen: another frame's step, or one
// carried out with the Heal tab closed, is used up without acting.
void RollStore::restoreMarks(const std::weak_ptr<Frame>& frame, const std::vector<CorvelCore::DustCandidate>& marks,
                             int healed) {
    const std::shared_ptr<Frame> current = this->frame();
    if (!current || current != frame.lock() || !dustMode_)
        return;
    std::vector<CorvelCore::DustCandidate> kept = dustCandidates_;
    const int keptHealed = dustHealed_;
    setDustCandidates(marks);
    setDustHealed(healed);
    setDustSearched(true);
    registerMarksUndo(current, std::move(kept), keptHealed);
}

// ---- The dust map ----------------------------------------------------------

void RollStore::refreshDustView() {
    cancelTask(dustViewTask_);
    const std::shared_ptr<Frame> current = frame();
    if (!dustMode_ || !dustVisualize_ || !scan_ || !current) {
        setDustView({});
        return;
    }
    std::uint32_t edge = previewEdge_;
    if (zoom_) {
        const std::uint32_t scanEdge = info_ ? std::max(info_->width, info_->height) : 0;
        edge = std::max(previewEdge_, std::min(scanEdge, zoomedMapEdge));
    }
    TaskHandle task = newTask();
    dustViewTask_ = task;
    dustViewWait_ = std::make_shared<Delay>(
        services_.clock, dustViewWait,
        [this, task, current, edge, scan = scan_, settings = current->settings(), analysis = current->analysis(),
         sensitivity = dustSensitivity_] {
            if (task->cancelled())
                return;
            services_.jobs.run(
                Lane::viewer, this,
                [scan, settings, analysis, edge, sensitivity] {
                    return DisplayImage::fromPreview(scan->renderDustView(settings, analysis, edge, sensitivity));
                },
                [this, task, current](std::expected<QImage, QString> image) {
                    if (task->cancelled() || frame() != current || !image)
                        return;
                    // Each map made is a new image, also when its pixels
                    // equal the shown one's (the setter keeps an equal one).
                    if (*image == dustView_)
                        setDustView({});
                    setDustView(std::move(*image));
                });
        });
    dustViewWait_->start();
}

// ---- Close-ups -------------------------------------------------------------

void RollStore::requestSpotThumbs() {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || !current->analysis())
        return;
    // As the frame looks before healing, converted like the frame.
    CorvelCore::ConversionSettings spotless = current->settings();
    spotless.spots.clear();
    FileSettings wanted{current->file(), spotless};
    if (thumbsFor_ != wanted) {
        setSpotThumbs({});
        thumbsFor_ = std::move(wanted);
    }

    std::vector<CorvelCore::Spot> subjects = current->settings().spots;
    for (const CorvelCore::DustCandidate& mark : dustCandidates_)
        subjects.push_back(markSpot(mark));
    std::vector<CorvelCore::Spot> missing;
    QSet<QString> keys;
    for (CorvelCore::Spot& subject : subjects) {
        const QString key = thumbKey(subject);
        if (spotThumbs_.contains(key) || keys.contains(key))
            continue;
        keys.insert(key);
        missing.push_back(std::move(subject));
    }
    if (missing.empty())
        return;

    cancelTask(thumbsTask_);
    TaskHandle task = newTask();
    thumbsTask_ = task;
    auto spots = std::make_shared<const std::vector<CorvelCore::Spot>>(std::move(missing));
    closeupWait_ = std::make_shared<Delay>(
        services_.clock, closeupWait,
        [this, task, current, spots, scan = scan_, settings = std::move(spotless), analysis = *current->analysis()] {
            if (task->cancelled())
                return;
            services_.jobs.run(
                Lane::utility, this,
                [scan, settings, analysis, spots] {
                    std::vector<QImage> images;
                    for (const CorvelCore::PreviewImage& preview : scan->spotCloseups(
                             settings, analysis, *spots, closeupEdge, CorvelCore::OutputSpace::displayP3))
                        images.push_back(DisplayImage::fromPreview(preview));
                    return images;
                },
                [this, task, current, spots](std::expected<std::vector<QImage>, QString> images) {
                    if (task->cancelled() || frame() != current || !images)
                        return;
                    ImageMap thumbs = spotThumbs_;
                    const std::size_t count = std::min(images->size(), spots->size());
                    for (std::size_t i = 0; i < count; ++i)
                        if (!(*images)[i].isNull())
                            thumbs.insert(thumbKey((*spots)[i]), (*images)[i]);
                    setSpotThumbs(std::move(thumbs));
                });
        });
    closeupWait_->start();
}
