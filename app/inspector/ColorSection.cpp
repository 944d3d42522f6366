/*
 * Builds the colour controls of one frame and keeps them matched to its settings. The click
 * handlers here only write to the store and leave the widgets alone. The widgets change in sync,
 * run when the frame reports new settings, and in syncEyedropper, run when the store's pick mode
 * changes, so a change made elsewhere shows in the same way. The constructor ends by calling both,
 * since the balance name, visibility and enabled states are set nowhere else. The static functions
 * decide from the settings alone which controls apply.
 */
#include "app/inspector/ColorSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Labels.h"
#include "app/widgets/SystemColors.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::BalanceMode;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

ColorSection::ColorSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent)
    : PanelSection(u"Color"_s, expanded, nullptr, new QWidget, parent), store_(store), frame_(std::move(frame)) {
    QWidget* body = content();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The white balance: its name, the Reset of a picked gray, the
    // eyedropper.
    auto* balance = new QHBoxLayout;
    balance->setSpacing(10);
    auto* label = new QLabel(u"White Balance"_s, body);
    label->setFont(Theme::font(12));
    label->setFixedWidth(100);
    setTextColour(label, Theme::secondary());
    balance->addWidget(label);
    name_ = new QLabel(body);
    name_->setObjectName(u"whiteBalanceName"_s);
    name_->setFont(Theme::font(11));
    setTextColour(name_, Theme::text());
    balance->addWidget(name_);
    balance->addStretch(1);
    auto* reset = new QPushButton(u"Reset"_s, body);
    reset->setObjectName(u"neutralReset"_s);
    reset->setFlat(true);
    reset->setFont(Theme::font(11));
    reset->setCursor(Qt::ArrowCursor);
    reset->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    setTextColour(reset, Theme::accent());
    reset->setToolTip(u"Forgets the picked gray: back to the automatic balance. "_s + Inspector::undoesIt());
    // Clears only the picked gray. The update names no frame, so the store decides which one it
    // reaches, while this section reads from frame_.
    connect(reset, &QAbstractButton::clicked, this,
            [this] { store_.update([](ConversionSettings& s) { s.neutralPoint.reset(); }); });
    reset_ = reset;
    balance->addWidget(reset_);
    eyedropper_ = new IconButton(u"eyedropper"_s, QString(), false, std::nullopt, body);
    eyedropper_->setObjectName(u"eyedropper"_s);
    // Asks for the opposite of the store's mode; the button's active look waits for
    // eyedropperChanged, so it also follows when the mode ends elsewhere.
    connect(eyedropper_, &QAbstractButton::clicked, this, [this] { store_.setEyedropper(!store_.eyedropper()); });
    balance->addWidget(eyedropper_);
    column->addLayout(balance);

    // The balance rows and Saturation.
    struct BalanceRow {
        QString label;
        // A pointer to member, so that one loop can bind each row to its own float in the
        // settings.
        float ConversionSettings::*field;
        std::optional<QList<QColor>> gradient;
    };
    // The order matters: sync treats the first three rows as balance rows and passes their index
    // to balanceHelp, so Saturation must stay last.
    const BalanceRow table[] = {
        {u"Cyan – Red"_s, &ConversionSettings::cyanRed, QList<QColor>{SystemColors::cyan, SystemColors::red}},
        {u"Magenta – Green"_s, &ConversionSettings::magentaGreen,
         QList<QColor>{QColor::fromRgbF(0.9f, 0.3f, 0.9f), SystemColors::green}},
        {u"Yellow – Blue"_s, &ConversionSettings::yellowBlue, QList<QColor>{SystemColors::yellow, SystemColors::blue}},
        {u"Saturation"_s, &ConversionSettings::saturation, std::nullopt},
    };
    // Matched to the table by position; both need an entry for each of the four slots in rows_,
    // since the loop runs over that array.
    const char* names[] = {"cyanRed", "magentaGreen", "yellowBlue", "saturation"};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The help passed here describes Saturation; on the three balance rows sync replaces it.
        rows_[i] = new SettingRow({.label = table[i].label,
                                   .lower = -100,
                                   .upper = 100,
                                   .step = 1,
                                   .format = u"%+.0f"_s,
                                   .gradient = table[i].gradient,
                                   .defaultValue = 0},
                                  Inspector::setting(store_, frame_, table[i].field),
                                  u"Makes every color stronger or weaker; −100 is black and white. To change one "
                                  "color, use HSL."_s,
                                  body);
        rows_[i]->setObjectName(QString::fromLatin1(names[i]));
        column->addWidget(rows_[i]);
    }

    // Auto Color shows 25 until the user sets a value, and writing never
    // clears the field.
    const std::shared_ptr<const Frame> shown = frame_;
    // The binding is written by hand because the field is optional and the reader has to supply
    // the fallback. A stored 0 shows as 0; only an absent value becomes 25.
    autoColor_ = new SettingRow(
        {.label = u"Auto Color"_s,
         .lower = 0,
         .upper = 100,
         .step = 1,
         .format = u"%.0f%%"_s,
         .gradient = std::nullopt,
         .defaultValue = standardAutoColor},
        {[shown] { return shown->settings().autoColor.value_or(standardAutoColor); },
         [this](float value) { store_.update([value](ConversionSettings& s) { s.autoColor = value; }); }},
        u"How far each frame moves toward a neutral balance on its own. Low keeps the "
        "light's color (a tungsten scene stays warm); the eyedropper replaces it."_s,
        body);
    autoColor_->setObjectName(u"autoColor"_s);
    column->addWidget(autoColor_);

    connect(frame_.get(), &Frame::settingsChanged, this, &ColorSection::sync);
    connect(&store_, &RollStore::eyedropperChanged, this, &ColorSection::syncEyedropper);
    sync();
    syncEyedropper();
}

void ColorSection::sync() {
    const ConversionSettings& settings = frame_->settings();
    name_->setText(Inspector::whiteBalanceName(settings));
    name_->setToolTip(Inspector::whiteBalanceHelp(settings));
    reset_->setVisible(settings.neutralPoint.has_value());
    eyedropper_->setToolTip(Inspector::eyedropperHelp(settings));
    eyedropper_->setEnabled(eyedropperEnabled(settings));
    // Black and white hides all four rows, Saturation included. They are still synced while
    // hidden, so they hold current values when they reappear.
    const bool colour = settings.filmType != FilmType::blackAndWhite;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->setVisible(colour);
        rows_[i]->sync();
        if (i < 3) rows_[i]->setToolTip(balanceHelp(int(i), settings));
    }
    autoColor_->setVisible(hasAutoColor(settings));
    // With a gray picked the row stays in place but cannot be moved until the gray is reset.
    autoColor_->setEnabled(!settings.neutralPoint.has_value());
    autoColor_->sync();
}

void ColorSection::syncEyedropper() {
    eyedropper_->setActive(store_.eyedropper());
}

// All three conditions must hold: a colour negative on process 1, or one on process 2 with
// autoLevels, has no row.
bool ColorSection::hasAutoColor(const ConversionSettings& settings) {
    return settings.filmType == FilmType::colorNegative && settings.processVersion >= 2 &&
           settings.balance == BalanceMode::filmBorder;
}

bool ColorSection::eyedropperEnabled(const ConversionSettings& settings) {
    // Colour negatives and black and white are settled inside the switch. Slides and positives
    // leave it for the version test, so a slide gets false on process 2 and true on process 3.
    switch (settings.filmType) {
        case FilmType::colorNegative:
            return true;
        case FilmType::blackAndWhite:
            return false;
        case FilmType::slide:
        case FilmType::positive:
            break;
    }
    return settings.processVersion >= 3;
}

QString ColorSection::balanceHelp(int row, const ConversionSettings& settings) {
    static const QString towards[] = {u"cyan or red"_s, u"magenta or green"_s, u"yellow or blue"_s};
    // Clamped so that an index outside the table still gives a text: -1 reads as row 0 and 7 as
    // row 2.
    const QString& toward = towards[std::clamp(row, 0, 2)];
    if (settings.filmType == FilmType::slide || settings.filmType == FilmType::positive)
        return u"Shifts the whole frame toward %1, up to half a stop in one color (about 15 CC) at the ends. Use it "
               "to clear a cast."_s.arg(toward);
    return u"Shifts the whole frame toward %1, like color-enlarger filtration (about 30 CC at the ends). Use it to "
           "clear a cast the automatic balance leaves."_s.arg(toward);
}
