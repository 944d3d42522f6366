// The Roll Analysis section: Analyze Roll in its header (with a check mark
// once the roll has a report), the run's progress or its report or a note,
// the two roll locks — one colour balance and one contrast for every frame —
// and the button that asks to give the whole roll this frame's settings.
// Owns no state: everything follows the store's open roll, its frames and
// its analysis, and every action is a call on the store.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <memory>

#include "app/document/RollAnalysis.h"
#include "app/widgets/PanelSection.h"

class PillButton;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class Roll;
class RollStore;

class RollAnalysisSection : public PanelSection {
    Q_OBJECT

  public:
    RollAnalysisSection(RollStore& store, bool expanded, QWidget* parent = nullptr);
    ~RollAnalysisSection() override;

    QLabel* checkMark() const { return check_; }
    PillButton* analyzeButton() const { return analyze_; }
    // The status area: the progress, the report rows or the note.
    QWidget* status() const { return status_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* progressCaption() const { return progressCaption_; }
    QLabel* statusNote() const { return note_; }
    QWidget* colorLockRow() const { return colorRow_; }
    QCheckBox* colorLock() const { return colorLock_; }
    QLabel* leftOutNote() const { return leftOut_; }
    QWidget* contrastLockRow() const { return contrastRow_; }
    QCheckBox* contrastLock() const { return contrastLock_; }
    QAbstractButton* applyButton() const { return apply_; }

    // A roll is open and one of its frames is a colour or black-and-white
    // negative.
    static bool hasNegatives(const Roll* roll);
    // The note without a running analysis or a report.
    static QString note(const Roll* roll);
    // The Analyze Roll button's help.
    static QString analyzeHelp(bool negatives, bool report);
    // "Analyzing frame d of t…".
    static QString progressText(int done, int total);
    // The colour lock's note on the frames it leaves out; empty for none.
    static QString leftOutText(const std::vector<int>& numbers);

  private:
    RollAnalysisSection(RollStore& store, bool expanded, QWidget* accessory, QWidget* parent);
    void followRoll();
    void followFrames();
    void sync();
    void syncStatus();

    RollStore& store_;
    QLabel* check_ = nullptr;
    PillButton* analyze_ = nullptr;
    QWidget* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressCaption_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* colorRow_ = nullptr;
    QCheckBox* colorLock_ = nullptr;
    QLabel* leftOut_ = nullptr;
    QWidget* contrastRow_ = nullptr;
    QCheckBox* contrastLock_ = nullptr;
    QAbstractButton* apply_ = nullptr;

    // What the status area was built for, so that it is built again only
    // when what it shows changed.
    struct Shown {
        RollAnalysisState state;
        QString note;
        std::vector<bool> followsRoll;  // per contrast clip
        std::optional<int> current;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;
    QList<QMetaObject::Connection> rollLinks_;
    QList<QMetaObject::Connection> frameLinks_;
};
