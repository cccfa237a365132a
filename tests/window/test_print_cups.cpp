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
#include <memory>

namespace
{
// The queue's printable area on an A4 page, in points from its top-left
// corner (the PPD's ImageableArea, 18 36 577 806, counts from the bottom).
constexpr double PrintableLeftPoints = 18;
constexpr double PrintableTopPoints = 36;
constexpr double PrintableWidthPoints = 577 - 18;
constexpr double PrintableHeightPoints = 806 - 36;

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

// One scheduler for the suite: the toolkit keeps the first it meets.
class PrintOnARealQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<PrintServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!server->Installed())
            QUILLO_MISSING(server->Problem().toStdString());
        ASSERT_TRUE(server->Usable()) << server->Problem().toStdString();
        form.Load();
        form.show();
    }

    // Prints from the toolbar, as one more job; the file the queue wrote,
    // once the job is done.
    QString Printed()
    {
        dialogs.okCancelAnswers = {true};
        QTest::mouseClick(form.ImageOp[PrintCommand], Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(dialogs.failures.isEmpty());
        return server->WaitForCompletedJobs(++jobs, 60000) ? server->DeviceFile() : QString();
    }

    // That file's page, drawn at a resolution.
    QImage Page(const QString& printed, double dotsPerInch)
    {
        const QString page = temporary.dir.filePath("page");
        Output("pdftoppm",
               {"-r", QString::number(dotsPerInch), "-png", "-singlefile", printed, page});
        return QImageReader(page + ".png").read();
    }

    static inline std::unique_ptr<PrintServer> server;
    static inline int jobs = 0;
    TemporaryPlaces temporary;
    FakeDialogs dialogs;
    QtDesktop desktop;
    FakeCallerWindows callerWindows;
    Form1 form{dialogs, desktop, callerWindows, temporary.places, QString()};
};
} // namespace

TEST_F(PrintOnARealQueue, OneJobCarriesThePictureAtItsOwnSizeAtTheTopLeft)
{
    form.SetText(QStringLiteral("印刷\nPrint"));
    form.Check2[ToggleFrame]->SetValue(1);
    const QImage picture = form.Renderer().Picture1.Image().convertToFormat(QImage::Format_RGB32);
    const double screenDotsPerInch = form.Renderer().resolution.dotsPerInch;

    const QString printed = Printed();
    ASSERT_FALSE(printed.isEmpty());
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
    const QImage drawn = Page(printed, pageDotsPerInch);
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

// A vertical sign at 200 pt is far taller than the page: it is scaled down
// to the printable area, whole, centred and in proportion.
TEST_F(PrintOnARealQueue, APictureLargerThanThePageIsScaledDownToItWholeAndCentred)
{
    form.SetText(QStringLiteral("大売出し\n本日限り"));
    form.SetSizeText(QStringLiteral("200"));
    form.Check2[ToggleVertical]->SetValue(1);
    form.Check2[ToggleFrame]->SetValue(1);
    const QSize picture = form.Renderer().Picture1.Image().size();
    const double dotsPerInch = 72;
    ASSERT_GT(picture.height() * dotsPerInch / form.Renderer().resolution.dotsPerInch,
              PrintableHeightPoints);
    const QString printed = Printed();
    ASSERT_FALSE(printed.isEmpty());
    const QImage drawn = Page(printed, dotsPerInch);
    ASSERT_FALSE(drawn.isNull());
    // At 72 dots an inch a dot is a point.
    const QRectF printable(PrintableLeftPoints, PrintableTopPoints, PrintableWidthPoints,
                           PrintableHeightPoints);
    const QSizeF fitted = QSizeF(picture).scaled(printable.size(), Qt::KeepAspectRatio);
    QRectF expected(QPointF(), fitted);
    expected.moveCenter(printable.center());
    const QRect inked = InkedArea(drawn);
    for (const auto& [found, wanted] : {std::pair{inked.left(), expected.left()},
                                        {inked.top(), expected.top()},
                                        {inked.right() + 1, expected.right()},
                                        {inked.bottom() + 1, expected.bottom()}})
        EXPECT_NEAR(found, wanted, 1.5) << "inked " << inked.x() << "," << inked.y() << " "
                                        << inked.width() << "x" << inked.height();
}
