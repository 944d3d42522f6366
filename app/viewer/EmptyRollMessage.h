// The viewer's message for an open roll whose folder holds no scans. While
// shown it counts, in the background, the folders with scans inside the
// roll's folder that are not rolls yet; the count is keyed by the folder and
// the number of known rolls, starts again when either changes, and a result
// for an older key is dropped. With folders found it offers to add them as
// rolls; the button is off while its adding runs.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

class QLabel;
class QAbstractButton;
class Roll;
class RollStore;

class EmptyRollMessage : public QWidget {
    Q_OBJECT

  public:
    explicit EmptyRollMessage(RollStore& store, QWidget* parent = nullptr);

    // The roll shown; counting starts (again) when the message is shown.
    void setRoll(std::shared_ptr<Roll> roll);
    std::optional<int> rollsInside() const { return rollsInside_; }
    // The key of the count that runs or ran last: "<folder>|<known rolls>".
    const QString& countKey() const { return key_; }

  signals:
    void rollsInsideChanged(std::optional<int> count);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Starts a count when the key differs from the last one's.
    void recount();
    void setRollsInside(std::optional<int> count);
    void refresh();

    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    std::optional<int> rollsInside_;
    QString key_;
    int run_ = 0;  // the count whose result is wanted
    bool adding_ = false;
    QLabel* folderSymbol_ = nullptr;
    QLabel* cameraSymbol_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* hint_ = nullptr;
    QAbstractButton* add_ = nullptr;
};
