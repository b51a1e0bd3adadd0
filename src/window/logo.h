#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace tavrin::ui {

// The logo shrunk to fit 200x160 (never enlarged) with a Lanczos filter; the
// file at its natural size when it cannot be decoded that way; a null pixmap
// when nothing can read it.
QPixmap load_logo(const QString& file);

// Resamples with a Lanczos (a = 3) kernel, alpha kept.
QImage lanczos_resize(const QImage& image, int width, int height);

}  // namespace tavrin::ui
