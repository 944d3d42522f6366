// Display images of the engine's previews. Every preview the viewer asks for
// is rendered in Display P3; its image carries that colour space and owns a
// copy of the pixels. A view converts it to sRGB once, where it takes the
// image, never while painting.
#pragma once

#include <QImage>

#include "client/records/Analysis.h"

namespace DisplayImage {

// The preview as an RGBX image tagged Display P3; the fourth byte of each
// pixel is not looked at. A null image when the preview's bytes are not
// exactly width × height × 4.
QImage fromPreview(const CorvelCore::PreviewImage& preview);

// The image as a view shows it: converted to sRGB (an image without a colour
// space is taken as it is).
QImage forView(const QImage& image);

}  // namespace DisplayImage
