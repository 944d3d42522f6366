/*
 * Carries text between a QPlainTextEdit and one frame. Typing goes out through textChanged to the
 * store; load() brings the frame's notes in with the editor's signals blocked, so that loading
 * isn't taken for typing. Both paths end in fitHeight(), which sizes the editor to its text.
 */
#include "app/inspector/NotesEditor.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int lowest = 54;
constexpr int highest = 140;

}  // namespace

NotesEditor::NotesEditor(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store) {
    setObjectName(u"notesEditor"_s);
    setToolTip(u"Saved in Orvane's catalog as you type, never in the file. Library search finds them."_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(u"notes"_s);
    editor_->setFont(Theme::font(12));
    editor_->setPlaceholderText(u"Notes about this photo (searchable)"_s);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setTabChangesFocus(true);
    editor_->setStyleSheet(u"QPlainTextEdit{background:%1;border-radius:6px;padding:4px 3px;}"_s.arg(
        Theme::raised().name(QColor::HexArgb)));
    QPalette palette = editor_->palette();
    QColor placeholder = Theme::secondary();
    placeholder.setAlphaF(0.7F * placeholder.alphaF());
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Text, Theme::text());
    editor_->setPalette(palette);
    column->addWidget(editor_);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (frame_)
            store_.setNotes(frame_, editor_->toPlainText());
        fitHeight();
    });
    setFrame(std::move(frame));
}

void NotesEditor::setFrame(std::shared_ptr<Frame> frame) {
    // The previous frame's link is cut first, since its lambda reads frame_, which is about to
    // change. On the first call the handle is empty and disconnecting it does nothing.
    for (const QMetaObject::Connection& watch : frameWatch_) disconnect(watch);
    frame_ = std::move(frame);
    if (frame_) {
        // Notes changed elsewhere (another panel, undo) show here too.
        frameWatch_[0] = connect(frame_.get(), &Frame::notesChanged, this, [this] {
            // Typing can come back here as a change to the text already shown; loading it again
            // would send the cursor to the start and clear the undo history.
            if (editor_->toPlainText() != frame_->notes())
                load();
        });
    }
    load();
}

void NotesEditor::load() {
    {
        const QSignalBlocker quiet(editor_);
        editor_->setPlainText(frame_ ? frame_->notes() : QString());
    }
    // A scan without a catalogue id yet (it arrived, or its folder was first
    // opened, while another program held the catalogue) takes notes too:
    // they wait by its file with its other edits.
    editor_->setEnabled(frame_ != nullptr);
    // Called directly because the blocked textChanged can't do it.
    fitHeight();
}

void NotesEditor::fitHeight() {
    const QFontMetrics metrics(editor_->font());
    int lines = 0;
    // Counts lines as wrapped, not paragraphs. A block that isn't laid out yet may report no lines
    // and counts as one.
    for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // With a line spacing of 15 and a document margin of 4, one line wants 31 and gets 54, five
    // want 91 and get it, ten want 166 and get 140.
    const int wanted = lines * metrics.lineSpacing() + 8 + 2 * int(editor_->document()->documentMargin());
    editor_->setFixedHeight(std::clamp(wanted, lowest, highest));
}
