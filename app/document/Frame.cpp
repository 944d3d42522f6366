/*
 * Holds the parts of a frame that do more than store a value: construction, the check that an
 * analysis still fits the settings, and the two setters with rules of their own.
 */
#include "app/document/Frame.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

#include "client/Engine.h"

Frame::Frame(QString file, int number, CorvelCore::ConversionSettings settings, bool confirmed, QObject* parent)
    : QObject(parent), file_(std::move(file)) {
    number_ = number;
    settings_ = std::move(settings);
    settingsConfirmed_ = confirmed;
}

Frame::Frame(QString file, CorvelCore::ConversionSettings settings, QObject* parent)
    : Frame(std::move(file), 0, std::move(settings), false, parent) {}

QString Frame::fileName() const {
    return QFileInfo(file_).fileName();
}

std::optional<CorvelCore::Analysis> Frame::currentAnalysis() const {
    // Compared at each call, so settings changed and then changed back make the stored analysis
    // current again.
    if (!analysisFor_ || CorvelCore::analysisKey(settings_) != *analysisFor_)
        return std::nullopt;
    return analysis_;
}

const CorvelCore::ConversionSettings& Frame::defaultSettings() {
    static const CorvelCore::ConversionSettings defaults = CorvelCore::defaultSettings();
    return defaults;
}

void Frame::setAnalysis(std::optional<CorvelCore::Analysis> analysis) {
    const bool cleared = !analysis;
    if (Observed::assign(analysis_, std::move(analysis)))
        emit analysisChanged();
    // Runs even when the analysis was empty already, so no key is left without one.
    if (cleared)
        setAnalysisFor(std::nullopt);
}

void Frame::setRating(int rating) {
    if (Observed::assign(rating_, std::clamp(rating, 0, 5)))
        emit ratingChanged();
}
