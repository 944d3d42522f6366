/*
 * Shows the open roll's analysis and locks as the store reports them, and turns clicks into calls
 * on the store. followRoll() links to the open roll and calls followFrames(), which links to the
 * roll's frames and calls sync(). Later signals from the roll, its frames or the selection lead to
 * sync() again, which sets the header and the lock rows and, through syncStatus(), the status
 * area. syncStatus() builds its widgets anew only when a snapshot of what they show differs from
 * the last one.
 */
#include "app/inspector/RollAnalysisSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/RollReportView.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// A lock: its title and note on the leading side, the switch at the end.
QWidget* lockRow(const QString& title, const QString& note, const QString& help, QCheckBox*& toggle, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(textLabel(title, 11, Theme::text(), row));
    labels->addWidget(Inspector::noteText(note, row));
    line->addLayout(labels, 1);
    // Handed back through the reference parameter, so the caller's member is set once lockRow()
    // returns and can be named and connected right after.
    toggle = new QCheckBox(row);
    QPalette palette = toggle->palette();
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::Base, Theme::raised());
    toggle->setPalette(palette);
    toggle->setAccessibleName(title);
    line->addWidget(toggle, 0, Qt::AlignTop);
    row->setToolTip(help);
    toggle->setToolTip(help);
    return row;
}

// A child of a button that leaves the clicks to it.
QWidget* passClicks(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

}  // namespace

// The accessory is created here so that the private constructor can both pass it to the base class
// and fill it with the header's widgets.
RollAnalysisSection::RollAnalysisSection(RollStore& store, bool expanded, QWidget* parent)
    : RollAnalysisSection(store, expanded, new QWidget, parent) {}

RollAnalysisSection::RollAnalysisSection(RollStore& store, bool expanded, QWidget* accessory, QWidget* parent)
    : PanelSection(u"Roll Analysis"_s, expanded, accessory, new QWidget, parent), store_(store) {
    // The header: the check mark of a report and Analyze Roll.
    auto* header = new QHBoxLayout(accessory);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    check_ = symbolLabel(u"checkmark.circle.fill", 12, Theme::good(), accessory);
    check_->setObjectName(u"analyzedMark"_s);
    check_->setToolTip(u"Roll analyzed. Analyze again after adding or rescanning frames."_s);
    header->addWidget(check_, 0, Qt::AlignVCenter);
    analyze_ = new PillButton(u"Analyze Roll"_s, u"waveform.path.ecg"_s, false, accessory);
    analyze_->setObjectName(u"analyzeRoll"_s);
    trainingTarget(analyze_, TrainingTarget::analyzeRoll);
    connect(analyze_, &QAbstractButton::clicked, this, [this] { store_.analyzeRoll(); });
    header->addWidget(analyze_, 0, Qt::AlignVCenter);

    QWidget* body = content();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    status_ = new QWidget(body);
    status_->setObjectName(u"rollStatus"_s);
    auto* statusColumn = new QVBoxLayout(status_);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(8);
    column->addWidget(status_);

    colorRow_ = new QWidget(body);
    colorRow_->setObjectName(u"rollLock"_s);
    trainingTarget(colorRow_, TrainingTarget::rollLock);
    auto* colorColumn = new QVBoxLayout(colorRow_);
    colorColumn->setContentsMargins(0, 0, 0, 0);
    colorColumn->setSpacing(4);
    colorColumn->addWidget(lockRow(u"Same color balance for every frame"_s,
                                   u"Best for a roll shot in one light. Frames unlike the rest may come out warmer or "
                                   "cooler."_s,
                                   u"Uses the color balance measured across the roll for every color negative, "
                                   "instead of each frame's own. "_s +
                                       Inspector::undoesIt(),
                                   colorLock_, colorRow_));
    colorLock_->setObjectName(u"colorLock"_s);
    // Listens to clicked, which only the user's action sends, and not to toggled, which
    // setChecked() in sync() would also send and so call the store again.
    connect(colorLock_, &QAbstractButton::clicked, this, [this](bool on) {
        store_.setRollColorLock(on);
        // Reads the lock back from the store, so the switch shows what the store holds even if the
        // call left the lock as it was.
        sync();
    });
    leftOut_ = Inspector::noteText({}, colorRow_);
    leftOut_->setObjectName(u"leftOutNote"_s);
    colorColumn->addWidget(leftOut_);
    column->addWidget(colorRow_);

    contrastRow_ = lockRow(u"Same contrast for every frame"_s,
                           u"Like printing a roll: one contrast, each frame's exposure set on its own. Off stretches "
                           "each frame to its own range."_s,
                           u"Uses the roll's contrast for every color negative; each frame's exposure is still set on "
                           "its own. The report above names frames it clips, with a button to give each its own "
                           "contrast. "_s +
                               Inspector::undoesIt(),
                           contrastLock_, body);
    contrastRow_->setObjectName(u"contrastLockRow"_s);
    contrastLock_->setObjectName(u"contrastLock"_s);
    connect(contrastLock_, &QAbstractButton::clicked, this, [this](bool on) {
        store_.setRollContrastLock(on);
        sync();
    });
    column->addWidget(contrastRow_);

    auto* apply = new QPushButton(body);
    apply->setObjectName(u"applyToRoll"_s);
    apply->setFlat(true);
    apply->setCursor(Qt::ArrowCursor);
    apply->setStyleSheet(
        u"QPushButton#applyToRoll{background:%1;border:none;border-radius:6px;}"_s.arg(Theme::raised().name()));
    auto* applyLine = new QHBoxLayout(apply);
    applyLine->setContentsMargins(8, 8, 8, 8);
    applyLine->addWidget(passClicks(symbolLabel(u"rectangle.stack", 11, Theme::text(), apply)));
    applyLine->addWidget(passClicks(textLabel(u"Apply this frame's settings to the roll"_s, 11, Theme::text(), apply)));
    applyLine->addStretch(1);
    // A push button takes its size hint from its own text and icon, and this one has neither.
    // Without a minimum height taken from the inner layout, the labels could be cut off.
    apply->setMinimumHeight(applyLine->sizeHint().height());
    apply->setToolTip(
        u"Gives every frame in the roll this frame's look, after asking. Each keeps its own film type, film base, "
        "crop, dust spots and eyedropper gray; "_s +
        Inspector::undoesIt());
    connect(apply, &QAbstractButton::clicked, this, [this] { store_.applyToRoll(); });
    apply_ = apply;
    column->addWidget(apply_);

    connect(&store_, &RollStore::rollChanged, this, &RollAnalysisSection::followRoll);
    connect(&store_, &RollStore::selectedChanged, this, &RollAnalysisSection::sync);
    // Makes the first links and the first sync(), so every widget that sync() touches has to exist
    // by now.
    followRoll();
}

RollAnalysisSection::~RollAnalysisSection() {
    // Qt drops a receiver's links by itself only in the QObject destructor, after this class's
    // members are gone. Cutting them here keeps a roll or frame signal sent in between from
    // reaching sync().
    for (const QMetaObject::Connection& link : rollLinks_) disconnect(link);
    for (const QMetaObject::Connection& link : frameLinks_) disconnect(link);
}

void RollAnalysisSection::followRoll() {
    // The previous roll can outlive its time as the open one, as it is held by shared pointers;
    // its signals must no longer reach this section.
    for (const QMetaObject::Connection& link : rollLinks_) disconnect(link);
    rollLinks_.clear();
    if (const std::shared_ptr<Roll>& roll = store_.roll()) {
        Roll* shown = roll.get();
        rollLinks_ << connect(shown, &Roll::framesChanged, this, &RollAnalysisSection::followFrames)
                   << connect(shown, &Roll::analyzingChanged, this, &RollAnalysisSection::sync)
                   << connect(shown, &Roll::reportChanged, this, &RollAnalysisSection::sync)
                   << connect(shown, &Roll::rollSlopesChanged, this, &RollAnalysisSection::sync)
                   << connect(shown, &Roll::rollRangeChanged, this, &RollAnalysisSection::sync)
                   << connect(shown, &Roll::projectIDChanged, this, &RollAnalysisSection::sync)
                   << connect(shown, &Roll::isResultsChanged, this, &RollAnalysisSection::sync);
    }
    // Runs without an open roll too: the old frames' links are then dropped, and sync() shows the
    // state for no roll.
    followFrames();
}

void RollAnalysisSection::followFrames() {
    // All links are remade when the list of frames changes. Without this, a frame that stayed in
    // the roll would be linked twice and run sync() twice for each change.
    for (const QMetaObject::Connection& link : frameLinks_) disconnect(link);
    frameLinks_.clear();
    if (const std::shared_ptr<Roll>& roll = store_.roll())
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            frameLinks_ << connect(frame.get(), &Frame::settingsChanged, this, &RollAnalysisSection::sync);
    sync();
}

void RollAnalysisSection::sync() {
    const std::shared_ptr<Roll>& roll = store_.roll();
    const RollAnalysisState state = store_.rollAnalysis();
    const bool running = state.kind == RollAnalysisState::Kind::running;
    // A finished analysis whose report lists no frames doesn't count as a report, so it gets no
    // check mark and keeps the help for a first run.
    const bool report = state.kind == RollAnalysisState::Kind::done && !state.report.frames.empty();
    const bool negatives = hasNegatives(roll.get());

    check_->setVisible(report);
    analyze_->setToolTip(analyzeHelp(negatives, report));
    // Analysis can start only when none is running, the roll has a negative, and the roll neither
    // has a project id nor is marked as results.
    analyze_->setEnabled(!running && negatives && roll && !roll->projectID() && !roll->isResults());

    syncStatus();

    const bool colorLocked = store_.rollColorLocked();
    // A lock that is on keeps its row visible even when the roll has no measured slopes, as
    // otherwise there would be no switch to turn it off with. The contrast row below follows the
    // same rule with the roll's range.
    colorRow_->setVisible((roll && roll->rollSlopes()) || colorLocked);
    colorLock_->setChecked(colorLocked);
    const QString leftOut = leftOutText(store_.rollColorLockLeavesOut());
    leftOut_->setText(leftOut);
    leftOut_->setVisible(!leftOut.isEmpty());
    const bool contrastLocked = store_.rollContrastLocked();
    contrastRow_->setVisible((roll && roll->rollRange()) || contrastLocked);
    contrastLock_->setChecked(contrastLocked);
}

void RollAnalysisSection::syncStatus() {
    const std::shared_ptr<Roll>& roll = store_.roll();
    // The snapshot holds what the status area depends on. Anything new that the rows come to show
    // has to be added to it, or a change in it alone would not rebuild them.
    Shown now{store_.rollAnalysis(), {}, {}, std::nullopt};
    if (now.state.kind == RollAnalysisState::Kind::none) now.note = note(roll.get());
    if (now.state.kind == RollAnalysisState::Kind::done) {
        for (const RollReport::ContrastClip& clip : now.state.report.contrastClips) {
            // The first frame with the clip's number decides; a clip whose number matches no frame
            // stays false. With clips for frames 4 and 9, where only 9 has a rollRange,
            // followsRoll becomes {false, true}.
            bool follows = false;
            if (roll)
                for (const std::shared_ptr<Frame>& frame : roll->frames())
                    if (frame->number() == clip.number) {
                        follows = frame->settings().rollRange.has_value();
                        break;
                    }
            now.followsRoll.push_back(follows);
        }
        // Makes the report rows follow the selection: moving from frame 3 to frame 5 changes the
        // snapshot, and so the rows are built again.
        if (const std::shared_ptr<Frame> frame = store_.frame()) now.current = frame->number();
    }
    // sync() runs on every settings change of any frame in the roll, so this return saves the rows
    // from being replaced, for example, at each step of a slider.
    if (shown_ == now) return;
    shown_ = now;

    auto* stack = static_cast<QVBoxLayout*>(status_->layout());
    // takeAt() gives up the layout item, which has to be deleted here, but not the widget in it.
    // The widget is hidden and unparented at once, so it no longer belongs to the status area, and
    // deleted later, because the rebuild may have been started by a signal from that same row.
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    // These point into the rows just removed. Only the branch that makes a widget sets its pointer
    // again, so the accessors return null in the other states.
    progress_ = nullptr;
    progressCaption_ = nullptr;
    note_ = nullptr;

    switch (now.state.kind) {
        case RollAnalysisState::Kind::running: {
            const Progress& run = now.state.progress;
            progress_ = new QProgressBar(status_);
            progress_->setObjectName(u"analysisProgress"_s);
            progress_->setTextVisible(false);
            progress_->setFixedHeight(4);
            // A range of 0 to 0 would make QProgressBar show its endless busy animation, so a
            // total below 2 gives 0 to 1. The value is held inside the range: 7 done of 5 shows as
            // 5, and a negative count as 0.
            progress_->setRange(0, run.total >= 2 ? run.total : 1);
            progress_->setValue(std::clamp(run.done, 0, progress_->maximum()));
            QPalette palette = progress_->palette();
            palette.setColor(QPalette::Highlight, Theme::accent());
            progress_->setPalette(palette);
            stack->addWidget(progress_);
            // The caption gets the counts as reported, without the limits applied to the bar.
            progressCaption_ = textLabel(progressText(run.done, run.total), 11, Theme::secondary(), status_);
            progressCaption_->setObjectName(u"analysisCaption"_s);
            stack->addWidget(progressCaption_);
            break;
        }
        case RollAnalysisState::Kind::done:
            for (QWidget* row : Inspector::rollReport(store_, now.state.report)) {
                // Gives each row an owner, so that rows still present when the section goes are
                // deleted with the status area.
                row->setParent(status_);
                stack->addWidget(row);
            }
            break;
        case RollAnalysisState::Kind::none:
            note_ = Inspector::noteText(now.note, status_);
            note_->setObjectName(u"rollNote"_s);
            stack->addWidget(note_);
            break;
    }
    // Children added to a shown widget would only be shown by the event
    // loop; the status is shown as soon as it is built.
    for (int at = 0; at < stack->count(); ++at)
        if (QWidget* row = stack->itemAt(at)->widget()) row->show();
}

bool RollAnalysisSection::hasNegatives(const Roll* roll) {
    // No open roll counts as having no negatives, so callers can pass a null pointer.
    if (!roll) return false;
    for (const std::shared_ptr<Frame>& frame : roll->frames()) {
        const FilmType type = frame->settings().filmType;
        if (type == FilmType::colorNegative || type == FilmType::blackAndWhite) return true;
    }
    return false;
}

QString RollAnalysisSection::note(const Roll* roll) {
    // The text about slides needs at least one frame: with no roll, or an empty one, there is
    // nothing to call a slide, and the general text is returned.
    if (roll && !roll->frames().empty() && !hasNegatives(roll))
        return u"Analyze Roll is for negatives. Slides and positives are used as they were scanned, so this roll has "
               "nothing to analyze. If a frame is a negative, set its Film Type first."_s;
    return u"Measures every frame together, so the roll shares one film base and frames without a visible border "
           "match the rest."_s;
}

QString RollAnalysisSection::analyzeHelp(bool negatives, bool report) {
    // Checked before the report, so a roll that was analyzed and then had all its frames set to a
    // positive film type explains why the button is disabled instead of offering another run.
    if (!negatives) return u"Only negatives are analyzed. Slides and positives are used as they were scanned."_s;
    if (report)
        return u"Measures the roll again, for example after adding or rescanning frames. "_s + Inspector::undoesIt();
    return u"Measures every frame together, then gives the roll one film base, color balance and contrast: frames "
           "match, and those without a clear border borrow a good base. "_s +
           Inspector::undoesIt();
}

QString RollAnalysisSection::progressText(int done, int total) {
    return u"Analyzing frame %1 of %2…"_s.arg(done).arg(total);
}

QString RollAnalysisSection::leftOutText(const std::vector<int>& numbers) {
    // sync() hides the label when this text is empty. One number and several differ only in
    // grammar, "was" and "its" against "were" and "their".
    if (numbers.empty()) return {};
    if (numbers.size() == 1)
        return Inspector::frameList(numbers) +
               u" was made with an earlier conversion and keeps its own color balance until it's updated."_s;
    return Inspector::frameList(numbers) +
           u" were made with an earlier conversion and keep their own color balance until they're updated."_s;
}
