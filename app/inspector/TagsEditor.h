// A frame's tags: removable chips, an entry field that takes tags separated
// by commas, and the catalogue's most used tags as one-click suggestions.
// Tags go to the selected frames when several are selected; the store
// splits typed text and writes the catalogue.
#pragma once

#include <array>
#include <memory>

#include <QWidget>

class FlowLayout;
class Frame;
class QLabel;
class QLineEdit;
class RollStore;

class TagsEditor : public QWidget {
    Q_OBJECT

  public:
    TagsEditor(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    void setFrame(std::shared_ptr<Frame> frame);

    QLineEdit* entry() const { return entry_; }
    QWidget* chips() const { return chips_; }
    QWidget* suggestions() const { return suggestions_; }
    QLabel* selectionNote() const { return note_; }

  private:
    void rebuild();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    QWidget* chips_ = nullptr;
    FlowLayout* chipFlow_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QWidget* suggestions_ = nullptr;
    FlowLayout* suggestionFlow_ = nullptr;
    QLabel* note_ = nullptr;
    std::array<QMetaObject::Connection, 2> frameWatch_;
};
