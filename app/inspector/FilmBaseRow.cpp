/*
 * Shows where a frame's film base comes from and offers the way back to the automatic one.
 * status() turns a base setting and an analysis into text, symbol, warning flag and tooltip
 * without touching any widget; sync() feeds it the frame's current values and applies the result.
 * Reset changes the setting through the store and leaves the labels alone; the row follows when
 * the frame or the store signals a change.
 */
#include "app/inspector/FilmBaseRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/BaseSwatch.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::AnalysisWarning;
using CorvelCore::BaseSetting;

namespace {

constexpr int statusPixels = 11;

}  // namespace

// The setting is looked at before the analysis, so a base from the roll or one picked by hand is
// reported as such even if the analysis found no border. The warning can therefore appear only
// when the base is neither of these. In that case a missing analysis gives a bare "Auto" without
// symbol or tooltip, and otherwise the presence of noFilmBorder decides between the last two
// results.
FilmBaseRow::Status FilmBaseRow::status(const BaseSetting& base, const std::optional<CorvelCore::Analysis>& analysis) {
    if (std::holds_alternative<BaseSetting::Values>(base.value))
        return {u"Roll base"_s, std::nullopt, false,
                u"The film base Analyze Roll measured across the roll. Reset measures this frame's own border "
                "again."_s};
    if (std::holds_alternative<BaseSetting::Rect>(base.value))
        return {u"Picked by hand"_s, std::nullopt, false,
                u"Measured on an area picked by hand. Reset measures the border automatically again."_s};
    if (!analysis) return {u"Auto"_s, std::nullopt, false, {}};
    const auto& warnings = analysis->warnings;
    if (std::find(warnings.begin(), warnings.end(), AnalysisWarning::noFilmBorder) != warnings.end())
        return {u"No border found"_s, u"exclamationmark.triangle"_s, true,
                u"No clean film border in this frame. Analyze Roll to borrow the base from frames that have one."_s};
    return {u"Sampled from border"_s, u"checkmark"_s, false,
            u"Measured on this frame's own border. Analyze Roll can give the whole roll one base."_s};
}

FilmBaseRow::FilmBaseRow(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The black is only a starting value: sync(), at the end of this constructor, sets the real
    // colour or hides the swatch.
    swatch_ = new BaseSwatch({0, 0, 0}, this);
    swatch_->setObjectName(u"baseSwatch"_s);
    line->addWidget(swatch_, 0, Qt::AlignVCenter);

    // The status: an optional symbol and the text, as one label would.
    auto* status = new QWidget(this);
    status->setObjectName(u"baseStatus"_s);
    auto* statusLine = new QHBoxLayout(status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->setSpacing(4);
    statusSymbol_ = new QLabel(status);
    statusSymbol_->setFixedSize(statusPixels, statusPixels);
    statusLine->addWidget(statusSymbol_, 0, Qt::AlignVCenter);
    statusText_ = textLabel({}, statusPixels, Theme::secondary(), status);
    statusText_->setObjectName(u"baseStatusText"_s);
    statusLine->addWidget(statusText_, 0, Qt::AlignVCenter);
    line->addWidget(status, 0, Qt::AlignVCenter);
    line->addStretch(1);

    auto* reset = new QPushButton(u"Reset"_s, this);
    reset->setObjectName(u"baseReset"_s);
    reset->setFlat(true);
    reset->setFont(Theme::font(11));
    reset->setCursor(Qt::ArrowCursor);
    reset->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    QPalette palette = reset->palette();
    palette.setColor(QPalette::ButtonText, Theme::accent());
    reset->setPalette(palette);
    reset->setToolTip(u"Measures the film base on this frame's own border again. "_s + Inspector::undoesIt());
    // Replaces the base's value alone; the other settings stay as they are.
    connect(reset, &QAbstractButton::clicked, this,
            [this] { store_.update([](CorvelCore::ConversionSettings& s) { s.base.value = BaseSetting::Auto{}; }); });
    reset_ = reset;
    line->addWidget(reset_, 0, Qt::AlignVCenter);

    connect(frame_.get(), &Frame::settingsChanged, this, &FilmBaseRow::sync);
    connect(frame_.get(), &Frame::analysisChanged, this, &FilmBaseRow::sync);
    // The swatch's colour is worked out by the store, so the store's scan and selection signals
    // refresh the row as well as the frame's own.
    connect(&store_, &RollStore::scanChanged, this, &FilmBaseRow::sync);
    connect(&store_, &RollStore::selectedChanged, this, &FilmBaseRow::sync);
    sync();
}

BaseSwatch* FilmBaseRow::swatch() const {
    // isHidden() reflects the swatch's own state as set by sync(). isVisible() would also be false
    // while a parent or the window isn't shown, and would make a swatch that has a colour come
    // back as null.
    return swatch_->isHidden() ? nullptr : swatch_;
}

void FilmBaseRow::sync() {
    const std::optional<CorvelCore::Rgb> colour = store_.baseSwatch(*frame_);
    if (colour) swatch_->setColour(*colour);
    swatch_->setVisible(colour.has_value());

    const CorvelCore::ConversionSettings& settings = frame_->settings();
    shown_ = status(settings.base, frame_->analysis());
    const QColor ink = shown_.warn ? Theme::warn() : Theme::secondary();
    statusText_->setText(shown_.text);
    setTextColour(statusText_, ink);
    if (shown_.symbol)
        statusSymbol_->setPixmap(Symbols::pixmap(*shown_.symbol, statusPixels, ink, devicePixelRatioF()));
    // A hidden label takes no room in the layout, so a status without a symbol starts at the left
    // of its group. The label may keep its old pixmap, which stays unseen until a new symbol
    // replaces it.
    statusSymbol_->setVisible(shown_.symbol.has_value());
    // Set on the widget around both labels, so hovering over the symbol or the text shows it.
    // Empty help clears the tooltip of the status before.
    statusText_->parentWidget()->setToolTip(shown_.help);
    reset_->setVisible(!std::holds_alternative<BaseSetting::Auto>(settings.base.value));
}
