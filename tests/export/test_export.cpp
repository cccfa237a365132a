/*
 * Tests the export writers: the naming rule WithTypeExtension, WriteExportFile for each type, and
 * the lower-level DCSavetoPNG and DCSavetoJPEG with their status codes. Written files are decoded
 * with DecodedPixels and compared with the source picture converted to RGB32, or to ARGB32 for the
 * transparent PNG. Lossless types must match exactly; JPEG must stay within a per-channel bound.
 * Failures must return a positive status or the system's error text, and must leave no file
 * behind.
 */
#include "export/exportfile.h"
#include "export/imagecodecs.h"
#include "support/imageprobe.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A picture with text-like runs, a gradient and odd dimensions (row padding).
QImage Fixture(int width = 101, int height = 37)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x = 0; x < width; ++x)
        painter.fillRect(x, 0, 1, 6, QColor(x * 2 % 256, 255 - x % 256, (x * 7) % 256));
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), 16));
    painter.drawText(QPointF(2, 30), QStringLiteral("書きAb"));
    // A solid red block adds sharp colour edges, which compressed colour would blur.
    painter.fillRect(80, 10, 15, 20, QColor(255, 0, 0));
    return image;
}
} // namespace

// A chosen file name, an export type, and the name that must come out.
struct ExtensionCase {
    const char* chosen;
    int type;
    const char* final;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase>
{
};

TEST_P(ExtensionTest, OnlyTheTypesOwnEndingsCount)
{
    EXPECT_EQ(WithTypeExtension(QString::fromUtf8(GetParam().chosen), GetParam().type),
              QString::fromUtf8(GetParam().final));
}

// Only the type's own ending in all lower case or all upper case is kept. "card.Jpg" and
// "card.jpeg" get ".jpg" added, and a .png name exported as BMP gets ".bmp". Both PNG types use
// ".png". An unknown type (5) leaves the name unchanged.
INSTANTIATE_TEST_SUITE_P(Names, ExtensionTest,
                         ::testing::Values(ExtensionCase{"card", ExportJpeg, "card.jpg"},
                                           ExtensionCase{"card.JPG", ExportJpeg, "card.JPG"},
                                           ExtensionCase{"card.Jpg", ExportJpeg, "card.Jpg.jpg"},
                                           ExtensionCase{"card.jpeg", ExportJpeg, "card.jpeg.jpg"},
                                           ExtensionCase{"card.png", ExportBmp, "card.png.bmp"},
                                           ExtensionCase{"card.BMP", ExportBmp, "card.BMP"},
                                           ExtensionCase{"card", ExportPng, "card.png"},
                                           ExtensionCase{"card", ExportTransparentPng, "card.png"},
                                           ExtensionCase{"card.PNG", ExportTransparentPng,
                                                         "card.PNG"},
                                           ExtensionCase{"card", 5, "card"}));

TEST(ExportWriters, ATransparentPngKeepsEveryPixelsAlphaAndColour)
{
    // Every alpha with colours that survive premultiplying (a transparent
    // pixel has no colour), and a transparent row.
    QImage picture(256, 3, QImage::Format_ARGB32);
    for (int x = 0; x < 256; ++x) {
        picture.setPixel(x, 0, x == 0 ? 0 : qRgba(255, 0, 0, x));
        picture.setPixel(x, 1, qRgba(x, 255 - x, 128, 255));
        picture.setPixel(x, 2, qRgba(0, 0, 0, 0));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clear.png"));
    // The writer receives premultiplied pixels, but the decoded straight-alpha ARGB32 must equal
    // the original, so each alpha and colour in the table must come back unchanged.
    ASSERT_EQ(WriteExportFile(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), path,
                              ExportTransparentPng),
              "");
    const QImage decoded = DecodedPixels(path, QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), picture.size());
    EXPECT_EQ(decoded, picture);
}

TEST(ExportWriters, BmpAndPngDecodeToTheExactPixels)
{
    QTemporaryDir dir;
    const QImage picture = Fixture();
    const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
    // Files are named "out" plus the type number; the header check below opens "out1" as the BMP,
    // which depends on ExportBmp being 1.
    for (int type : {ExportBmp, ExportPng}) {
        const QString path = dir.filePath(QStringLiteral("out") + QString::number(type));
        ASSERT_EQ(WriteExportFile(picture, path, type), "");
        const QImage decoded = DecodedPixels(path);
        ASSERT_EQ(decoded.size(), picture.size()) << type;
        EXPECT_EQ(decoded, expected) << type;
    }
    QFile bmp(dir.filePath(QStringLiteral("out1")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray header = bmp.read(30);
    EXPECT_EQ(header.left(2), "BM");
    // Byte 28 is the low byte of the BMP info header's bits-per-pixel field; 24 means no alpha
    // channel is written.
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24); // bits a pixel
}

TEST(ExportWriters, JpegAtQuality100IsCloseAndKeepsFullColourResolution)
{
    QTemporaryDir dir;
    const QImage picture = Fixture();
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    ASSERT_EQ(WriteExportFile(picture, path, ExportJpeg), "");
    const QImage decoded = DecodedPixels(path);
    ASSERT_EQ(decoded.size(), picture.size());
    // Subsampled colour would smear the one-pixel colour columns far more.
    EXPECT_LE(LargestChannelDifference(decoded, picture.convertToFormat(QImage::Format_RGB32)), 40);
}

// Each failure gives a positive status: a folder that does not exist, a width one pixel wider than
// the picture, and a null path. WriteExportFile instead returns the system's error text.
// Afterwards the directory must hold no file, hidden ones included.
TEST(ExportWriters, AFailureIsAPositiveStatusAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QImage picture = Fixture();
    const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("no/such/out")));
    EXPECT_GT(DCSavetoPNG(picture, picture.width(), picture.height(), missing.constData(), 0), 0);
    EXPECT_GT(DCSavetoJPEG(picture, picture.width(), picture.height(), missing.constData(), 100, 0),
              0);
    const QByteArray inDir = QFile::encodeName(dir.filePath(QStringLiteral("too-large.png")));
    EXPECT_GT(DCSavetoPNG(picture, picture.width() + 1, picture.height(), inDir.constData(), 0), 0);
    EXPECT_GT(DCSavetoPNG(picture, 10, 10, nullptr, 0), 0);
    EXPECT_EQ(WriteExportFile(picture, dir.filePath(QStringLiteral("no/such/out.bmp")), ExportBmp),
              "No such file or directory");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ExportWriters, ARectangleSmallerThanThePictureIsWhatIsWritten)
{
    QTemporaryDir dir;
    const QImage picture = Fixture();
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("part.png")));
    // A 40 x 20 size writes only the top-left 40 x 20 part of the picture.
    ASSERT_EQ(DCSavetoPNG(picture, 40, 20, path.constData(), 0), 0);
    EXPECT_EQ(DecodedPixels(dir.filePath(QStringLiteral("part.png"))),
              picture.copy(0, 0, 40, 20).convertToFormat(QImage::Format_RGB32));
}
