// Printing from the toolbar on a real print queue: the scheduler takes one
// job, and the page that leaves its filters holds the picture at its own
// size at the top-left of the printable area.
#include "support/form1fixture.h"
#include "support/missing.h"
#include "support/printserver.h"
#include "window/qtdesktop.h"

#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace
{
// The queue's printable area starts 18 pt from the left and 36 pt from the
// top of an A4 page.
constexpr double PrintableLeftPoints = 18;
constexpr double PrintableTopPoints = 36;

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The smallest rectangle holding every pixel that is not paper white.
QRect InkedArea(const QImage& page)
{
    QRect area;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250)
                area |= QRect(x, y, 1, 1);
    return area;
}
} // namespace

TEST(PrintOnARealQueue, OneJobCarriesThePictureAtItsOwnSizeAtTheTopLeft)
{
    PrintServer server;
    if (!server.Installed())
        QUILLO_MISSING(server.Problem().toStdString());
    ASSERT_TRUE(server.Usable()) << server.Problem().toStdString();

    TemporaryPlaces temporary;
    FakeDialogs dialogs;
    QtDesktop desktop;
    FakeCallerWindows callerWindows;
    Form1 form(dialogs, desktop, callerWindows, temporary.places, QString());
    form.Load();
    form.show();
    form.SetText(QStringLiteral("印刷\nPrint"));
    form.Check2[ToggleFrame]->SetValue(1);
    const QImage picture = form.Renderer().Picture1.Image().convertToFormat(QImage::Format_RGB32);
    const double screenDotsPerInch = form.Renderer().resolution.dotsPerInch;

    dialogs.okCancelAnswers = {true};
    QTest::mouseClick(form.ImageOp[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialogs.failures.isEmpty());
    ASSERT_TRUE(server.WaitForCompletedJobs(1, 60000));

    const QString printed = server.DeviceFile();
    EXPECT_TRUE(Output("pdfinfo", {printed}).contains(QRegularExpression("Pages:\\s+1\\n")));

    // The picture itself, losslessly: decoded from the page by poppler.
    const QString listing = Output("pdfimages", {"-list", printed});
    const QStringList images = listing.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(images.size(), 1) << listing.toStdString();
    const QString extracted = temporary.dir.filePath("extracted");
    Output("pdfimages", {"-png", printed, extracted});
    EXPECT_EQ(QImageReader(extracted + "-000.png").read().convertToFormat(QImage::Format_RGB32),
              picture);

    // Where it lies and how large: the frame makes the picture's edges
    // visible on the page drawn at twice the screen's resolution.
    const double pageDotsPerInch = 2 * screenDotsPerInch;
    const QString page = temporary.dir.filePath("page");
    Output("pdftoppm",
           {"-r", QString::number(pageDotsPerInch), "-png", "-singlefile", printed, page});
    const QImage drawn = QImageReader(page + ".png").read();
    ASSERT_FALSE(drawn.isNull());
    const double dotsPerPoint = pageDotsPerInch / 72;
    const QRect expected(qRound(PrintableLeftPoints * dotsPerPoint),
                         qRound(PrintableTopPoints * dotsPerPoint), 2 * picture.width(),
                         2 * picture.height());
    const QRect inked = InkedArea(drawn);
    for (const auto& [found, wanted] : {std::pair{inked.left(), expected.left()},
                                        {inked.top(), expected.top()},
                                        {inked.right(), expected.right()},
                                        {inked.bottom(), expected.bottom()}})
        EXPECT_NEAR(found, wanted, 1) << "inked " << inked.x() << "," << inked.y() << " "
                                      << inked.width() << "x" << inked.height();
}
