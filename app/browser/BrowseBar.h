// The bar over a folder browsed from disk: it says that the folder isn't in
// the library, and offers "Add as Roll" and, when roll folders lie inside
// it, "Add <n> Roll(s) Inside".
#pragma once

#include <QWidget>
#include <optional>

class QPushButton;
class AccentButtonStyle;

class BrowseBar final : public QWidget {
    Q_OBJECT

  public:
    explicit BrowseBar(QWidget* parent = nullptr);

    // The number of roll folders inside; the button shows from 1 up.
    void setInside(std::optional<int> count);

    QPushButton* addInsideButton() const { return addInside_; }
    AccentButtonStyle* addButton() const { return add_; }

  signals:
    void addAsRoll();
    void addRollsInside();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPushButton* addInside_ = nullptr;
    AccentButtonStyle* add_ = nullptr;
};
