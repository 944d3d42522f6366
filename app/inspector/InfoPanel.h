// What is known about one frame: its file and place in the roll, rating and
// label, notes, the camera and exposure from the file's metadata, the roll
// it comes from, how the scan was read, what the conversion measured, its
// tags, and every metadata field with a filter. Shown as the inspector's
// Info tab and as the Library's right-hand panel. The file's metadata and
// size are read on a background lane; a read for a frame no longer shown is
// dropped. The open state of "Measured Values" and "All Metadata" is shared
// by every panel and kept across launches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "app/inspector/FileFacts.h"

class DisclosureHeader;
class Frame;
class NotesEditor;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Roll;
class RollStore;
class TagsEditor;

class InfoPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr auto measuredKey = "info.measured";
    static constexpr auto allMetadataKey = "info.allMetadata";

    InfoPanel(RollStore& store, std::shared_ptr<Frame> frame, FileFactsReader reader = readFileFacts,
              QWidget* parent = nullptr);

    // Shows another frame (the typed filter stays).
    void setFrame(std::shared_ptr<Frame> frame);
    const std::shared_ptr<Frame>& frame() const { return frame_; }

    // The last finished read of the shown frame's file; absent while it runs.
    const std::optional<FileFacts>& facts() const { return facts_; }

    NotesEditor* notesEditor() const { return notes_; }
    TagsEditor* tagsEditor() const { return tags_; }
    DisclosureHeader* measuredHeader() const { return measuredHeader_; }
    DisclosureHeader* allMetadataHeader() const { return allHeader_; }
    QLineEdit* metadataFilter() const { return filter_; }
    QPushButton* copyAllButton() const { return copyAll_; }

  signals:
    // "Roll Details…" was clicked for this roll.
    void rollDetailsRequested(std::shared_ptr<Roll> roll);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void readFacts();
    void watchRolls();
    void refresh();
    void fillFrame(QVBoxLayout* column);
    void fillCapture(QVBoxLayout* column);
    void fillRoll(QVBoxLayout* column);
    void fillScan(QVBoxLayout* column);
    void fillConversion(QVBoxLayout* column);
    void fillMetadataRows();
    void setMeasuredOpen(bool open);
    void setAllOpen(bool open);
    void copyAll();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    FileFactsReader reader_;
    std::optional<FileFacts> facts_;
    QString readFor_;
    std::uint64_t readGeneration_ = 0;
    bool measuredOpen_ = false;
    bool allOpen_ = false;

    QWidget* live_ = nullptr;  // the parts made again on every change
    QVBoxLayout* liveColumn_ = nullptr;
    QWidget* notesGroup_ = nullptr;
    NotesEditor* notes_ = nullptr;
    QWidget* tagsGroup_ = nullptr;
    TagsEditor* tags_ = nullptr;
    QWidget* afterNotes_ = nullptr;
    QVBoxLayout* afterNotesColumn_ = nullptr;
    DisclosureHeader* measuredHeader_ = nullptr;

    QWidget* metadata_ = nullptr;
    DisclosureHeader* allHeader_ = nullptr;
    QWidget* filterRow_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QPushButton* copyAll_ = nullptr;
    QWidget* metadataRows_ = nullptr;

    std::vector<QMetaObject::Connection> watches_;
};
