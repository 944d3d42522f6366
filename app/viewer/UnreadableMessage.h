// The viewer's message for a frame whose scan can't be opened: the file's
// name, the reason as the engine gave it, advice for the reason when there
// is some, "Show in File Manager", and "Send Feedback…" for files that are
// not a camera RAW Orvane reads.
#pragma once

#include <memory>

#include <QString>
#include <QWidget>

class Frame;
class QLabel;
class QPushButton;
class RollStore;

class UnreadableMessage : public QWidget {
    Q_OBJECT

  public:
    explicit UnreadableMessage(RollStore& store, QWidget* parent = nullptr);

    void setFrame(std::shared_ptr<Frame> frame, const QString& reason);

  private:
    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    QLabel* heading_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* advice_ = nullptr;
    QPushButton* feedback_ = nullptr;
};
