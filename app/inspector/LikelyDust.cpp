/*
 * Builds two stacked groups, one for searching and one for handling marks, and shows exactly one
 * of them depending on whether the store has dust candidates. The widgets are created once in the
 * constructor and then only retitled, enabled, shown or hidden by sync(). Clicks go straight to
 * the store and change nothing here; the result comes back through the store's change signals,
 * each of which runs sync() again. Since sync() rereads all it shows from the store, the signals
 * may arrive in any order or number.
 */
#include "app/inspector/LikelyDust.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/inspector/HealText.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;

namespace {

// The dashed ring before the count of marks, as the marks show on the photo.
class MarkRing : public QWidget {
  public:
    explicit MarkRing(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is 1.5 wide, and Qt counts dash lengths in pen widths, hence the divisions
        // below: 3 / 1.5 = 2 widths draws a 3 px dash and 2 / 1.5 leaves a 2 px gap. A new pen
        // width has to change both divisors too.
        QPen pen(Theme::warn(), 1.5);
        pen.setDashPattern({3 / 1.5, 2 / 1.5});
        p.setPen(pen);
        // Inset by half the pen's width, so the stroke's outer edge just reaches the 12 px box
        // instead of being cut off: the ellipse is 10.5 across, plus 0.75 of stroke on either
        // side.
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
};

// Shared by both search buttons, so they read the same while a search runs.
const QString looking = u"Looking…"_s;

}  // namespace

LikelyDust::LikelyDust(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Without marks: the search button and the status line.
    search_ = new QWidget(this);
    search_->setObjectName(u"dustSearch"_s);
    auto* searchColumn = new QVBoxLayout(search_);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(12);
    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(8);
    find_ = new PillButton(u"Find Likely Dust"_s, u"sparkle.magnifyingglass"_s, false, search_);
    find_->setObjectName(u"findDust"_s);
    trainingTarget(find_, TrainingTarget::findDust);
    find_->setToolTip(
        u"Marks specks on this frame that look like dust, for you to check. Nothing is healed until you click a "
        "mark or heal them all."_s);
    // Only starts the search. The button's new title, the spinner and any marks follow from the
    // store's signals.
    connect(find_, &QAbstractButton::clicked, this, [this] { store_.findDust(); });
    findRow->addWidget(find_);
    spinner_ = new QProgressBar(search_);
    spinner_->setObjectName(u"dustSpinner"_s);
    // An empty range (minimum equal to maximum) makes QProgressBar a moving busy indicator, as
    // there is no progress figure to show.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(32, 8);
    findRow->addWidget(spinner_);
    findRow->addStretch(1);
    searchColumn->addLayout(findRow);
    // Empty until sync() fills in the store's note.
    status_ = Inspector::noteText(QString(), search_);
    status_->setObjectName(u"dustStatus"_s);
    searchColumn->addWidget(status_);
    column->addWidget(search_);

    // With marks.
    marks_ = new QWidget(this);
    marks_->setObjectName(u"dustMarks"_s);
    trainingTarget(marks_, TrainingTarget::likelyDust);
    auto* marksColumn = new QVBoxLayout(marks_);
    marksColumn->setContentsMargins(0, 0, 0, 0);
    marksColumn->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    headerRow->addWidget(new MarkRing(marks_));
    header_ = new QLabel(marks_);
    header_->setObjectName(u"marksHeader"_s);
    header_->setFont(Theme::font(12, QFont::DemiBold));
    QPalette ink = header_->palette();
    ink.setColor(QPalette::WindowText, Theme::text());
    header_->setPalette(ink);
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    marksColumn->addLayout(headerRow);
    QLabel* advice = Inspector::noteText(
        u"Click a marked speck to heal it, or heal them all. Check the marks first: some may be part of the "
        "picture."_s,
        marks_);
    advice->setObjectName(u"marksAdvice"_s);
    marksColumn->addWidget(advice);
    capNote_ = Inspector::noteText(QString(), marks_);
    capNote_->setObjectName(u"capNote"_s);
    marksColumn->addWidget(capNote_);

    // The note and its button sit in a widget of their own, so that sync() can hide or show the
    // pair with one call.
    markedAtRow_ = new QWidget(marks_);
    markedAtRow_->setObjectName(u"markedAtRow"_s);
    auto* markedAt = new QHBoxLayout(markedAtRow_);
    markedAt->setContentsMargins(0, 0, 0, 0);
    markedAt->setSpacing(8);
    markedAtNote_ = Inspector::noteText(QString(), markedAtRow_);
    markedAtNote_->setObjectName(u"markedAtNote"_s);
    // Stretch 1 gives the note all the width the fixed-size button leaves; both are aligned to the
    // top, so the button stays beside the first line when the note is taller.
    markedAt->addWidget(markedAtNote_, 1, Qt::AlignTop);
    findAgain_ = textButton(u"Find Again"_s, markedAtRow_);
    findAgain_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    findAgain_->setObjectName(u"findAgain"_s);
    findAgain_->setToolTip(
        u"Marks likely dust again at the new Sensitivity, in place of these marks. Spots already healed stay."_s);
    // The same store call as the first search; this button differs only in where and when it is
    // shown.
    connect(findAgain_, &QAbstractButton::clicked, this, [this] { store_.findDust(); });
    markedAt->addWidget(findAgain_, 0, Qt::AlignTop);
    marksColumn->addWidget(markedAtRow_);

    auto* buttons = new QHBoxLayout;
    clear_ = textButton(u"Clear Marks"_s, marks_);
    clear_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clear_->setObjectName(u"clearMarks"_s);
    clear_->setToolTip(u"Removes the marks; nothing is healed."_s);
    connect(clear_, &QAbstractButton::clicked, this, [this] { store_.clearMarks(); });
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    // Created with the title for 0 marks, which sync() replaces as soon as the count calls for
    // another.
    healAll_ = new PillButton(HealText::healMarksTitle(0), u"bandage"_s, false, marks_);
    healAll_->setObjectName(u"healMarked"_s);
    trainingTarget(healAll_, TrainingTarget::healMarked);
    healAll_->setToolTip(u"Heals every marked speck at once. Check the marks first; "_s + KeyTable::text(u"undo") +
                         u" undoes it."_s);
    connect(healAll_, &QAbstractButton::clicked, this, [this] { store_.healAllCandidates(); });
    buttons->addWidget(healAll_);
    marksColumn->addLayout(buttons);
    column->addWidget(marks_);

    // The list holds every store value that sync() reads. A braced list needs one common type, so
    // a signal with a different signature can't be added here and has to be connected separately.
    for (auto signal : {&RollStore::dustCandidatesChanged, &RollStore::findingDustChanged,
                        &RollStore::dustSearchedChanged, &RollStore::dustFoundChanged, &RollStore::dustHealedChanged,
                        &RollStore::dustCapChanged, &RollStore::dustMarkedAtChanged,
                        &RollStore::dustSensitivityChanged, &RollStore::infoChanged})
        connect(&store_, signal, this, &LikelyDust::sync);
    // The signals report only later changes, so the present state is read once here; without this
    // call both groups would show together, with their labels still empty.
    sync();
}

// Brings every widget in line with the store. It also updates texts in the hidden group, so that
// group is already current when it appears.
void LikelyDust::sync() {
    const int marks = int(store_.dustCandidates().size());
    const bool finding = store_.findingDust();
    // A search needs the frame's scan.
    const bool searchable = !finding && store_.info().has_value();
    search_->setVisible(marks == 0);
    marks_->setVisible(marks > 0);

    const QString findTitle = finding ? looking : u"Find Likely Dust"_s;
    // This runs for many signals that leave the title alone, so the button is touched only when
    // its text differs. The accessible name is set along with it to keep what a screen reader says
    // equal to what is shown.
    if (find_->text() != findTitle) {
        find_->setText(findTitle);
        find_->setAccessibleName(findTitle);
        find_->updateGeometry();
    }
    find_->setEnabled(searchable);
    spinner_->setVisible(finding);
    status_->setText(store_.likelyDustNote());

    header_->setText(HealText::marksHeader(marks));
    const std::optional<int> cap = store_.dustCap();
    capNote_->setVisible(cap.has_value());
    // With no cap the label keeps its old text, which doesn't matter as it is hidden.
    if (cap) capNote_->setText(HealText::capNote(*cap));
    const std::optional<float> markedAt = store_.dustMarkedAt();
    // Offered only when the store says the sensitivity has moved and also knows the value the
    // marks were made at, as the note compares the two.
    markedAtRow_->setVisible(store_.dustSensitivityMoved() && markedAt.has_value());
    if (markedAt) markedAtNote_->setText(HealText::markedAtNote(*markedAt, store_.dustSensitivity()));
    findAgain_->setText(finding ? looking : u"Find Again"_s);
    findAgain_->setEnabled(searchable);
    const QString healTitle = HealText::healMarksTitle(marks);
    if (healAll_->text() != healTitle) {
        healAll_->setText(healTitle);
        healAll_->setAccessibleName(healTitle);
        healAll_->updateGeometry();
    }
}
