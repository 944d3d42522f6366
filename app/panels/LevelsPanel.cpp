/*
 * Builds five slider rows over one channel's levels and keeps them in step with the frame. A row
 * isn't tied to a channel: at each read or write it asks for a fresh binding, which follows
 * channel_ at that moment, so switching channel needs only a re-read. An edit goes from the row
 * through the 0 to 255 conversion, where the row has one, into the store's update. The frame is
 * fixed at construction while writes go to the store's current frame, so the two must be the same
 * while the panel is in use.
 */
#include "app/panels/LevelsPanel.h"

#include <QVBoxLayout>
#include <cmath>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;
using CorvelCore::Adjustments;
using CorvelCore::ConversionSettings;
using CorvelCore::Levels;
using CorvelCore::LevelsSet;

namespace {

// The levels of a channel inside the settings.
Levels LevelsSet::*channelLevels(Channel channel) {
    // There is no default case: rgb leaves the switch and gets the levels common to the channels.
    switch (channel) {
        case Channel::red:
            return &LevelsSet::red;
        case Channel::green:
            return &LevelsSet::green;
        case Channel::blue:
            return &LevelsSet::blue;
        case Channel::rgb:
            break;
    }
    return &LevelsSet::rgb;
}

// Range, step and default are in the units the slider shows: White's default of 255 stands for a
// stored 1.0, while gamma's 1 is stored as 1.
struct LevelsRow {
    QString label;
    LevelsPanel::Field field;
    bool scaled;
    float lower;
    float upper;
    float step;
    const char* format;
    float defaultValue;
    QString help;
};

}  // namespace

LevelsPanel::LevelsPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    channelChoice_ = Panels::channelChoice(
        channel_,
        u"RGB sets the levels of all channels together. Red, Green or Blue sets one, to correct a cast in the "
        "shadows or highlights."_s,
        this);
    connect(channelChoice_, &Segmented::chosen, this, [this](const QVariant& value) {
        if (const auto channel = Panels::channelFromRaw(value.toInt()))
            setChannel(*channel);
    });
    column->addWidget(channelChoice_);

    const LevelsRow table[] = {
        {u"Black"_s, &Levels::inBlack, true, 0, 254, 1, "%.0f", 0,
         u"The input level that becomes black. Raise it for deeper blacks; everything darker turns pure black."_s},
        {u"Midtones"_s, &Levels::gamma, false, 0.2F, 5, 0.01F, "%.2f", 1,
         u"Above 1 brightens the middle tones, below 1 darkens them; black and white stay where they are."_s},
        {u"White"_s, &Levels::inWhite, true, 1, 255, 1, "%.0f", 255,
         u"The input level that becomes white. Lower it for brighter highlights; everything brighter turns pure "
         "white."_s},
        {u"Output Black"_s, &Levels::outBlack, true, 0, 255, 1, "%.0f", 0,
         u"Lifts the darkest tone above black, for a faded, matte print look."_s},
        {u"Output White"_s, &Levels::outWhite, true, 0, 255, 1, "%.0f", 255,
         u"Brings the brightest tone down from pure white, for softer highlights."_s},
    };
    const char* names[] = {"black", "midtones", "white", "outputBlack", "outputWhite"};
    // table and names are matched by position, so both need an entry for each row. The lambdas
    // copy the row, because table is gone once the constructor returns.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const LevelsRow& row = table[i];
        // The binding follows the channel chosen at the time of each read
        // and write.
        Panels::Binding<float> shown{
            [this, row] { return (row.scaled ? scaled(binding(row.field)) : binding(row.field)).read(); },
            [this, row](float value) {
                (row.scaled ? scaled(binding(row.field)) : binding(row.field)).write(value);
            },
        };
        rows_[i] = new SettingRow({.label = row.label,
                                   .lower = row.lower,
                                   .upper = row.upper,
                                   .step = row.step,
                                   .format = QString::fromLatin1(row.format),
                                   .gradient = std::nullopt,
                                   .defaultValue = row.defaultValue},
                                  std::move(shown), row.help, this);
        rows_[i]->setObjectName(QString::fromLatin1(names[i]));
        column->addWidget(rows_[i]);
    }

    connect(frame_.get(), &Frame::settingsChanged, this, &LevelsPanel::sync);
}

void LevelsPanel::setChannel(Channel channel) {
    // channel_ has to change before sync(), since the rows read through it.
    channel_ = channel;
    channelChoice_->setSelection(Panels::rawValue(channel));
    sync();
}

Panels::Binding<float> LevelsPanel::binding(Field field) const {
    // The channel is fixed in the path here: a binding taken before setChannel() keeps pointing at
    // the old channel.
    const auto levels = Panels::then(
        Panels::then(&ConversionSettings::adjustments, &Adjustments::levels), channelLevels(channel_));
    return Panels::settingBinding(store_, frame_, Panels::then(levels, field));
}

Panels::Binding<float> LevelsPanel::scaled(Panels::Binding<float> inner) {
    // Setting 100 stores about 0.39216, which times 255 rounds back to 100. A stored 0.5 gives
    // 127.5 and shows as 128, but stays 0.5 until something is written.
    return {
        [read = inner.read] { return static_cast<float>(std::round(static_cast<double>(read()) * 255.0)); },
        [write = inner.write](float value) { write(value / 255.0F); },
    };
}

void LevelsPanel::sync() {
    for (SettingRow* row : rows_)
        row->sync();
}
