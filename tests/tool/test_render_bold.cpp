// Bold as the written files show it. A family without a bold face (the IPA
// fonts, the default on Linux) is drawn thicker by about as much as a family
// whose bold face was drawn by its designer, in every writing direction and
// at sizes above the toolkit's own limit for it, while the advance stays as
// it was: only the strokes change.
#include "support/imageprobe.h"
#include "support/toolrun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class RenderBoldTest : public ::testing::Test
{
protected:
    // The darkness of every pixel added up, and the size, of the picture
    // the tool writes for these arguments.
    std::pair<qint64, QSize> Ink(const QStringList& arguments)
    {
        const QString out = dir.filePath(QStringLiteral("ink.png"));
        // The tool as a user starts it: this test program's own font set-up
        // is no part of its environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_NO_SYNTHESIZED_BOLD_LIMIT"));
        const ToolRun run = RunTool(arguments + QStringList{"-o", out}, environment);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QImage image = DecodedPixels(out);
        return {TotalDarkness(image), image.size()};
    }
    // How much ink the bold adds, as a share of the regular's.
    double AddedByBold(const QStringList& arguments)
    {
        const auto [regular, regularSize] = Ink(arguments);
        const auto [bold, boldSize] = Ink(arguments + QStringList{"--bold"});
        return double(bold - regular) / double(regular);
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(RenderBoldTest, AFamilyWithoutABoldFaceIsThickenedAboutAsMuchAsARealBoldFace)
{
    // The oracle: DejaVu Sans and its bold face, drawn by a designer.
    const double designed =
        AddedByBold({"--font", "DejaVu Sans", "--text", "Bold Type 12 Agh", "--size", "48"});
    ASSERT_GT(designed, 0.3);
    struct Case {
        const char* font;
        QStringList extra;
    };
    const QList<Case> cases{
        {"IPAPGothic", {}},
        {"IPAGothic", {"--vertical"}},
        {"IPAMincho", {"--vertical", "--tcy", "2"}},
        {"IPAPGothic", {"--size", "120"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.font, c.extra.join(u' ')).toStdString());
        const double added = AddedByBold(
            QStringList{"--font", c.font, "--text", "太字 Bold 12", "--size", "48"} + c.extra);
        EXPECT_GT(added, 0.5 * designed);
        EXPECT_LT(added, 1.5 * designed);
    }
}

TEST_F(RenderBoldTest, TheBoldKeepsItsAdvance)
{
    // The sizes every earlier build gave: the thickening changes no spacing.
    EXPECT_EQ(Ink({"--text", "太字 Bold 12", "--size", "48", "--bold"}).second, QSize(408, 69));
    EXPECT_EQ(Ink({"--text", "太字 Bold 12", "--size", "48", "--bold", "--vertical"}).second,
              QSize(69, 408));
}
