/*
 * Turns healing values into the text and numbers shown for them and, for the feather, back into
 * the stored form. The functions keep no state and depend only on their arguments. Spot radii are
 * stored relative to the scan's size, and longEdge() gives the factor that turns them into pixels.
 */
#include "app/inspector/HealText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace HealText {

float longEdge(const std::optional<CorvelCore::ScanInfo>& info) {
    // With no scan information the factor is 1, which leaves a multiplied value unchanged.
    if (!info) return 1.0F;
    return static_cast<float>(std::max(info->width, info->height));
}

float shownFeather(const std::optional<float>& feather) {
    return feather ? *feather * 100.0F : 50.0F;
}

// Counterpart of shownFeather(), which shows an absent value as 50. Here 30 is stored as 0.3,
// while exactly 50 is stored as absent, so a stored 0.5 also comes back as absent after a round
// trip.
std::optional<float> storedFeather(float shown) {
    if (shown == 50.0F) return std::nullopt;
    return shown / 100.0F;
}

long long whole(double value) {
    // Halves round away from zero, so 12.5 becomes 13.
    return std::llround(value);
}

QString marksHeader(int marks) {
    return (marks == 1 ? u"%1 likely speck marked"_s : u"%1 likely specks marked"_s).arg(marks);
}

QString healMarksTitle(int marks) {
    return (marks == 1 ? u"Heal %1 Marked Spot"_s : u"Heal %1 Marked Spots"_s).arg(marks);
}

QString capNote(int cap) {
    return u"The search stops at %1 marks. Heal the marks that are dust, then click Find Likely Dust again for "
           "more: it skips specks already healed."_s.arg(cap);
}

QString markedAtNote(float markedAt, float sensitivity) {
    return u"Marked at Sensitivity %1. Find Again marks at %2 instead."_s.arg(whole(markedAt)).arg(whole(sensitivity));
}

QString spotsTitle(int spots, int marks) {
    if (marks == 0) return u"Spots (%1)"_s.arg(spots);
    return u"Spots (%1 healed, %2 marked)"_s.arg(spots).arg(marks);
}

QString moreMarked(int more) {
    return QString::number(more) + u" more marked on the photo."_s;
}

// A spot with a fill is a heal, one without is a clone, and two or more path points make it a
// stroke. A radius of 0.004 with an edge of 6000 reads as 24 px.
QString spotDetail(const CorvelCore::Spot& spot, float edge) {
    QString text = spot.fill ? u"Heal"_s : u"Clone"_s;
    if (spot.path.size() >= 2) text += u" stroke"_s;
    return text + u" · "_s + QString::number(whole(double(spot.radius) * double(edge))) + u" px"_s;
}

QString spotHint(bool fill) {
    QString text = u"Drag it on the photo to move it, its knob to resize it"_s;
    if (!fill) text += u", its dashed circle to copy from elsewhere"_s;
    return text + u". Delete removes it."_s;
}

QString spotRadiusHelp(const CorvelCore::Spot& spot) {
    // The same two-point test as in spotDetail(), so both texts agree on what counts as a stroke.
    if (spot.path.size() >= 2) return u"Half this stroke's width, in pixels of the scan. [ and ] change it too."_s;
    return u"This spot's radius: from its center to its edge, in pixels of the scan. [ and ] or its knob on the "
           "photo change it too."_s;
}

}  // namespace HealText
