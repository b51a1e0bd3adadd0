/*
 * Reads an image file and shrinks it to the logo box with a separable Lanczos filter. load_logo
 * picks the size and calls lanczos_resize, which builds one weight table per axis, filters the
 * rows into a buffer of doubles, then filters that buffer's columns into the result. Both passes
 * work on premultiplied 16-bit channels, so fully transparent pixels add no colour to their
 * neighbours.
 */
#include "window/logo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFile>
#include <QImageReader>

namespace tavrin::ui {

namespace {

constexpr int LOGO_MAX_W = 200;
constexpr int LOGO_MAX_H = 160;
constexpr double LANCZOS_A = 3.0;

double lanczos(double x) {
    // The formula below divides by x squared, so the centre gets its limit, 1, here.
    if (x == 0.0) {
        return 1.0;
    }
    if (std::abs(x) >= LANCZOS_A) {
        return 0.0;
    }
    const double px = M_PI * x;
    return LANCZOS_A * std::sin(px) * std::sin(px / LANCZOS_A) / (px * px);
}

// Weights of each output sample along one axis; the kernel widens with the
// scale when shrinking, so every source pixel counts.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Taps> make_taps(int src_size, int dst_size) {
    // Source pixels per output pixel: 400 to 200 gives 2, and a support of 6 source pixels on
    // either side. When enlarging, the support stays 3.
    const double scale = static_cast<double>(src_size) / dst_size;
    const double support = LANCZOS_A * std::max(1.0, scale);
    const double stretch = std::max(1.0, scale);
    std::vector<Taps> taps(static_cast<size_t>(dst_size));
    for (int i = 0; i < dst_size; ++i) {
        // Pixel centres lie at half positions: at scale 2, output 0 is centred on 1.0, midway
        // between source pixels 0 and 1, and its window of -5 to 7 is cut to 0 to 7.
        const double centre = (i + 0.5) * scale;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int hi = std::min(src_size - 1, static_cast<int>(std::ceil(centre + support)));
        Taps& t = taps[static_cast<size_t>(i)];
        t.first = lo;
        double sum = 0.0;
        for (int s = lo; s <= hi; ++s) {
            const double w = lanczos((s + 0.5 - centre) / stretch);
            t.weights.push_back(w);
            sum += w;
        }
        // Weights that add up to 1 keep flat areas at their brightness, also at the borders where
        // the window is cut.
        for (double& w : t.weights) {
            w /= sum == 0.0 ? 1.0 : sum;
        }
    }
    return taps;
}

}  // namespace

QImage lanczos_resize(const QImage& image, int width, int height) {
    const QImage src = image.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    const int sw = src.width();
    const int sh = src.height();
    const std::vector<Taps> xt = make_taps(sw, width);
    const std::vector<Taps> yt = make_taps(sh, height);

    // Horizontal pass into floating point, then vertical into the result.
    std::vector<double> mid(static_cast<size_t>(width) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const auto* row = reinterpret_cast<const QRgba64*>(src.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const Taps& t = xt[static_cast<size_t>(x)];
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const QRgba64 p = row[t.first + static_cast<int>(k)];
                acc[0] += t.weights[k] * p.red();
                acc[1] += t.weights[k] * p.green();
                acc[2] += t.weights[k] * p.blue();
                acc[3] += t.weights[k] * p.alpha();
            }
            // Stored unrounded and unclamped, negative values included, so that rounding happens
            // once, after the vertical pass.
            std::copy(acc, acc + 4, mid.begin() + (static_cast<size_t>(y) * width + x) * 4);
        }
    }
    QImage out(width, height, QImage::Format_RGBA64_Premultiplied);
    // The kernel's negative lobes can carry a sum below 0 or above 65535 beside a sharp edge;
    // clamping before the narrowing cast keeps it from wrapping round.
    auto clamp16 = [](double v) { return static_cast<quint16>(std::clamp(std::lround(v), 0L, 65535L)); };
    for (int y = 0; y < height; ++y) {
        const Taps& t = yt[static_cast<size_t>(y)];
        auto* row = reinterpret_cast<QRgba64*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const double* p = &mid[(static_cast<size_t>(t.first + static_cast<int>(k)) * width + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    acc[c] += t.weights[k] * p[c];
                }
            }
            const quint16 a = clamp16(acc[3]);
            // Ringing must not push a colour above its (premultiplied) alpha.
            row[x] = QRgba64::fromRgba64(std::min(clamp16(acc[0]), a), std::min(clamp16(acc[1]), a),
                                         std::min(clamp16(acc[2]), a), a);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPixmap load_logo(const QString& file) {
    if (!QFile::exists(file)) {
        return {};
    }
    QImageReader reader(file);
    QImage image = reader.read();
    if (!image.isNull()) {
        // boundedTo takes the smaller of each side, so equality means the image already fits:
        // 100x50 stays, 400x200 becomes 200x100.
        const QSize fitted = image.size().boundedTo(QSize(LOGO_MAX_W, LOGO_MAX_H)) == image.size()
                                 ? image.size()
                                 : image.size().scaled(LOGO_MAX_W, LOGO_MAX_H, Qt::KeepAspectRatio);
        if (fitted != image.size()) {
            // A very thin image can scale to a side of 0, as 4000x5 does; one pixel is the least
            // the resize can work with.
            image = lanczos_resize(image, std::max(1, fitted.width()), std::max(1, fitted.height()));
        }
        return QPixmap::fromImage(image);
    }
    return QPixmap(file);
}

}  // namespace tavrin::ui
