#include "app/document/Frame.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<QStringView, 5> labelNames{u"red", u"yellow", u"green", u"blue", u"purple"};

}  // namespace

QString colorLabelName(ColorLabel label) {
    return labelNames.at(static_cast<std::size_t>(label)).toString();
}

std::optional<ColorLabel> colorLabelNamed(QStringView name) {
    for (std::size_t i = 0; i < labelNames.size(); ++i)
        if (name == labelNames.at(i))
            return static_cast<ColorLabel>(i);
    return std::nullopt;
}

Frame::Frame(QString file, CorvelCore::ConversionSettings settings, QObject* parent)
    : QObject(parent), file_(std::move(file)), settings_(std::move(settings)) {}

QString Frame::fileName() const {
    return QFileInfo(file_).fileName();
}

void Frame::setCatalogID(std::optional<QString> id) {
    if (id == catalogID_)
        return;
    catalogID_ = std::move(id);
    emit catalogIDChanged();
}

void Frame::setSettings(const CorvelCore::ConversionSettings& settings) {
    if (settings == settings_)
        return;
    settings_ = settings;
    emit settingsChanged();
}

void Frame::setUserEdited(bool edited) {
    if (edited == userEdited_)
        return;
    userEdited_ = edited;
    emit userEditedChanged();
}

void Frame::setRating(int rating) {
    rating = std::clamp(rating, 0, 5);
    if (rating == rating_)
        return;
    rating_ = rating;
    emit ratingChanged();
}

void Frame::setLabel(std::optional<ColorLabel> label) {
    if (label == label_)
        return;
    label_ = label;
    emit labelChanged();
}

void Frame::setUnsaved(bool unsaved) {
    if (unsaved == unsaved_)
        return;
    unsaved_ = unsaved;
    emit unsavedChanged();
}
