/*
 * Builds a foldable group of conversion settings whose rows read from one frame and write through
 * the store. A change in a row does not touch the other rows directly: it goes to the store, and
 * the frame's settingsChanged signal then runs a sync that refreshes values, visibility and help
 * texts together. Folding takes a similar path through the layout store, whose currentChanged
 * signal shows or hides the body and turns the chevron. The auto exposure row is the one that gets
 * replaced during the widget's life, because its default depends on the film type.
 */
#include "app/inspector/AdvancedConversion.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTransform>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/InspectorRow.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/Labels.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::BalanceMode;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// Decides whether the auto exposure and clip rows are shown and which wording the help texts use.
// Slide and positive both give false, though they differ in the border buffer row and the foot
// note.
bool negativeLike(FilmType type) {
    return type == FilmType::colorNegative || type == FilmType::blackAndWhite;
}

QPushButton* plainButton(const QString& title, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(Theme::font(11));
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    QPalette palette = button->palette();
    // The style sheet names no text colour, so the label takes the one set in the palette here.
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    return button;
}

// A child of the header button that leaves the clicks to it.
template <class Widget>
Widget* passClicks(Widget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

}  // namespace

// The frame pointer is moved into frame_, so the body must use frame_ and not the emptied
// parameter. Sharing ownership keeps the frame alive as long as this widget, which the rows'
// callbacks and the signal connection rely on.
AdvancedConversion::AdvancedConversion(RollStore& store, LayoutStore& layout, std::shared_ptr<Frame> frame,
                                       QWidget* parent)
    : QWidget(parent), store_(store), layout_(layout), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The header: chevron, title, the "Changed" badge, the whole row one
    // button.
    auto* header = new QPushButton(this);
    header->setObjectName(u"advancedHeader"_s);
    header->setFlat(true);
    header->setCursor(Qt::ArrowCursor);
    header->setStyleSheet(u"QPushButton{border:none;padding:0;text-align:left;}"_s);
    header->setContentsMargins(0, 2, 0, 0);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 2, 0, 0);
    headerLine->setSpacing(5);
    chevron_ = passClicks(new QLabel(header));
    chevron_->setFixedSize(8, 8);
    headerLine->addWidget(chevron_, 0, Qt::AlignVCenter);
    headerLine->addWidget(passClicks(textLabel(u"Advanced"_s, 11, Theme::secondary(), header, QFont::Medium)), 0,
                          Qt::AlignVCenter);
    badge_ = passClicks(textLabel(u"Changed"_s, 9, Theme::accent(), header, QFont::DemiBold));
    badge_->setObjectName(u"changedBadge"_s);
    badge_->setContentsMargins(5, 1, 5, 1);
    badge_->setToolTip(u"Some settings here differ from the defaults. Reset, at the bottom, puts them back."_s);
    QColor badgeGround = Theme::accent();
    badgeGround.setAlphaF(0.25F);
    // HexArgb keeps the alpha in the colour's name; the plain name() form would drop it and paint
    // the badge in solid accent colour.
    badge_->setStyleSheet(u"QLabel{background:%1;border-radius:6px;}"_s.arg(badgeGround.name(QColor::HexArgb)));
    headerLine->addWidget(badge_, 0, Qt::AlignVCenter);
    headerLine->addStretch(1);
    // A QPushButton takes its size hint from its own text and icon, not from a layout placed
    // inside it. This one has neither, so the height its labels need is set by hand.
    header->setMinimumHeight(headerLine->sizeHint().height() + 2);
    // A click only stores the flipped state. The body and chevron follow in syncOpen, so a change
    // to the section made elsewhere in the layout store takes the same path.
    connect(header, &QAbstractButton::clicked, this,
            [this] { layout_.setSection(QString::fromLatin1(sectionKey), !open()); });
    header_ = header;
    column->addWidget(header_);

    // The body, indented.
    body_ = new QWidget(this);
    body_->setObjectName(u"advancedBody"_s);
    auto* rows = new QVBoxLayout(body_);
    rows->setContentsMargins(12, 0, 0, 0);
    rows->setSpacing(10);

    method_ = textLabel(u"Modern (Balanced)"_s, 11, Theme::text(), nullptr);
    method_->setObjectName(u"method"_s);
    methodRow_ = Inspector::labelledRow(u"Method"_s, method_, body_);
    rows->addWidget(methodRow_);

    balance_ = new QComboBox;
    balance_->setObjectName(u"balance"_s);
    balance_->setFont(Theme::font(11));
    // Items carry the mode as an int, which the activated handler casts back and sync looks up
    // with findData. Both sides must keep using int for the lookup to match, while the order of
    // the items is free to change.
    balance_->addItem(u"Film border"_s, QVariant::fromValue(int(BalanceMode::filmBorder)));
    balance_->addItem(u"Auto levels"_s, QVariant::fromValue(int(BalanceMode::autoLevels)));
    balance_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const auto balanceBinding = Inspector::setting(store_, frame_, &ConversionSettings::balance);
    // QComboBox emits activated only for a choice made by the user, so the index that sync sets
    // from the frame is not written back as a new setting.
    connect(balance_, &QComboBox::activated, this, [this, balanceBinding](int index) {
        balanceBinding.write(BalanceMode(balance_->itemData(index).toInt()));
    });
    balanceRow_ = Inspector::labelledRow(u"Balance"_s, balance_, body_);
    balanceRow_->setObjectName(u"balanceRow"_s);
    balanceRow_->setToolTip(
        u"Film border, the default, balances color from the unexposed border: the stock's character and the "
        "light's color stay. Auto levels evens out each color on its own: it can clear a cast, but may shift "
        "colors."_s);
    rows->addWidget(balanceRow_);

    // Has to come after the balance row is in the layout, because the new row's position is worked
    // out from it, and before the clip rows are added, so that they land below it.
    makeAutoExposure();

    // The tooltip is left empty here because its text depends on the frame's process version; sync
    // fills it in.
    shadowClip_ = new SettingRow({.label = u"Shadow Clip"_s,
                                  .lower = 0,
                                  .upper = 2,
                                  .step = 0.05F,
                                  .format = u"%.2f%%"_s,
                                  .gradient = std::nullopt,
                                  .defaultValue = 0.1F},
                                 Inspector::setting(store_, frame_, &ConversionSettings::blackPercentile), {}, body_);
    shadowClip_->setObjectName(u"shadowClip"_s);
    rows->addWidget(shadowClip_);

    // The reading callbacks hold their own shared pointer to the frame, so they do not depend on
    // this widget's member. The writing ones capture this and go through the store.
    const std::shared_ptr<const Frame> shown = frame_;
    // The setting is a percentile counted from black, while the row shows the share clipped at the
    // white end, so both directions subtract from 100. A stored 99.9 shows as 0.10%, and moving
    // the row to 0.50% stores 99.5.
    highlightClip_ = new SettingRow(
        {.label = u"Highlight Clip"_s,
         .lower = 0,
         .upper = 2,
         .step = 0.05F,
         .format = u"%.2f%%"_s,
         .gradient = std::nullopt,
         .defaultValue = 0.1F},
        {[shown] { return 100.0F - shown->settings().whitePercentile; },
         [this](float value) {
             store_.update([value](ConversionSettings& s) { s.whitePercentile = 100.0F - value; });
         }},
        u"How much of the frame may go pure white. Raise it for brighter highlights; too high loses detail in skies "
        "and white clothes."_s,
        body_);
    highlightClip_->setObjectName(u"highlightClip"_s);
    rows->addWidget(highlightClip_);

    // The margin is stored as a fraction and shown as a percentage: 0.06 reads as 6%, and the
    // upper end of 20% writes 0.2.
    borderBuffer_ = new SettingRow(
        {.label = u"Border Buffer"_s,
         .lower = 0,
         .upper = 20,
         .step = 1,
         .format = u"%.0f%%"_s,
         .gradient = std::nullopt,
         .defaultValue = 6},
        {[shown] { return shown->settings().analysisMargin * 100.0F; },
         [this](float value) { store_.update([value](ConversionSettings& s) { s.analysisMargin = value / 100.0F; }); }},
        u"How much of the frame's edge is left out when measuring the black and white points. Raise it if sprocket "
        "holes, the holder's edge or stray light throw off the conversion."_s,
        body_);
    borderBuffer_->setObjectName(u"borderBuffer"_s);
    rows->addWidget(borderBuffer_);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    footNote_ = Inspector::noteText({}, body_);
    footNote_->setObjectName(u"advancedNote"_s);
    foot->addWidget(footNote_, 1);
    reset_ = plainButton(u"Reset"_s, Theme::accent(), body_);
    reset_->setObjectName(u"advancedReset"_s);
    reset_->setToolTip(u"Puts the settings in Advanced back to their defaults. "_s + Inspector::undoesIt());
    // All the values change inside one store update rather than one update per row.
    connect(reset_, &QAbstractButton::clicked, this,
            [this] { store_.update([](ConversionSettings& s) { s = AdvancedConversion::reset(s); }); });
    foot->addWidget(reset_, 0, Qt::AlignTop);
    rows->addLayout(foot);
    column->addWidget(body_);

    // Connected and run only once every row exists, since sync and syncOpen use the row pointers
    // without checking them. The two direct calls give the first state, as no signal has arrived
    // yet.
    connect(frame_.get(), &Frame::settingsChanged, this, &AdvancedConversion::sync);
    connect(&layout_, &LayoutStore::currentChanged, this, &AdvancedConversion::syncOpen);
    sync();
    syncOpen();
}

// A layout with no entry for this section counts as open, so the first click on the header stores
// false.
bool AdvancedConversion::open() const {
    return layout_.current().sections.value(QString::fromLatin1(sectionKey), true);
}

// Creates the auto exposure row, or replaces it in place. The row receives its default value when
// it is constructed, so a change between black and white (0) and colour (60) needs a new row
// instead of an update to the old one.
void AdvancedConversion::makeAutoExposure() {
    auto* rows = static_cast<QVBoxLayout*>(body_->layout());
    // On the first call this is the slot right after the balance row. On later calls the old row's
    // own index is used, read before the row is removed, since indexOf gives -1 afterwards.
    int at = rows->indexOf(balanceRow_) + 1;
    if (autoExposure_) {
        at = rows->indexOf(autoExposure_);
        rows->removeWidget(autoExposure_);
        autoExposure_->hide();
        // Removing a widget from a layout neither hides nor deletes it, hence the hide. Deletion
        // waits for the event loop, so a row whose own signal led here is not destroyed while its
        // code is still running.
        autoExposure_->deleteLater();
    }
    const FilmType type = frame_->settings().filmType;
    autoExposureMono_ = type == FilmType::blackAndWhite;
    const float standard = standardAutoExposure(type);
    const std::shared_ptr<const Frame> shown = frame_;
    autoExposure_ = new SettingRow(
        {.label = u"Auto Exposure"_s,
         .lower = 0,
         .upper = 100,
         .step = 1,
         .format = u"%.0f"_s,
         .gradient = std::nullopt,
         .defaultValue = standard},
        {[shown] {
             const ConversionSettings& s = shown->settings();
             // A frame that stores no auto exposure shows the standard for its current film type,
             // such as 60 for a colour negative. Nothing is written until the row is moved.
             return s.autoExposure.value_or(standardAutoExposure(s.filmType));
         },
         [this](float value) { store_.update([value](ConversionSettings& s) { s.autoExposure = value; }); }},
        u"How far the frame's brightness moves toward middle gray. 0 keeps the negative's own exposure, so dark "
        "scenes stay dark. Color starts at 60, B&W at 0."_s,
        body_);
    autoExposure_->setObjectName(u"autoExposure"_s);
    rows->insertWidget(at, autoExposure_);
}

void AdvancedConversion::sync() {
    const ConversionSettings& settings = frame_->settings();
    const FilmType type = settings.filmType;
    const bool negative = negativeLike(type);
    // Rebuilds only when a negative type needs the other default. Going from black and white to
    // slide keeps the old row, which is hidden anyway; going on to colour negative then replaces
    // it. This must precede the loop below, which shows and fills whichever row is current.
    if ((type == FilmType::blackAndWhite) != autoExposureMono_ && negative) makeAutoExposure();

    const bool changed = Inspector::advancedChanged(settings);
    badge_->setVisible(changed);
    reset_->setVisible(changed);
    header_->setToolTip(headerHelp(type));
    methodRow_->setToolTip(methodHelp(type));

    balanceRow_->setVisible(type == FilmType::colorNegative);
    {
        const QSignalBlocker blocker(balance_);
        balance_->setCurrentIndex(balance_->findData(int(settings.balance)));
    }
    // Hidden rows are synced too, so they already hold the frame's values when the film type
    // brings them back.
    for (SettingRow* row : {autoExposure_, shadowClip_, highlightClip_}) {
        row->setVisible(negative);
        row->sync();
    }
    shadowClip_->setToolTip(shadowClipHelp(settings.processVersion));
    // For a slide this is the only adjustable row left; a positive shows none.
    borderBuffer_->setVisible(type != FilmType::positive);
    borderBuffer_->sync();
    footNote_->setText(footText(type));
}

void AdvancedConversion::syncOpen() {
    const bool isOpen = open();
    body_->setVisible(isOpen);
    QPixmap arrow = Symbols::pixmap(u"chevron.right", 8, Theme::secondary(), devicePixelRatioF());
    // A positive angle turns clockwise on screen, so the right-pointing chevron points down while
    // the section is open.
    if (isOpen) arrow = arrow.transformed(QTransform().rotate(90));
    chevron_->setPixmap(arrow);
}

// Everything but black and white gets 60, slide and positive included, though their row is hidden.
float AdvancedConversion::standardAutoExposure(FilmType type) {
    return type == FilmType::blackAndWhite ? 0.0F : 60.0F;
}

// Works on a copy and leaves all other settings, the film type among them, as they were. Balance
// is reset only for a colour negative, the one type whose balance row is shown; other types keep
// their stored mode.
ConversionSettings AdvancedConversion::reset(ConversionSettings settings) {
    const ConversionSettings& standard = Frame::defaultSettings();
    if (settings.filmType == FilmType::colorNegative) settings.balance = standard.balance;
    settings.autoExposure = standard.autoExposure;
    settings.blackPercentile = standard.blackPercentile;
    settings.whitePercentile = standard.whitePercentile;
    settings.analysisMargin = standard.analysisMargin;
    return settings;
}

QString AdvancedConversion::headerHelp(FilmType type) {
    if (negativeLike(type))
        return u"How the negative is measured: auto exposure, clip points and the border buffer (and the balance, "
               "for color). Most frames never need these."_s;
    return u"How the picture is measured. Most frames never need these."_s;
}

QString AdvancedConversion::methodHelp(FilmType type) {
    if (negativeLike(type))
        return u"How the negative becomes a positive: measured from the film border, balanced for natural color."_s;
    return u"How the picture's tone and color are set up. Slides and positives aren't inverted, only adjusted."_s;
}

QString AdvancedConversion::footText(FilmType type) {
    switch (type) {
        case FilmType::colorNegative:
        case FilmType::blackAndWhite:
            return u"How the negative is measured. Most frames never need these."_s;
        case FilmType::slide:
            return u"How the picture is measured. Most frames never need these."_s;
        case FilmType::positive:
            // Leaves the switch for the return below, which also serves a value outside the four
            // named types.
            break;
    }
    return u"A positive is used as it was scanned: nothing here changes it."_s;
}

QString AdvancedConversion::shadowClipHelp(std::uint32_t processVersion) {
    // Version 2 gets the short text and version 3 the full one with its 0.5% mark.
    if (processVersion < 3)
        return u"Darkens the black point. Update to the current conversion to let it reach full black."_s;
    return u"How much of the frame may go black. Raise it for deeper blacks, fully black from 0.5%; too high loses "
           "shadow detail."_s;
}
