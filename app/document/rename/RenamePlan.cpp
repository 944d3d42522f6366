/*
 * Turns chosen frames into file moves, each function working on the result of the one before:
 * targets picks frames, plan adds twins and gives names, changes keeps the names that differ, and
 * withCompanions adds sidecars. Stems tie the steps together: in lower case they group twins under
 * one number, and in their own spelling they build the sidecar names. No state is kept between
 * calls.
 */
#include "app/document/rename/RenamePlan.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace Rename {

namespace {

// Spaces and tabs of every kind, but not line breaks.
bool isHorizontalBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Holds the sum at the limit of the type where plain signed addition would overflow, which is
// undefined. Overflow needs both values to have the same sign, so the sign of b alone tells which
// limit was passed.
std::int64_t plusSaturated(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

QString lowerStem(const Frame& frame) {
    return stem(frame.fileName()).toString().toLower();
}

}  // namespace

// The result is a view into the caller's text and must not outlive it. Only the last dot counts:
// "a.b.CR3" gives "a.b", and ".jpg" gives an empty stem.
QStringView stem(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

std::optional<QStringView> extension(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return std::nullopt;
    // A name ending in a dot gives an empty extension, not nothing, so plan keeps that dot in the
    // new name.
    return name.mid(dot + 1);
}

QString trimmedBase(QStringView base) {
    qsizetype first = 0;
    qsizetype end = base.size();
    while (first < end && isHorizontalBlank(base[first])) ++first;
    while (end > first && isHorizontalBlank(base[end - 1])) --end;
    return base.mid(first, end - first).toString();
}

QString numbered(std::int64_t number, std::int64_t digits) {
    // The picker offers 2 to 4; anything stored beyond reason is held in.
    const int width = static_cast<int>(std::clamp<std::int64_t>(digits, 0, 64));
    // With 3 digits, 7 becomes "007" and 1234 stays "1234"; a minus sign counts towards the width,
    // so -5 becomes "-05".
    return QString::asprintf("%0*lld", width, static_cast<long long>(number));
}

FrameList targets(const Roll* roll, const QSet<QString>& selection) {
    if (roll == nullptr || roll->projectID() || roll->isResults()) return {};
    if (selection.size() < 2) return roll->frames();
    FrameList selected;
    // Walks the roll and not the selection, because a QSet has no order of its own; selected paths
    // that aren't in the roll drop out here.
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        if (selection.contains(frame->file())) selected.push_back(frame);
    return selected;
}

RenamePlan plan(const Roll* roll, const FrameList& targets, QStringView base, std::int64_t start, std::int64_t digits) {
    FrameList frames = targets;
    if (roll != nullptr) {
        // Twins have to join even when only one of them was chosen, or a RAW file and its JPEG
        // would end up with different stems. The set of files keeps a frame that is already a
        // target from being added twice.
        QSet<QString> stems;
        QSet<QString> files;
        for (const std::shared_ptr<Frame>& frame : targets) {
            stems.insert(lowerStem(*frame));
            files.insert(frame->file());
        }
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            if (!files.contains(frame->file()) && stems.contains(lowerStem(*frame))) {
                files.insert(frame->file());
                frames.push_back(frame);
            }
    }
    // Stable, so frames with equal numbers keep their order, targets ahead of the twins appended
    // above.
    std::stable_sort(
        frames.begin(), frames.end(),
        [](const std::shared_ptr<Frame>& a, const std::shared_ptr<Frame>& b) { return a->number() < b->number(); });

    const QString prefix = trimmedBase(base) + u'_';
    QHash<QString, std::int64_t> numbers;
    RenamePlan items;
    items.reserve(frames.size());
    for (const std::shared_ptr<Frame>& frame : frames) {
        const QString name = frame->fileName();
        const QString key = stem(name).toString().toLower();
        auto found = numbers.constFind(key);
        // The map's size before the insertion is the count of stems met so far. With start 5,
        // A.CR3 and A.JPG both get 5 and B.CR3 gets 6.
        if (found == numbers.cend()) found = numbers.insert(key, plusSaturated(start, numbers.size()));
        QString newName = prefix + numbered(*found, digits);
        if (const std::optional<QStringView> ext = extension(name)) newName += u'.' + ext->toString();
        items.push_back({frame, std::move(newName)});
    }
    return items;
}

FileMoves changes(const RenamePlan& plan) {
    FileMoves moves;
    for (const RenamePlanItem& item : plan) {
        const QString current = item.frame->fileName();
        // Compared exactly, so a name that changes only in letter case still counts as a move.
        if (current != item.name) moves.push_back({current, item.name});
    }
    return moves;
}

FileMoves withCompanions(const FileMoves& moves, const QSet<QString>& existing) {
    QSet<QString> used;
    FileMoves result;
    // All primary sources are claimed before a companion is looked for, so a file that is moved in
    // its own right can't be moved again as a sidecar.
    for (const FileMove& move : moves) {
        const QString key = move.from.toLower();
        if (used.contains(key)) continue;
        used.insert(key);
        result.push_back(move);
    }
    auto take = [&](QString from, QString to) {
        if (!existing.contains(from)) return;
        const QString key = from.toLower();
        if (used.contains(key)) return;
        used.insert(key);
        result.push_back({std::move(from), std::move(to)});
    };
    // For IMG_1.CR3 becoming trip_001.CR3, IMG_1.xmp goes to trip_001.xmp and IMG_1.CR3.xmp to
    // trip_001.CR3.xmp. Twins ask for the same stem sidecar; the first one takes it and the second
    // finds its key used.
    for (const FileMove& move : moves) {
        const QString oldStem = stem(move.from).toString();
        const QString newStem = stem(move.to).toString();
        for (const QString& suffix : {u"xmp"_s, u"XMP"_s}) {
            take(oldStem + u'.' + suffix, newStem + u'.' + suffix);
            take(move.from + u'.' + suffix, move.to + u'.' + suffix);
        }
        take(move.from + u".corvel.json"_s, move.to + u".corvel.json"_s);
    }
    return result;
}

}  // namespace Rename
