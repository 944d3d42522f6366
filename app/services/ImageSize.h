// The pixel size of an image file read from its header, without decoding
// it: TIFF, PNG and JPEG through Qt's image readers, camera RAW files
// through exiv2. Safe on any thread.
#pragma once

#include <QString>

// Width × height / 1,000,000; 0 when the file can't be read or says
// nothing about its size.
double megapixels(const QString& path);
