// The rating and colour-label filter at the trailing end of the library grid
// header: the filter symbol (accent while a filter is on), the least number
// of stars ("All ratings", "★ & up" … "★★★★★ & up") and one dot per colour
// label. A dot sets the store's label filter, or clears it when it is the
// filter already; while another label is the filter a dot is dimmed, and
// the filter's own dot wears a white ring. The store decides which frames
// pass; the filter only sets its two values.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>

#include "app/document/ColorLabel.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class RollStore;

class LabelDot final : public QAbstractButton {
    Q_OBJECT

  public:
    LabelDot(ColorLabel label, QWidget* parent = nullptr);

    ColorLabel label() const { return label_; }
    // 1, or 0.35 while another label is the filter.
    double opacity() const { return opacity_; }
    // The white ring of the filter's own label.
    bool ringed() const { return ringed_; }
    void setLook(bool ringed, double opacity);

    QSize sizeHint() const override { return {12, 12}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ColorLabel label_;
    bool ringed_ = false;
    double opacity_ = 1.0;
};

class LibraryFilter final : public QWidget {
    Q_OBJECT

  public:
    explicit LibraryFilter(RollStore& store, QWidget* parent = nullptr);

    // The texts of the rating choice, for 0 to 5 stars.
    static QString ratingText(int stars);
    // A dot's tooltip, while its label is the filter or not.
    static QString dotHelp(ColorLabel label, bool active);

    void refresh();

    // Closed up, for a short header row: 6 px between the items and 4 px
    // between the dots (10 and 6 otherwise), the rating choice as wide as
    // the choice it shows rather than its widest.
    void setCompact(bool compact);
    bool compact() const { return compact_; }

    QLabel* icon() const { return icon_; }
    // The filter symbol's colour now.
    QColor iconColour() const { return iconColour_; }
    QComboBox* rating() const { return rating_; }
    LabelDot* dot(ColorLabel label) const { return dots_[static_cast<std::size_t>(label)]; }

  private:
    void fitRating();

    RollStore& store_;
    bool compact_ = false;
    QHBoxLayout* row_ = nullptr;
    QHBoxLayout* dotRow_ = nullptr;
    QLabel* icon_ = nullptr;
    QColor iconColour_;
    QComboBox* rating_ = nullptr;
    std::array<LabelDot*, 5> dots_{};
};
