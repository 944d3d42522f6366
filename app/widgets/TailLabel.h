// A one-line label that cuts its text at the tail with an ellipsis when it
// gets less room than the text needs. `text()` stays the whole text; the
// label sets no tooltip of its own, so a row's help still shows over it.
#pragma once

#include <QFont>
#include <QLabel>

class QColor;

class TailLabel final : public QLabel {
  public:
    explicit TailLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The narrowest the label asks to be, or its whole text when narrower.
    void setLeastWidth(int pixels) { leastWidth_ = pixels; updateGeometry(); }
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int leastWidth_ = 0;
};

// A tail-cut label in the theme's font, as `textLabel` makes a plain one.
TailLabel* tailLabel(const QString& text, int pixels, const QColor& colour, QWidget* parent,
                     QFont::Weight weight = QFont::Normal);
