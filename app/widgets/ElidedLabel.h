// A one-line label that shortens its text to its width with an ellipsis
// (at the head, middle or tail) instead of growing, and shows the whole text
// as its tooltip. With the tail mode the font first shrinks to 85 % of its
// size. The shortened text stays selectable.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void fit();

    QString full_;
    Qt::TextElideMode mode_;
    int basePixels_ = 0;
    bool fitting_ = false;
};
