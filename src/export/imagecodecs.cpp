#include "export/imagecodecs.h"

#include "stylefile/atomicfile.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace
{
constexpr int Success = 0;
constexpr int Failure = 1;

bool FitsPicture(const QImage& picture, int width, int height)
{
    return width > 0 && height > 0 && width <= picture.width() && height <= picture.height();
}

// The rows of the rectangle (0, 0, width, height) as 8-bit RGB, made one at a
// time: a large picture is not copied whole to be written.
class RgbRows
{
public:
    RgbRows(const QImage& picture, int width)
        : pixels_(picture.format() == QImage::Format_RGB32 ||
                          picture.format() == QImage::Format_ARGB32_Premultiplied
                      ? picture
                      : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          row_(static_cast<std::size_t>(width) * 3)
    {
    }

    unsigned char* Row(int y)
    {
        const auto* from = reinterpret_cast<const QRgb*>(pixels_.constScanLine(y));
        for (std::size_t x = 0; x < row_.size() / 3; ++x) {
            row_[3 * x] = static_cast<unsigned char>(qRed(from[x]));
            row_[3 * x + 1] = static_cast<unsigned char>(qGreen(from[x]));
            row_[3 * x + 2] = static_cast<unsigned char>(qBlue(from[x]));
        }
        return row_.data();
    }

private:
    const QImage pixels_;
    std::vector<unsigned char> row_;
};

// The rows of a premultiplied picture as 8-bit RGBA with straight alpha, the
// form PNG keeps, made one at a time.
class RgbaRows
{
public:
    explicit RgbaRows(const QImage& picture)
        : pixels_(picture.format() == QImage::Format_ARGB32_Premultiplied
                      ? picture
                      : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          row_(static_cast<std::size_t>(picture.width()) * 4)
    {
    }

    unsigned char* Row(int y)
    {
        const auto* from = reinterpret_cast<const QRgb*>(pixels_.constScanLine(y));
        for (std::size_t x = 0; x < row_.size() / 4; ++x) {
            const QRgb straight = qUnpremultiply(from[x]);
            row_[4 * x] = static_cast<unsigned char>(qRed(straight));
            row_[4 * x + 1] = static_cast<unsigned char>(qGreen(straight));
            row_[4 * x + 2] = static_cast<unsigned char>(qBlue(straight));
            row_[4 * x + 3] = static_cast<unsigned char>(qAlpha(straight));
        }
        return row_.data();
    }

private:
    const QImage pixels_;
    std::vector<unsigned char> row_;
};

int Finish(const QString& path, const std::optional<QByteArray>& bytes)
{
    return bytes && WriteFileAtomically(path, *bytes).isEmpty() ? Success : Failure;
}

// The picture's resolution as its files say it: from the display's times the
// picture's scale, kept with its pixels.
png_uint_32 DotsPerMeter(const QImage& picture)
{
    return static_cast<png_uint_32>(std::max(1, picture.dotsPerMeterX()));
}

// Lossless, tuned for text images; the rows come one at a time from rows. The
// file says its resolution (pHYs) and that its colours are sRGB.
template <typename Rows>
std::optional<QByteArray> EncodePng(Rows& rows, int width, int height, int colorType,
                                    png_uint_32 dotsPerMeter)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    QByteArray bytes;
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
        },
        nullptr);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Text images are long runs of one colour: the Up filter with a light
    // deflate level writes them fast and small.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 3);
    png_set_pHYs(png, info, dotsPerMeter, dotsPerMeter, PNG_RESOLUTION_METER);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.Row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// libjpeg's fatal errors must not return: they jump back to the writer,
// which gives up on the file. Only C frames lie between.
struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
} // namespace

std::optional<QByteArray> JpegBytes(const QImage& picture, int width, int height, int quality)
{
    if (!FitsPicture(picture, width, height))
        return std::nullopt;
    RgbRows rows(picture, width);
    jpeg_compress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    // The JFIF header says the picture's resolution in dots per inch.
    info.density_unit = 1;
    const auto dotsPerInch =
        static_cast<UINT16>(std::clamp(std::lround(picture.dotsPerMeterX() * 0.0254), 1L, 65535L));
    info.X_density = dotsPerInch;
    info.Y_density = dotsPerInch;
    if (quality >= 100) {
        // The best quality keeps the colour at full resolution.
        for (int i = 0; i < info.num_components; ++i) {
            info.comp_info[i].h_samp_factor = 1;
            info.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rows.Row(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

int DCSavetoJPEG(const QImage& picture, int width, int height, const char* path, int quality,
                 short reserved)
{
    (void)reserved;
    if (!path)
        return Failure;
    return Finish(QFile::decodeName(path), JpegBytes(picture, width, height, quality));
}

std::optional<QByteArray> PngBytes(const QImage& picture, int width, int height)
{
    if (!FitsPicture(picture, width, height))
        return std::nullopt;
    RgbRows rows(picture, width);
    return EncodePng(rows, width, height, PNG_COLOR_TYPE_RGB, DotsPerMeter(picture));
}

std::optional<QByteArray> TransparentPngBytes(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    RgbaRows rows(picture);
    return EncodePng(rows, picture.width(), picture.height(), PNG_COLOR_TYPE_RGB_ALPHA,
                     DotsPerMeter(picture));
}

int DCSavetoPNG(const QImage& picture, int width, int height, const char* path, int reserved)
{
    (void)reserved;
    if (!path)
        return Failure;
    return Finish(QFile::decodeName(path), PngBytes(picture, width, height));
}
