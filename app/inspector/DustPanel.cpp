/*
 * Builds the healing controls from top to bottom and ties them to the store in both directions. A
 * control's signal writes to the store, the store's change signal calls a sync method, and that
 * method sets the control from the store's value. syncBrush() also creates and drops the spot
 * editor as the selection or the frame's spots change. Requests for close-ups made after
 * construction pass through requestThumbs(), which does nothing until the panel has been shown
 * once.
 */
#include "app/inspector/DustPanel.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/BrushSettings.h"
#include "app/inspector/LikelyDust.h"
#include "app/inspector/SpotEditor.h"
#include "app/inspector/SpotList.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/SliderRow.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;

namespace {

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own unless this is set, and the line would then
    // be invisible despite its palette.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::stroke());
    line->setPalette(palette);
    return line;
}

}  // namespace

DustPanel::DustPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : PanelSection(u"Healing"_s, true, nullptr, new QWidget, parent), store_(store), frame_(std::move(frame)) {
    trainingTarget(this, TrainingTarget::healSection);
    connect(this, &PanelSection::expandRequested, this, &PanelSection::setExpanded);
    QWidget* body = content();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // 1–2. The tool and what it does.
    tool_ = new Segmented({{int(DustTool::heal), u"Heal"_s}, {int(DustTool::clone), u"Clone"_s}},
                          int(store_.dustTool()), body);
    tool_->setObjectName(u"dustTool"_s);
    trainingTarget(tool_, TrainingTarget::healClone);
    tool_->setToolTip(
        u"Heal fills a speck to match what's around it, grain included. Clone copies another part of the picture "
        "as it is: use it where Heal smudges an edge or a pattern."_s);
    // The choices carry the tool as an int inside a QVariant, and it is cast back here, so each
    // entry's value must remain a DustTool value.
    connect(tool_, &Segmented::chosen, this,
            [this](const QVariant& value) { store_.setDustTool(static_cast<DustTool>(value.toInt())); });
    column->addWidget(tool_);
    instruction_ = Inspector::noteText(QString(), body);
    instruction_->setObjectName(u"toolInstruction"_s);
    column->addWidget(instruction_);

    // 3. The brush, or the selected spot.
    brush_ = new QStackedWidget(body);
    brush_->setObjectName(u"brushArea"_s);
    brushSettings_ = new BrushSettings(store_, brush_);
    brush_->addWidget(brushSettings_);
    column->addWidget(brush_);

    // 4–6. The dust map and its sensitivity.
    column->addWidget(divider(body));
    visualize_ = new QCheckBox(u"Visualize dust"_s, body);
    visualize_->setObjectName(u"visualizeDust"_s);
    visualize_->setFont(Theme::font(12));
    QPalette ink = visualize_->palette();
    ink.setColor(QPalette::WindowText, Theme::text());
    visualize_->setPalette(ink);
    visualize_->setToolTip(
        u"Shows the frame as a dust map: what stands out from its surroundings is white on black, specks and also "
        "sharp edges and fine detail, so on a detailed frame look for small round spots. Sensitivity sets how faint "
        "a speck shows."_s);
    connect(visualize_, &QCheckBox::toggled, this, [this](bool on) { store_.setDustVisualize(on); });
    column->addWidget(visualize_);
    QLabel* mapNote = Inspector::noteText(u"Shows specks white on black, so they're easy to spot."_s, body);
    mapNote->setObjectName(u"visualizeNote"_s);
    mapNote->setContentsMargins(0, 0, 0, 0);
    column->addWidget(mapNote);
    sensitivity_ = new SliderRow(SliderRow::wholePercent(u"Sensitivity"_s, 50), body);
    sensitivity_->setObjectName(u"sensitivity"_s);
    sensitivity_->setToolTip(
        u"How faint a speck Find Likely Dust marks and the dust map shows. Raise it for small, faint specks; too "
        "high marks grain and fine detail. With specks marked, move it, then click Find Again."_s);
    connect(sensitivity_, &SliderRow::valueChanged, this, [this](float value) { store_.setDustSensitivity(value); });
    column->addWidget(sensitivity_);

    // 7–9. Likely dust, then the spots.
    likely_ = new LikelyDust(store_, body);
    column->addWidget(likely_);
    column->addWidget(divider(body));
    spots_ = new SpotList(store_, frame_, body);
    column->addWidget(spots_);

    connect(&store_, &RollStore::dustToolChanged, this, &DustPanel::syncTool);
    connect(&store_, &RollStore::selectedSpotChanged, this, &DustPanel::syncBrush);
    connect(&store_, &RollStore::dustVisualizeChanged, this, &DustPanel::syncDustMap);
    connect(&store_, &RollStore::dustSensitivityChanged, this, &DustPanel::syncDustMap);
    // A settings change can add or remove spots, so the selected index has to be checked again
    // before the close-ups are requested.
    connect(frame_.get(), &Frame::settingsChanged, this, [this] {
        syncBrush();
        requestThumbs();
    });
    // Only gaining or losing the analysis counts. One analysis replacing another leaves
    // has_value() true and requests nothing.
    connect(frame_.get(), &Frame::analysisChanged, this, [this] {
        const bool has = frame_->analysis().has_value();
        if (has == hadAnalysis_) return;
        hadAnalysis_ = has;
        requestThumbs();
    });
    // Compares the number of marks only: going from 12 to 11 requests close-ups, while a signal
    // that leaves 12 at 12 does not.
    connect(&store_, &RollStore::dustCandidatesChanged, this, [this] {
        const std::size_t marks = store_.dustCandidates().size();
        if (marks == marks_) return;
        marks_ = marks;
        requestThumbs();
    });
    // Records the starting state so the first signal is compared with what is there now, not with
    // the members' defaults. The three syncs then fill the controls; until syncTool() runs, the
    // instruction label is empty.
    hadAnalysis_ = frame_->analysis().has_value();
    marks_ = store_.dustCandidates().size();
    syncTool();
    syncBrush();
    syncDustMap();
}

// Qt sends a show event each time the widget appears, for example on every return to its tab, so
// the flag limits this request to the first time.
void DustPanel::showEvent(QShowEvent* event) {
    PanelSection::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    store_.requestSpotThumbs();
}

// Requests before the first showing are dropped, not queued. The one made in showEvent() takes
// their place.
void DustPanel::requestThumbs() {
    if (appeared_) store_.requestSpotThumbs();
}

void DustPanel::syncTool() {
    const bool clone = store_.dustTool() == DustTool::clone;
    tool_->setSelection(int(store_.dustTool()));
    instruction_->setText(clone ? u"First Ctrl-click (or Alt-click) where to copy from, then click or drag. Later "
                                  "spots keep the same offset."_s
                                : u"Click a speck, or drag along a hair or scratch. It's filled to match what's "
                                  "around it."_s);
}

// Chooses between the brush settings and a spot editor by checking the selection against the
// frame's current spots. An index can outlast its spot: with three spots, index 2 is valid, but
// once one is removed it is not, and the editor goes. An editor belongs to one index, so selecting
// another spot replaces it, while a settings change with the same index keeps the widget, and with
// it any drag or typing in progress.
void DustPanel::syncBrush() {
    const std::optional<int> selected = store_.selectedSpot();
    const std::size_t spots = frame_->settings().spots.size();
    // The optional is tested before it is read, and the sign before the cast to an unsigned type.
    const bool editing = selected && *selected >= 0 && std::size_t(*selected) < spots;
    if (editor_ && (!editing || editor_->index() != *selected)) {
        // removeWidget() leaves the editor a child of brush_, so it is hidden explicitly. Deletion
        // waits for the event loop because this may be running inside a signal that the editor's
        // own edit set off. Clearing the pointer lets the next step create a new editor.
        brush_->removeWidget(editor_);
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (editing && !editor_) {
        editor_ = new SpotEditor(store_, frame_, *selected, brush_);
        brush_->addWidget(editor_);
    }
    QWidget* shown = editor_ ? static_cast<QWidget*>(editor_) : brushSettings_;
    brush_->setCurrentWidget(shown);
    // The area is as tall as the form it shows.
    for (int i = 0; i < brush_->count(); ++i) {
        QWidget* page = brush_->widget(i);
        // A stacked widget's size hint takes the largest page, hidden ones included, unless a
        // page's policy is Ignored. With forms of 80 and 200 px, ignoring the hidden one gives a
        // height of 80 while the shorter form shows, not 200.
        page->setSizePolicy(QSizePolicy::Preferred, page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    brush_->adjustSize();
    brush_->updateGeometry();
}

void DustPanel::syncDustMap() {
    {
        // toggled is also emitted when code changes the box, so without the blocker this would
        // write the value straight back to the store. The braces end the blocking before the
        // slider is set.
        const QSignalBlocker blocker(visualize_);
        visualize_->setChecked(store_.dustVisualize());
    }
    sensitivity_->setValue(store_.dustSensitivity());
}
