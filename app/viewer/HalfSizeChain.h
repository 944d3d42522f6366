// An image with its smaller copies, each half the size of the one before,
// made smoothly once when the image arrives. Drawing a reduced image from
// the copy just larger than the target keeps it smooth without filtering
// the whole image at every paint.
#pragma once

#include <vector>

#include <QImage>
#include <QSizeF>

class HalfSizeChain {
  public:
    // Takes a new image; the copies are made when first asked for.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    // The smallest copy that is still at least `target` device pixels on
    // both axes (the image itself when none is smaller); copies stop at 16
    // pixels.
    const QImage& levelFor(QSizeF target);
    // The number of copies made so far, the image itself not counted.
    int madeLevels() const { return static_cast<int>(levels_.size()); }

  private:
    QImage image_;
    std::vector<QImage> levels_;
};
