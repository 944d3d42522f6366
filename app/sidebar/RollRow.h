// One roll's row in the film-roll list: the roll's symbol, its name, the
// line under it (offline, place, code and stock) and its number of frames.
// A click shows the roll; a double click asks for its details as well; the
// context menu offers locating a moved folder, the details, updating its
// conversion, showing the folder in the file manager and removing it.
//
// The row is marked open while no collection is shown and the store's open
// roll (the roll behind search results included) is this roll.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QString>

class QLabel;
class QMenu;
class QGraphicsOpacityEffect;
class Roll;
class RollStore;

class RollRow : public QAbstractButton {
    Q_OBJECT

  public:
    // What the row asks of the sidebar: the roll's details sheet and the
    // question whether to remove it.
    struct Requests {
        std::function<void(const std::shared_ptr<Roll>&)> details;
        std::function<void(const std::shared_ptr<Roll>&)> remove;
    };

    static constexpr double offlineOpacity = 0.55;

    RollRow(RollStore& store, std::shared_ptr<Roll> roll, std::optional<QString> place, Requests requests,
            QWidget* parent = nullptr);

    const std::shared_ptr<Roll>& roll() const { return roll_; }
    bool isOpen() const { return open_; }
    // The symbol and its help, the subtitle line (empty: none shown) and the
    // text block's opacity, as shown.
    QString iconSymbol() const { return symbol_; }
    QString iconHelp() const;
    QString titleText() const;
    QString subtitleText() const;
    double textOpacity() const;
    QString countText() const;

    // The context menu, built for the roll as it is now.
    QMenu* makeMenu(QWidget* parent);

    // Refreshes the open mark from the store.
    void refreshOpen();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void refresh();
    // The film type is the frames' majority: the row follows each frame's
    // settings, so that a type guessed after loading shows at once.
    void followFrames();

    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    std::optional<QString> place_;
    Requests requests_;
    bool open_ = false;
    QString symbol_;
    QLabel* icon_ = nullptr;
    QWidget* texts_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<QMetaObject::Connection> frameWatch_;
};
