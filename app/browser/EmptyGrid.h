// The library grid's empty view: a symbol, a title, an optional message and
// the state's buttons, centred in the content area; or, for a folder search
// still waiting for the folder index, a small spinner over one line.
#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "app/browser/GridContent.h"

class QLabel;
class QAbstractButton;
class ThumbPlaceholder;

class EmptyGrid final : public QWidget {
    Q_OBJECT

  public:
    explicit EmptyGrid(QWidget* parent = nullptr);

    // Shows a state; the same state again changes nothing.
    void showState(const EmptyState& state);
    const EmptyState& state() const { return state_; }

    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    // The button of an action; null when the state doesn't offer it.
    QAbstractButton* button(EmptyAction action) const;

    // The object name of an action's button: "clearSearch", "showAll",
    // "locate", "openFolder", "addRollsInside".
    static QString actionName(EmptyAction action);

  signals:
    void chosen(EmptyAction action);

  private:
    EmptyState state_;
    bool shown_ = false;
    QLabel* symbol_ = nullptr;
    ThumbPlaceholder* spinner_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* actions_ = nullptr;
    std::vector<std::pair<EmptyAction, QAbstractButton*>> buttons_;
};
