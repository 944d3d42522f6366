// Showing a roll and moving between its frames: the current frame, the
// selection of several frames, the filmstrip's clicks and the digit keys.
#include <QList>
#include <algorithm>
#include <array>
#include <utility>

#include <QSet>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace {

// How many hits before and after the selected one get their thumbnails.
constexpr int hitWindow = 12;

// The labels of the keys 6 to 9; purple has no key.
constexpr std::array<ColorLabel, 4> keyLabels{ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue};

int frameCount(const Roll& roll) {
    return static_cast<int>(roll.frames().size());
}

// Whether the roll's folder holds scans that are no frames of the roll: ones
// copied in since it was read. Names are compared composed, so a scan left
// out for a twin name (one differing from a frame's only in Unicode form)
// is no new scan; nor is one whose name isn't text, which is never listed
// here. A project's or the results' frames come from elsewhere.
bool holdsScansNotShown(const Roll& roll) {
    if (roll.projectID() || roll.isResults())
        return false;
    QSet<QString> shown;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        shown.insert(FolderPaths::composed(frame->fileName()));
    const QStringList names = FolderPaths::fileNames(FolderPaths::resolved(roll.folder()));
    return std::ranges::any_of(names, [&](const QString& name) {
        return RollStore::isScanName(name) && !shown.contains(FolderPaths::composed(name));
    });
}

// Whether the picture on screen is of the roll's frame at `index`.
bool showsFrame(const RollStore& store, const Roll& roll, int index) {
    const std::optional<RenderedWith>& rendered = store.afterRendered();
    return rendered && !store.after().isNull() && index < frameCount(roll) &&
           rendered->file == roll.frames()[static_cast<std::size_t>(index)]->file();
}

// The rendered pictures, their histogram with them.
void forgetPictures(RollStore& store) {
    store.setAfter({});
    store.setBefore({});
    store.setHistogram({});
}

}  // namespace

void RollStore::show(std::shared_ptr<Roll> roll, int index) {
    const bool another = roll && roll != roll_;
    display(roll, index);
    if (another && roll_ == roll) keepOpenRoll();
}

void RollStore::display(std::shared_ptr<Roll> roll, int index) {
    if (!roll) return;
    if (roll->offline()) {
        recheckOffline();
        if (roll->offline()) {
            announceFailure(
                u"\u201c%1\u201d isn\u2019t available. Connect the drive it\u2019s on, or choose Locate\u2026 "
                u"from its menu."_s.arg(roll->name()));
            return;
        }
    }
    flushNotes();
    flushSaves();
    if (roll->loaded()) {
        // Scans copied into the folder meanwhile join the roll.
        if (holdsScansNotShown(*roll)) {
            FolderFrames read = readFolder(roll->folder(), roll->catalogID());
            if (read.catalogWaits)
                readAgainWhenFree(roll->folder());
            roll->setFrames(std::move(read.frames));
            roll->setLeftOut(std::move(read.leftOut));
            syncFilmStock(*roll);
        }
        refreshFromCatalog(*roll);
    } else {
        ensureLoaded(*roll);
    }
    setCollection(std::nullopt);

    // The roll left behind keeps its thumbnails on disk only.
    if (roll_ && roll_ != roll)
        for (const std::shared_ptr<Frame>& frame : roll_->frames())
            if (!frame->thumbnail().isNull()) frame->setThumbnail({});

    const int count = frameCount(*roll);
    const int shown = index >= 0 && index < count ? index : 0;
    // The picture of the roll left is none of this roll's: while the frame
    // opens, the viewer shows no picture rather than another roll's.
    if (roll_ && roll_ != roll && !showsFrame(*this, *roll, shown)) forgetPictures(*this);

    setRoll(roll);
    if (count == 0) clearViewer();
    select(shown);
    makeThumbnails(roll, std::nullopt);
    setHomeRoll(nullptr);
    setResultHits({});
    if (!search_.isEmpty()) setSearch({});
}

void RollStore::select(int index) {
    if (!roll_ || index < 0 || index >= frameCount(*roll_)) return;
    flushNotes();
    flushSaves();
    // The hooks above may have changed the open roll's frames.
    if (!roll_ || index >= frameCount(*roll_)) return;
    setSelected(index);
    const std::shared_ptr<Frame> frame = roll_->frames()[static_cast<std::size_t>(index)];
    if (!selection_.contains(frame->file())) setSelection(TextSet{frame->file()});
    preloadHitThumbnails(index);

    // The dust tools forget the frame left.
    clearDustCandidates();
    disarmEyedropperIfUnusable();
    setSelectedSpot(std::nullopt);
    setSpotThumbs({});
    setCloneSource(std::nullopt);
    setCloneOffset(std::nullopt);
    setDustView({});

    // So does the viewer, but for the rendered images, which stay until the
    // new frame's first render replaces them.
    setScan(nullptr);
    setAnalysisKey(std::nullopt);
    setInfo(std::nullopt);
    resetZoomTile();
    setLoading(true);
    setError(std::nullopt);

    // The latest selection wins: a running decode hands over to it.
    setWantedDecode(frame);
    if (!decoding_) startDecode(frame);
    else stopUnwantedDecode();
}

void RollStore::preloadHitThumbnails(int index) {
    if (!roll_ || !roll_->isResults() || resultHits_.size() != roll_->frames().size()) return;
    const int hits = static_cast<int>(resultHits_.size());
    const int first = std::max(0, index - hitWindow);
    const int end = std::min(index + hitWindow + 1, hits);
    // A copy: loading a thumbnail may come back to the list.
    const HitList window(resultHits_.begin() + first, resultHits_.begin() + std::max(first, end));
    for (const std::shared_ptr<SearchHit>& hit : window) loadThumbnail(hit);
}

void RollStore::step(int delta) {
    if (!roll_) return;
    const long long wanted = static_cast<long long>(selected_) + delta;
    const long long last = frameCount(*roll_) - 1;
    const int target = static_cast<int>(std::max(0LL, std::min(wanted, last)));
    // Past the first or last frame the step stays where it is: the frame
    // shown is not opened again (nor its dust marks and zoom tile lost).
    if (delta != 0 && target == selected_ && frame()) return;
    select(target);
}

void RollStore::click(int index, Qt::KeyboardModifiers modifiers) {
    if (!roll_ || index < 0 || index >= frameCount(*roll_)) return;
    const FrameList& frames = roll_->frames();
    const QString file = frames[static_cast<std::size_t>(index)]->file();

    if (modifiers.testFlag(Qt::ControlModifier)) {
        TextSet selection = selection_;
        if (selection.contains(file) && selection.size() >= 2) {
            selection.remove(file);
            setSelection(std::move(selection));
            return;
        }
        selection.insert(file);
        setSelection(std::move(selection));
        select(index);
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        const int count = frameCount(*roll_);
        const int anchor = selected_ >= 0 && selected_ < count ? selected_ : index;
        TextSet selection = selection_;
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            selection.insert(frames[static_cast<std::size_t>(i)]->file());
        setSelection(std::move(selection));
        select(index);
        return;
    }
    setSelection(TextSet{file});
    select(index);
}

void RollStore::selectAll() {
    TextSet all;
    if (roll_)
        for (const std::shared_ptr<Frame>& frame : roll_->frames()) all.insert(frame->file());
    setSelection(std::move(all));
}

FrameList RollStore::selectedFrames() const {
    FrameList chosen;
    if (!roll_) return chosen;
    for (const std::shared_ptr<Frame>& frame : roll_->frames())
        if (selection_.contains(frame->file())) chosen.push_back(frame);
    return chosen;
}

bool RollStore::handleKey(QStringView key, bool toSelection) {
    // One character: one code point, or one surrogate pair.
    const QList<uint> points = key.toUcs4();
    if (points.size() != 1) return false;
    const int value = QChar::digitValue(static_cast<char32_t>(points.front()));
    if (value < 0 || value > 9) return false;
    if (value <= 5) {
        if (toSelection)
            rateSelection(value);
        else if (const std::shared_ptr<Frame> current = frame())
            setRating(value, *current);
        return true;
    }
    const ColorLabel label = keyLabels[static_cast<std::size_t>(value - 6)];
    if (toSelection)
        labelSelection(label);
    else
        toggleLabel(label);
    return true;
}

void RollStore::clearViewer() {
    setSelected(0);
    setScan(nullptr);
    setInfo(std::nullopt);
    forgetPictures(*this);
    setError(std::nullopt);
    setLoading(false);
    resetZoomTile();
    setSelection({});
}
