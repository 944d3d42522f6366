// A frame's notes: a plain-text editor on a rounded field whose every change
// goes to the store, which keeps the notes in the catalogue (0.5 s after the
// last change), never in the file. Loading a frame's notes writes nothing.
#pragma once

#include <array>
#include <memory>

#include <QWidget>

class Frame;
class QPlainTextEdit;
class RollStore;

class NotesEditor : public QWidget {
    Q_OBJECT

  public:
    NotesEditor(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    // Shows another frame's notes; the text typed for the previous frame has
    // already gone to the store.
    void setFrame(std::shared_ptr<Frame> frame);
    QPlainTextEdit* editor() const { return editor_; }

  private:
    void load();
    void fitHeight();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    QPlainTextEdit* editor_ = nullptr;
    std::array<QMetaObject::Connection, 1> frameWatch_;
};
