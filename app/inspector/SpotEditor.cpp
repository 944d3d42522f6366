/*
 * Binds a column of sliders to one spot of a frame, found by its index at each use. Values travel
 * in a circle: a slider's change goes out through the store, and the frame's settingsChanged
 * brings sync() round to read the spot again and refill the rows. The store calls name an index
 * but no frame, so frame_ has to be the frame the store is editing for both to mean the same spot.
 * A spot is not held by pointer or copy between calls, so each method that reads or edits the list
 * checks the index first.
 */
#include "app/inspector/SpotEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/HealText.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/SliderRow.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::Spot;

SpotEditor::SpotEditor(RollStore& store, std::shared_ptr<Frame> frame, int index, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)), index_(index) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(u"Spot "_s + QString::number(index_ + 1), this);
    title_->setObjectName(u"spotTitle"_s);
    title_->setFont(Theme::font(12, QFont::DemiBold));
    setTextColour(title_, Theme::text());
    header->addWidget(title_);
    kind_ = new QLabel(this);
    kind_->setObjectName(u"spotKind"_s);
    kind_->setFont(Theme::font(11));
    setTextColour(kind_, Theme::secondary());
    header->addWidget(kind_);
    header->addStretch(1);
    done_ = new QPushButton(u"Done"_s, this);
    done_->setObjectName(u"spotDone"_s);
    done_->setFlat(true);
    done_->setFont(Theme::font(11));
    done_->setCursor(Qt::ArrowCursor);
    done_->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    setTextColour(done_, Theme::accent());
    done_->setToolTip(u"Back to the brush (Esc)"_s);
    // Done only clears the store's selection; nothing here hides or deletes the editor.
    connect(done_, &QAbstractButton::clicked, this, [this] { store_.setSelectedSpot(std::nullopt); });
    header->addWidget(done_);
    column->addLayout(header);

    // Read once, so the row's default is the radius at construction. The double-click handled in
    // eventFilter() reads the radius afresh instead.
    const float shown = shownRadius();
    radius_ = new SliderRow({.label = u"Radius"_s,
                             .lower = 2,
                             .upper = 300,
                             .step = 1,
                             .format = u"%.0f px"_s,
                             .gradient = std::nullopt,
                             .defaultValue = shown},
                            this);
    radius_->setObjectName(u"spotRadius"_s);
    connect(radius_, &SliderRow::valueChanged, this, [this](float pixels) { store_.resizeSpot(index_, pixels); });
    // A double-click on the value writes back the radius the row shows now.
    radius_->valuePart()->installEventFilter(this);
    column->addWidget(radius_);

    feather_ = new SliderRow(SliderRow::wholePercent(u"Feather"_s, 50), this);
    feather_->setObjectName(u"spotFeather"_s);
    feather_->setToolTip(u"How soft this copy's edge is, so it blends in. 0 is a hard edge."_s);
    connect(feather_, &SliderRow::valueChanged, this, [this](float value) {
        changeSpot([value](Spot& spot) { spot.feather = HealText::storedFeather(value); });
    });
    column->addWidget(feather_);

    opacity_ = new SliderRow(SliderRow::wholePercent(u"Opacity"_s, 100), this);
    opacity_->setObjectName(u"spotOpacity"_s);
    opacity_->setToolTip(
        u"How much of this fix shows: 100 covers the speck fully, lower lets some of it show through."_s);
    // The row works in percent and the spot in a fraction: 35 is stored as 0.35, and sync()
    // multiplies by 100 to show 35 again.
    connect(opacity_, &SliderRow::valueChanged, this,
            [this](float value) { changeSpot([value](Spot& spot) { spot.opacity = value / 100.0F; }); });
    column->addWidget(opacity_);

    hint_ = Inspector::noteText(QString(), this);
    hint_->setObjectName(u"spotHint"_s);
    column->addWidget(hint_);

    connect(frame_.get(), &Frame::settingsChanged, this, &SpotEditor::sync);
    connect(&store_, &RollStore::infoChanged, this, &SpotEditor::sync);
    // Must come last, since sync() writes to every row and label made above.
    sync();
}

// The stored radius is a share of the scan's long edge: 0.004 on a 6000 px edge shows as 24. This
// is why infoChanged also leads to sync(). An index past the list gives 0.
float SpotEditor::shownRadius() const {
    const std::vector<Spot>& spots = frame_->settings().spots;
    if (index_ < 0 || std::size_t(index_) >= spots.size()) return 0;
    return spots[std::size_t(index_)].radius * HealText::longEdge(store_.info());
}

// The index is tested inside the edit, against the very settings being changed. `change` is
// captured by reference, so the edit has to run before update() returns.
void SpotEditor::changeSpot(const std::function<void(Spot&)>& change) {
    const int index = index_;
    store_.update([index, &change](CorvelCore::ConversionSettings& settings) {
        if (index >= 0 && std::size_t(index) < settings.spots.size()) change(settings.spots[std::size_t(index)]);
    });
}

bool SpotEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == radius_->valuePart() && event->type() == QEvent::MouseButtonDblClick) {
        if (radius_->isEnabled()) store_.resizeSpot(index_, shownRadius());
        // Swallowed even when the row is disabled, so the value part does not act on the
        // double-click itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SpotEditor::sync() {
    const std::vector<Spot>& spots = frame_->settings().spots;
    // The rows keep their last values when the spot is gone, for instance after a removal while
    // the editor still exists.
    if (index_ < 0 || std::size_t(index_) >= spots.size()) return;
    const Spot& spot = spots[std::size_t(index_)];
    kind_->setText(spot.fill ? u"Heal"_s : u"Clone"_s);
    radius_->setValue(shownRadius());
    radius_->setToolTip(HealText::spotRadiusHelp(spot));
    feather_->setVisible(!spot.fill);
    feather_->setValue(HealText::shownFeather(spot.feather));
    opacity_->setValue(spot.opacity * 100.0F);
    hint_->setText(HealText::spotHint(spot.fill));
}
