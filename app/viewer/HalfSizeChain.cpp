/*
 * Halves an image step by step on demand and keeps the results until the next image.
 */
#include "app/viewer/HalfSizeChain.h"

void HalfSizeChain::setImage(const QImage& image) {
    image_ = image;
    levels_.clear();
}

const QImage& HalfSizeChain::levelFor(QSizeF target) {
    // -1 stands for the image itself.
    int index = -1;
    const auto at = [this](int i) -> const QImage& { return i < 0 ? image_ : levels_[std::size_t(i)]; };
    while (!at(index).isNull()) {
        const QSize half(at(index).width() / 2, at(index).height() / 2);
        // For a 4000 × 3000 image and a 900 × 600 target the steps are 2000 × 1500 and 1000 × 750;
        // 500 is narrower than 900, so 1000 × 750 is returned.
        if (half.width() < 16 || half.height() < 16 || half.width() < target.width() ||
            half.height() < target.height())
            break;
        if (std::size_t(index + 1) == levels_.size()) {
            QImage smaller = at(index).scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            levels_.push_back(std::move(smaller));
        }
        ++index;
    }
    return at(index);
}
