/*
 * Builds the crop tab's controls and forwards each action to the store, then follows the store and
 * the frame through their signals. The work of refreshing is split in two: syncSelection handles
 * the ratio buttons and the portrait symbol, and sync handles the straighten range, the level line
 * controls and the title of the apply button. The ratio buttons sit in a grid that is refilled
 * when its box changes width enough to fit another number of columns. The grid checkbox stands
 * apart, since it writes a live preference and not a frame setting.
 */
#include "app/inspector/CropPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/SettingRow.h"
#include "app/viewer/LivePreference.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The one key for reading, writing and recognising the grid preference; the change handler ignores
// other keys.
const QString gridKey = u"cropGrid"_s;
// The slider's two bounds in degrees; sync chooses between them from the stored angle.
constexpr float narrowAngle = 15;
constexpr float wideAngle = 45;

// A ratio button: its label, or the portrait button's symbol, on a rounded
// face that the chosen shape tints with the accent.
class RatioButton : public QAbstractButton {
  public:
    RatioButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFont(Theme::font(11, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The portrait button: a symbol and no chosen look.
    void setSymbol(const QString& symbol) {
        symbol_ = symbol;
        // Turning off checkable also clears the checked state, so this button never takes the
        // chosen look. Calling this again with another symbol is fine.
        setCheckable(false);
        update();
    }
    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The symbol is 14 high with 7 above and below it, which gives 28.
        if (!symbol_.isEmpty()) return {CropPanel::minColumn, 14 + 7 + 7};
        // A short label such as 1:1 still gets the full minColumn; a longer one grows to its text
        // plus 8.
        return {std::max(CropPanel::minColumn, metrics.horizontalAdvance(text()) + 8), metrics.height() + 16};
    }
    // Narrower than the hint may be, so that long labels cannot force the grid wider than the
    // column count from columnsFor allows.
    QSize minimumSizeHint() const override { return {CropPanel::minColumn, sizeHint().height()}; }

  protected:
    // Left empty so that a click does not toggle the button. Only syncSelection checks and
    // unchecks it, from the store's aspect; otherwise clicking the chosen ratio again would turn
    // its mark off.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that the one pixel outline lies within the widget and on whole
        // pixels.
        const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(face, 6, 6);
        const bool chosen = symbol_.isEmpty() && isChecked();
        QColor fill = Theme::accent();
        fill.setAlphaF(0.22F);
        p.fillPath(path, chosen ? fill : Theme::raised());
        if (chosen) p.strokePath(path, QPen(Theme::accent(), 1));
        const QColor ink = chosen ? Theme::accent() : Theme::text();
        if (!symbol_.isEmpty()) {
            const QRectF square(face.center().x() - 7, face.center().y() - 7, 14, 14);
            Symbols::icon(symbol_, ink).paint(&p, square.toRect());
            // A symbol button has no label to draw.
            return;
        }
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

  private:
    QString symbol_;
};

QLabel* caption(const QString& text, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(size));
    setTextColour(label, colour);
    return label;
}

}  // namespace

// The order here is also the order of the first buttons in ratioButtons_, which syncSelection
// relies on when it compares the two lists by index.
const QList<CropAspect>& CropPanel::aspects() {
    static const QList<CropAspect> list{CropAspect::free, CropAspect::original, CropAspect::square, CropAspect::r3x2,
                                        CropAspect::r4x3, CropAspect::r5x4,     CropAspect::r16x9};
    return list;
}

QString CropPanel::aspectLabel(CropAspect aspect) {
    switch (aspect) {
        case CropAspect::free: return u"Free"_s;
        case CropAspect::original: return u"Original"_s;
        case CropAspect::square: return u"1:1"_s;
        case CropAspect::r3x2: return u"3:2"_s;
        case CropAspect::r4x3: return u"4:3"_s;
        case CropAspect::r5x4: return u"5:4"_s;
        case CropAspect::r16x9: return u"16:9"_s;
    }
    // Reached only by a value outside the enumerators above, which gets an empty label.
    return {};
}

QString CropPanel::aspectHelp(CropAspect aspect) {
    switch (aspect) {
        case CropAspect::free: return u"Drag the crop's edges to any shape."_s;
        case CropAspect::original: return u"Keeps the frame's own proportions while you drag the crop."_s;
        case CropAspect::square: return u"Crops to a square and keeps it square while you drag."_s;
        // The fixed ratios other than the square share one text with the label filled in, for
        // example 3:2.
        default:
            return u"Crops to %1 and keeps that shape while you drag. The last button turns it portrait or landscape."_s
                .arg(aspectLabel(aspect));
    }
}

int CropPanel::columnsFor(int width) {
    // A row of n columns has n - 1 gaps, so adding one gap to the width makes each column cost
    // minColumn + gap. Were these 50 and 6, a width of 162 would give 168 / 56 = 3 columns and 161
    // only 2. The floor of 1 covers a box with no width yet, and layoutRatios divides by the
    // result.
    return std::max(1, (width + gap) / (minColumn + gap));
}

CropPanel::CropPanel(RollStore& store, std::shared_ptr<Frame> frame, std::function<void()> done, QWidget* parent)
    : PanelSection(u"Crop & Straighten"_s, true, nullptr, new QWidget, parent),
      store_(store),
      frame_(std::move(frame)),
      doneAction_(std::move(done)) {
    // The panel answers its own request to expand or fold, so this state is kept in the widget and
    // not passed to the store.
    connect(this, &PanelSection::expandRequested, this, &PanelSection::setExpanded);
    QWidget* body = content();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // 1–2. The aspect ratios and the portrait switch.
    column->addWidget(caption(u"Aspect Ratio"_s, 11, Theme::secondary(), body));
    ratioBox_ = new QWidget(body);
    ratioGrid_ = new QGridLayout(ratioBox_);
    ratioGrid_->setContentsMargins(0, 0, 0, 0);
    ratioGrid_->setHorizontalSpacing(gap);
    ratioGrid_->setVerticalSpacing(gap);
    for (CropAspect aspect : aspects()) {
        auto* button = new RatioButton(aspectLabel(aspect), ratioBox_);
        button->setToolTip(aspectHelp(aspect));
        connect(button, &QAbstractButton::clicked, this, [this, aspect] { store_.applyAspect(aspect); });
        ratioButtons_.append(button);
    }
    // Must be appended after all the ratios: syncSelection takes the last button as this one, and
    // the indexes before it have to match aspects().
    auto* portrait = new RatioButton(QString(), ratioBox_);
    portrait->setObjectName(u"portrait"_s);
    portrait->setToolTip(u"Turns the crop shape between portrait and landscape."_s);
    portrait->setAccessibleName(u"Portrait"_s);
    connect(portrait, &QAbstractButton::clicked, this, [this] {
        // The orientation is switched first, so that applying the unchanged aspect again reshapes
        // the crop with the new one.
        store_.setCropPortrait(!store_.cropPortrait());
        store_.applyAspect(store_.cropAspect());
    });
    ratioButtons_.append(portrait);
    // Watches the box itself, because the column count depends on its width and not on the
    // panel's.
    ratioBox_->installEventFilter(this);
    column->addWidget(ratioBox_);

    // 3. Straighten, widened to ±45° while the stored angle lies beyond ±15°.
    straighten_ = new SettingRow(
        {.label = u"Straighten"_s,
         .lower = -narrowAngle,
         .upper = narrowAngle,
         .step = 1,
         .format = u"%+.1f°"_s,
         .gradient = std::nullopt,
         .defaultValue = 0},
        Inspector::Binding<float>{[frame = frame_] { return frame->settings().straighten; },
                                  [this](float degrees) { store_.setStraighten(degrees); }},
        u"Turns the picture to level a horizon or an upright, in degrees. Draw Level Line does it from a line you "
        "drag."_s,
        body);
    straighten_->setObjectName(u"straighten"_s);
    column->addWidget(straighten_);

    // 4–5. The level line.
    auto* levelRow = new QHBoxLayout;
    levelRow->setContentsMargins(0, 0, 0, 0);
    drawLevel_ = new PillButton(u"Draw Level Line"_s, u"ruler"_s, false, body);
    drawLevel_->setToolTip(
        u"Then drag along a horizon or an upright edge in the photo: the frame turns so that line is level or "
        "upright."_s);
    cancelLevel_ = new PillButton(u"Cancel Level Line"_s, u"ruler"_s, true, body);
    cancelLevel_->setToolTip(u"Stops drawing the level line; nothing changes."_s);
    // Both buttons run the same toggle. As sync shows just one of them at a time, a click on the
    // first starts the tool and a click on the second stops it.
    for (PillButton* button : {drawLevel_, cancelLevel_}) {
        connect(button, &QAbstractButton::clicked, this, [this] { store_.setLevelTool(!store_.levelTool()); });
        levelRow->addWidget(button);
    }
    levelRow->addStretch(1);
    column->addLayout(levelRow);
    levelNote_ = caption(u"Drag along something that should be level or upright."_s, 11, Theme::accent(), body);
    levelNote_->setObjectName(u"levelNote"_s);
    levelNote_->setWordWrap(true);
    column->addWidget(levelNote_);

    // 6–7. Quarter turns and mirrors.
    auto pillRow = [&](PillButton* first, PillButton* second) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(first);
        row->addWidget(second);
        row->addStretch(1);
        column->addLayout(row);
    };
    rotateLeft_ = new PillButton(u"Rotate Left"_s, u"rotate.left"_s, false, body);
    rotateLeft_->setToolTip(u"Turns this frame a quarter turn left. "_s + KeyTable::text(u"rotateLeft") +
                            u" turns every selected frame."_s);
    // The sign gives the direction: -1 is a quarter turn left, 1 a quarter turn right.
    connect(rotateLeft_, &QAbstractButton::clicked, this, [this] { store_.rotate(-1); });
    rotateRight_ = new PillButton(u"Rotate Right"_s, u"rotate.right"_s, false, body);
    rotateRight_->setToolTip(u"Turns this frame a quarter turn right. "_s + KeyTable::text(u"rotateRight") +
                             u" turns every selected frame."_s);
    connect(rotateRight_, &QAbstractButton::clicked, this, [this] { store_.rotate(1); });
    pillRow(rotateLeft_, rotateRight_);
    flipHorizontal_ = new PillButton(u"Flip Horizontal"_s, u"arrow.left.and.right"_s, false, body);
    flipHorizontal_->setToolTip(
        u"Mirrors this frame left to right: for film scanned corvel side toward the camera, where the border's "
        "lettering reads backwards."_s);
    connect(flipHorizontal_, &QAbstractButton::clicked, this, [this] { store_.flipHorizontal(); });
    flipVertical_ = new PillButton(u"Flip Vertical"_s, u"arrow.up.and.down"_s, false, body);
    flipVertical_->setToolTip(u"Mirrors this frame top to bottom."_s);
    connect(flipVertical_, &QAbstractButton::clicked, this, [this] { store_.flipVertical(); });
    pillRow(flipHorizontal_, flipVertical_);

    // 8. The overlay's grid, a preference the viewer follows live.
    grid_ = new QCheckBox(u"Show grid"_s, body);
    grid_->setObjectName(u"showGrid"_s);
    grid_->setFont(Theme::font(12));
    grid_->setToolTip(u"Shows a rule-of-thirds grid inside the crop."_s);
    setTextColour(grid_, Theme::text());
    grid_->setChecked(LivePreference::read(gridKey, true));
    connect(grid_, &QCheckBox::toggled, this, [](bool on) { LivePreference::write(gridKey, on); });
    // The preference object is shared and can outlive this panel. Naming grid_ as the context
    // drops the connection when the checkbox is destroyed.
    connect(&LivePreference::shared(), &LivePreference::changed, grid_, [this](const QString& key) {
        if (key != gridKey) return;
        // Without the blocker, setChecked would emit toggled and write the value that was just
        // read back to the preference.
        const QSignalBlocker blocker(grid_);
        grid_->setChecked(LivePreference::read(gridKey, true));
    });
    column->addWidget(grid_);

    // 9. Copying the crop to other frames.
    apply_ = new PillButton(u"Apply Crop to Roll…"_s, u"rectangle.stack"_s, false, body);
    apply_->setObjectName(u"applyCrop"_s);
    apply_->setToolTip(
        u"Gives the other frames this frame's crop and straighten (the selected frames, or the whole roll after "
        "asking). Nothing else changes; "_s +
        KeyTable::text(u"undo") + u" undoes it."_s);
    connect(apply_, &QAbstractButton::clicked, this, [this] { store_.applyCropAsking(); });
    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(apply_);
    applyRow->addStretch(1);
    column->addLayout(applyRow);

    // 10. Reset and Done.
    auto* endRow = new QHBoxLayout;
    endRow->setContentsMargins(0, 0, 0, 0);
    reset_ = textButton(u"Reset"_s, body);
    reset_->setObjectName(u"resetCrop"_s);
    reset_->setToolTip(u"Back to the automatic crop, with no straightening. "_s + Inspector::undoesIt());
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        store_.resetCrop();
        // Setting the angle the frame now has changes nothing further and
        // brings the crop box back to the stored crop.
        store_.setStraighten(0);
    });
    endRow->addWidget(reset_);
    endRow->addStretch(1);
    done_ = new PillButton(u"Done"_s, std::nullopt, true, body);
    done_->setObjectName(u"cropDone"_s);
    done_->setToolTip(u"Back to the Adjust tab."_s);
    connect(done_, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (doneAction_) doneAction_();
    });
    endRow->addWidget(done_);
    column->addLayout(endRow);

    connect(&store_, &RollStore::cropAspectChanged, this, &CropPanel::syncSelection);
    connect(&store_, &RollStore::cropPortraitChanged, this, &CropPanel::syncSelection);
    connect(&store_, &RollStore::levelToolChanged, this, &CropPanel::sync);
    connect(&store_, &RollStore::selectionChanged, this, &CropPanel::sync);
    connect(frame_.get(), &Frame::settingsChanged, this, &CropPanel::sync);
    // The buttons are placed first, then given their state, since no signal has reported the
    // current values yet.
    layoutRatios();
    syncSelection();
    sync();
}

PillButton* CropPanel::levelButton() const {
    // Tests the same flag as sync does, so it returns the button that is on show.
    return store_.levelTool() ? cancelLevel_ : drawLevel_;
}

bool CropPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ratioBox_ && event->type() == QEvent::Resize) layoutRatios();
    // The resize is only observed; the result comes from the base class, so the event still
    // reaches the box.
    return PanelSection::eventFilter(watched, event);
}

void CropPanel::layoutRatios() {
    const int wanted = columnsFor(ratioBox_->width());
    // Resizing within the same column count needs no new layout.
    if (wanted == columns_) return;
    columns_ = wanted;
    // Takes the buttons out of the grid only; they remain children of ratioBox_ and keep their
    // state.
    for (QAbstractButton* button : ratioButtons_) ratioGrid_->removeWidget(button);
    // A grid layout does not forget columns it once had, so going from 4 to 3 would leave a
    // stretched empty column. All are cleared before the used ones are set below.
    for (int c = 0; c < ratioGrid_->columnCount(); ++c) ratioGrid_->setColumnStretch(c, 0);
    // Fills row by row: with 3 columns, button 7 lands in row 2, column 1, counted from 0.
    for (qsizetype i = 0; i < ratioButtons_.size(); ++i)
        ratioGrid_->addWidget(ratioButtons_[i], int(i) / columns_, int(i) % columns_);
    for (int c = 0; c < columns_; ++c) ratioGrid_->setColumnStretch(c, 1);
}

void CropPanel::syncSelection() {
    // Runs over the aspects, not the buttons, which leaves out the portrait button at the end.
    for (qsizetype i = 0; i < aspects().size(); ++i) ratioButtons_[i]->setChecked(aspects()[i] == store_.cropAspect());
    auto* portrait = static_cast<RatioButton*>(ratioButtons_.back());
    portrait->setSymbol(store_.cropPortrait() ? u"rectangle.portrait"_s : u"rectangle"_s);
}

void CropPanel::sync() {
    const float angle = frame_->settings().straighten;
    // Only an angle beyond the narrow bound widens the range: 15 or -15 keeps ±15, while -20 gives
    // ±45. Coming back inside narrows it again.
    const float bound = std::abs(angle) > narrowAngle ? wideAngle : narrowAngle;
    // The range is set before the row reads the angle, so that a value such as 20 already fits
    // when it arrives.
    straighten_->slider()->setRange(-bound, bound);
    straighten_->sync();

    const bool level = store_.levelTool();
    drawLevel_->setVisible(!level);
    cancelLevel_->setVisible(level);
    levelNote_->setVisible(level);

    // One selected frame counts as none here and keeps the roll title; three give Apply Crop to 3
    // Selected.
    const qsizetype selected = store_.selection().size();
    const QString title = selected >= 2 ? u"Apply Crop to "_s + QString::number(selected) + u" Selected"_s
                                        : u"Apply Crop to Roll…"_s;
    // This runs on each settings change, so the button is left alone unless the title differs. A
    // new title has another width, which updateGeometry reports to the layout.
    if (apply_->text() != title) {
        apply_->setText(title);
        apply_->setAccessibleName(title);
        apply_->updateGeometry();
    }
}
