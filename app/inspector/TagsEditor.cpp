/*
 * Shows a frame's tags as chips, with an entry field and suggested tags below, and sends each edit
 * to the store. The widgets do not track edits themselves: signals from the store and the frame
 * lead to rebuild(), which throws away all chips and suggestions and makes them anew. setFrame()
 * moves the frame's connections to another frame and may be given null, which leaves the editor
 * without chips and its field disabled.
 */
#include "app/inspector/TagsEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/InfoText.h"
#include "app/inspector/TagChip.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// "+ name" in a thin capsule outline.
class SuggestionButton : public QPushButton {
  public:
    SuggestionButton(const QString& name, QWidget* parent) : QPushButton(u"+ "_s + name, parent) {
        setObjectName(u"tagSuggestion"_s);
        setFont(Theme::font(10));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(u"QPushButton{border:none;padding:2px 6px;}"_s);
        setTextColour(this, Theme::secondary());
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, so the outline lies over the finished button. No brush is
        // set, which leaves the text uncovered.
        QPushButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::stroke(), 1));
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the line whole inside
        // the widget: 80 px wide, it runs from 0.5 to 79.5.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
};

// takeAt() returns null once the layout is empty, which ends the loop. A layout item does not own
// its widget, so the two are deleted separately.
void clear(FlowLayout* flow) {
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

TagsEditor::TagsEditor(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store) {
    setObjectName(u"tagsEditor"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    chips_ = new QWidget(this);
    chips_->setObjectName(u"tagChips"_s);
    chipFlow_ = new FlowLayout(5, chips_);
    column->addWidget(chips_);

    entry_ = new QLineEdit(this);
    entry_->setObjectName(u"tagEntry"_s);
    entry_->setPlaceholderText(u"Add tags, separated by commas"_s);
    entry_->setFont(Theme::font(12));
    connect(entry_, &QLineEdit::returnPressed, this, [this] {
        // Taken before clear() empties the field, or addTags() would get nothing.
        const QString typed = entry_->text();
        entry_->clear();
        store_.addTags(typed);
    });
    column->addWidget(entry_);

    suggestions_ = new QWidget(this);
    suggestions_->setObjectName(u"tagSuggestions"_s);
    suggestionFlow_ = new FlowLayout(5, suggestions_);
    column->addWidget(suggestions_);

    note_ = textLabel(QString(), 10, Theme::secondary(), this);
    note_->setObjectName(u"tagsSelectionNote"_s);
    column->addWidget(note_);

    connect(&store_, &RollStore::tagCountsChanged, this, &TagsEditor::rebuild);
    connect(&store_, &RollStore::selectionChanged, this, &TagsEditor::rebuild);
    // Comes last because it calls rebuild(), which uses every widget made above.
    setFrame(std::move(frame));
}

void TagsEditor::setFrame(std::shared_ptr<Frame> frame) {
    // The old frame's connections go first, so its later changes no longer rebuild this editor. On
    // the first call they are still empty and disconnecting them does nothing.
    for (const QMetaObject::Connection& watch : frameWatch_) disconnect(watch);
    frame_ = std::move(frame);
    if (frame_) {
        frameWatch_[0] = connect(frame_.get(), &Frame::tagsChanged, this, &TagsEditor::rebuild);
        frameWatch_[1] = connect(frame_.get(), &Frame::catalogIDChanged, this, &TagsEditor::rebuild);
    }
    rebuild();
}

void TagsEditor::rebuild() {
    const QStringList tags = frame_ ? frame_->tags() : QStringList();
    // This count only shapes the tooltips and the note; the tags shown are those of frame_ alone.
    const int selected = static_cast<int>(store_.selection().size());

    clear(chipFlow_);
    for (const QString& tag : tags) {
        auto* chip = new TagChip(tag, TagChip::removeHelp(tag, selected), chips_);
        connect(chip, &TagChip::removeRequested, this, [this](const QString& name) { store_.removeTag(name); });
        chipFlow_->addWidget(chip);
        // A child made after its parent is on screen stays hidden until it is shown.
        chip->show();
    }
    // Hiding an empty container also spares the column its 8 px of spacing.
    chips_->setVisible(!tags.isEmpty());

    // A scan without a catalogue id yet takes tags too: they wait by its
    // file with its other edits.
    entry_->setEnabled(frame_ != nullptr);

    clear(suggestionFlow_);
    // Worked out from the store's counts and this frame's tags, hence the rebuild when either
    // changes.
    const QStringList offered = InfoText::tagSuggestions(store_.tagCounts(), tags);
    for (const QString& name : offered) {
        auto* button = new SuggestionButton(name, suggestions_);
        // A suggestion is one tag, even when its name holds a comma.
        connect(button, &QPushButton::clicked, this, [this, name] { store_.addTag(name); });
        suggestionFlow_->addWidget(button);
        button->show();
    }
    suggestions_->setVisible(!offered.isEmpty());

    note_->setText(u"Applies to the %1 selected frames."_s.arg(selected));
    // From 2 frames up, the same point at which TagChip::removeHelp() changes to the plural.
    note_->setVisible(selected >= 2);
}
