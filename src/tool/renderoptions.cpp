/*
 * Turns quillo-render's argument list into a RenderCommand, reads the files it names, and builds
 * the style to draw. ParseRenderArguments declares every option through DeclareOptions and checks
 * each value and each pairing: --batch against -o, --text and --text-file, and --format only with
 * -o -. It returns either a command or an error text, and reads no file. ReadRenderInputs then
 * reads the style and text files the command names. StyleOf layers the defaults, the style file
 * and the options into a TextStyle. WithCrLf and OutputTypeOf are also used by the batch parser,
 * so a batch line and a single -o follow the same text and type rules.
 */
#include "tool/renderoptions.h"

#include "export/exportfile.h"
#include "stylefile/fontchoice.h"
#include "stylefile/stylefile.h"
#include "tool/inputfile.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace
{
// Pairs an option's name with the slot it sets in one of RenderCommand's arrays, so the declaring
// loop and the reading loop share one table.
template <typename Index> struct Flag {
    const char* name;
    Index index;
};
// Each entry carries its own index, so this order need not follow ToggleIndex; the count of 8
// matches RenderCommand::toggles.
constexpr std::array<Flag<ToggleIndex>, 8> ToggleFlags{{{"bold", ToggleBold},
                                                        {"italic", ToggleItalic},
                                                        {"underline", ToggleUnderline},
                                                        {"strikeout", ToggleStrikeout},
                                                        {"shadow", ToggleShadow},
                                                        {"outline", ToggleOutline},
                                                        {"vertical", ToggleVertical},
                                                        {"frame", ToggleFrame}}};

// Five entries, one for each slot of RenderCommand::colors; the second rim's colour is kept apart
// because it sets settings.outerRimColor instead.
constexpr std::array<Flag<ColorIndex>, 5> ColorFlags{{{"text-color", ColorText},
                                                      {"background-color", ColorBackground},
                                                      {"shadow-color", ColorShadow},
                                                      {"outline-color", ColorOutline},
                                                      {"frame-color", ColorFrame}}};

// The options that take a value, besides the colours.
const QStringList ValueOptions{"text", "text-file", "style", "font",   "size",
                               "dpi",  "o",         "batch", "format", "jobs"};

// A result with no command: main prints the message with a pointer to --help and exits with status
// 2.
ParsedArguments Fail(const QString& message)
{
    return {std::nullopt, message};
}

void DeclareOptions(QCommandLineParser& parser)
{
    // A single-dash word is read as one long option, so -text is --text rather than -t -e -x -t,
    // and -o stays a one-letter option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options after a stray positional argument are still parsed; the positional argument itself
    // is refused after parsing.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // -h and --help set the same option, which is looked up as "help".
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    parser.addOption(QCommandLineOption(QStringLiteral("transparent")));
    for (const auto& toggle : ToggleFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(toggle.name)));
    for (const auto& color : ColorFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(color.name), {}, "colour"));
    parser.addOption(QCommandLineOption(QString::fromLatin1(OuterRimColorName), {}, "colour"));
    for (const QString& name : ValueOptions)
        parser.addOption(QCommandLineOption(name, {}, "value"));
    // Each AdvancedNumber names an integer option with inclusive bounds and a member of
    // AdvancedSettings; the parser checks the bounds and writes the member.
    for (const AdvancedNumber& number : AdvancedNumbers)
        parser.addOption(QCommandLineOption(QString::fromLatin1(number.name), {}, "number"));
}

// The last value an option was given: as with most tools, a later one wins.
QString LastValue(const QCommandLineParser& parser, const QString& name)
{
    // values lists every occurrence in order. An option that was not given yields an empty
    // QString, which the callers read as "not given" for the file, output and batch paths.
    const QStringList values = parser.values(name);
    return values.isEmpty() ? QString() : values.last();
}

} // namespace

// Collapses CR LF to LF first so the second replace cannot double it: "a\r\nb\nc" becomes
// "a\nb\nc", then "a\r\nb\r\nc". A lone CR is left as it is.
QString WithCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

int OutputTypeOf(const QString& path, bool transparent, QString& problem)
{
    // The suffix is what follows the last dot, lowered: "Card.PNG" gives "png". A name with no dot
    // gives an empty suffix and so type 0.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const int type = suffix == u"png"                        ? ExportPng
                     : suffix == u"jpg" || suffix == u"jpeg" ? ExportJpeg
                     : suffix == u"bmp"                      ? ExportBmp
                                                             : 0;
    if (type == 0) {
        problem = QStringLiteral("the file must end in .png, .jpg, .jpeg or .bmp");
        return 0;
    }
    if (!transparent)
        return type;
    // With transparency, only a .png name passes; the other two types report the problem and
    // return 0.
    if (type != ExportPng) {
        problem = QStringLiteral(
            "--transparent writes PNG only: JPEG and BMP files hold no transparency");
        return 0;
    }
    // Stands in for ExportPng, so RenderFile draws the picture with a transparent background.
    return ExportTransparentPng;
}

QString RenderUsage()
{
    // The limits named here (16 MiB, 1 to 1024 jobs, 1 to 10000 dpi) repeat checks made in this
    // file, and must change along with them.
    return QStringLiteral(
        "Usage: quillo-render [options] -o FILE | --batch FILE\n"
        "Renders text images and writes each as PNG, JPEG or BMP, chosen by its file's "
        "extension.\n"
        "\n"
        "  --text TEXT          the text; a newline in it is a line break\n"
        "  --text-file FILE     the text, read from a UTF-8 file (up to 16 MiB)\n"
        "  --style FILE         a style file; the other options override its values\n"
        "  --font NAME          the font (default: the window's first font)\n"
        "  --size TEXT          the size in points, read as the size field reads it (default 32)\n"
        "  --bold --italic --underline --strikeout --shadow --outline --vertical --frame\n"
        "                       the style toggles\n"
        "  --text-color, --background-color, --shadow-color, --outline-color, --frame-color "
        "#RRGGBB\n"
        "  --tcy N              vertical writing: runs of 1 to N half-width digits, and !! !? ?!\n"
        "                       ??, stand upright across the column (0 to 4; default 0, off)\n"
        "  --outline-width N    the outline's rim in pixels (1 to 64; default 2, square;\n"
        "                       other widths are round)\n"
        "  --outline2-color #RRGGBB, --outline2-width N\n"
        "                       a second rim outside the first (0 to 64; default 0, off)\n"
        "  --shadow-blur R      a soft shadow fading over R pixels (0 to 64; default 0, hard)\n"
        "  --scale N            the picture of 1x, N times as wide and high, 1 to 4\n"
        "                       (default 1); the files say their resolution, the size\n"
        "                       line the millimetres of 1x\n"
        "  --transparent        a PNG with a transparent background; the frame stays opaque\n"
        "  --dpi N              the display resolution for millimetres (default 96)\n"
        "  -o FILE              the image file to write; - writes the picture to standard\n"
        "                       output (not a terminal), its size line to standard error\n"
        "  --format TYPE        with -o -: png, jpeg or bmp\n"
        "  --batch FILE         one image a line, OUTPUT<TAB>TEXT (in TEXT \\n is a line break,\n"
        "                       \\t a tab, \\\\ a backslash); - reads standard input. Each\n"
        "                       written image prints its file, a tab and its size.\n"
        "  --jobs N             with --batch: images drawn at once, 1 to 1024 (default: one\n"
        "                       a core); the files and the listing are those of one job\n"
        "  --help               this text\n"
        "  --version            the version\n"
        "\n"
        "An option's value may begin with a dash: --text -1 is the text \"-1\".\n"
        "Exit status: 0 written (every image of a batch), 1 an input could not be read or\n"
        "an image not rendered or written, 2 bad arguments or an unreadable batch file.\n");
}

ParsedArguments ParseRenderArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    DeclareOptions(parser);
    // The parser expects the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("quillo-render")} + arguments)) {
        QString error = parser.errorText();
        // main appends " (see quillo-render --help)", so the parser's closing period is removed to
        // keep the message one sentence.
        if (error.endsWith(u'.'))
            error.chop(1);
        return Fail(error);
    }
    // Only the first stray argument is named, even when there are several.
    if (!parser.positionalArguments().isEmpty())
        return Fail(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments()[0]));
    RenderCommand command;
    // Help is checked before version and before any value, so "--help --jobs 0" still prints the
    // help and succeeds.
    if (parser.isSet(QStringLiteral("help"))) {
        command.showHelp = true;
        return {command, {}};
    }
    if (parser.isSet(QStringLiteral("version"))) {
        command.showVersion = true;
        return {command, {}};
    }
    // A toggle that is not given stays false, and StyleOf only ever turns toggles on, so an option
    // cannot turn off a toggle that the style file sets.
    for (const auto& toggle : ToggleFlags)
        command.toggles[toggle.index] = parser.isSet(QString::fromLatin1(toggle.name));
    command.transparent = parser.isSet(QStringLiteral("transparent"));
    for (const auto& color : ColorFlags) {
        const QString name = QString::fromLatin1(color.name);
        if (!parser.isSet(name))
            continue;
        const QString value = LastValue(parser, name);
        // ColorFromHex returns an empty optional for anything it refuses, which is caught on the
        // next line.
        command.colors[color.index] = ColorFromHex(value);
        if (!command.colors[color.index])
            return Fail(
                QStringLiteral("--%1 takes a colour as #RRGGBB, not \"%2\"").arg(name, value));
    }
    if (parser.isSet(QString::fromLatin1(OuterRimColorName))) {
        const QString value = LastValue(parser, QString::fromLatin1(OuterRimColorName));
        const std::optional<ColorRef> color = ColorFromHex(value);
        if (!color)
            return Fail(QStringLiteral("--outline2-color takes a colour as #RRGGBB, not \"%1\"")
                            .arg(value));
        command.settings.outerRimColor = *color;
    }
    for (const AdvancedNumber& number : AdvancedNumbers) {
        const QString name = QString::fromLatin1(number.name);
        if (!parser.isSet(name))
            continue;
        const QString value = LastValue(parser, name);
        bool ok = false;
        const int n = value.toInt(&ok);
        // toInt fails on "3.5", "" or "+x". The bounds are inclusive, so a value equal to least or
        // most passes.
        if (!ok || n < number.least || n > number.most)
            return Fail(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                            .arg(name)
                            .arg(number.least)
                            .arg(number.most)
                            .arg(value));
        // A pointer to a member: each AdvancedNumber writes its own field of command.settings.
        command.settings.*number.value = n;
    }
    // Refused even when the two would give the same text, so the precedence in StyleOf never has
    // to choose between them.
    if (parser.isSet(QStringLiteral("text")) && parser.isSet(QStringLiteral("text-file")))
        return Fail(QStringLiteral("give the text by --text or by --text-file, not both"));
    // Kept as an optional: --text "" sets an empty text, which is not the same as giving no
    // --text.
    if (parser.isSet(QStringLiteral("text")))
        command.text = WithCrLf(LastValue(parser, QStringLiteral("text")));
    command.textFile = LastValue(parser, QStringLiteral("text-file"));
    command.styleFile = LastValue(parser, QStringLiteral("style"));
    // Set only when given, so StyleOf can tell an absent --font from the style file's font.
    if (parser.isSet(QStringLiteral("font")))
        command.fontName = LastValue(parser, QStringLiteral("font"));
    if (parser.isSet(QStringLiteral("size")))
        command.sizeText = LastValue(parser, QStringLiteral("size"));
    if (parser.isSet(QStringLiteral("dpi"))) {
        const QString value = LastValue(parser, QStringLiteral("dpi"));
        bool ok = false;
        command.dotsPerInch = value.toDouble(&ok);
        // Written as a negated range so that a NaN, for which every comparison is false, is
        // refused as well.
        if (!ok || !(command.dotsPerInch >= 1.0 && command.dotsPerInch <= 10000.0))
            return Fail(
                QStringLiteral("--dpi takes a resolution from 1 to 10000, not \"%1\"").arg(value));
    }
    command.outputPath = LastValue(parser, QStringLiteral("o"));
    command.batchFile = LastValue(parser, QStringLiteral("batch"));
    // The range is checked first, so "--jobs 0" without --batch reports the range, not the missing
    // batch.
    if (parser.isSet(QStringLiteral("jobs"))) {
        const QString value = LastValue(parser, QStringLiteral("jobs"));
        bool ok = false;
        command.jobs = value.toInt(&ok);
        if (!ok || command.jobs < 1 || command.jobs > 1024)
            return Fail(QStringLiteral("--jobs takes a whole number from 1 to 1024, not \"%1\"")
                            .arg(value));
        if (command.batchFile.isEmpty())
            return Fail(QStringLiteral("--jobs is for --batch: a single image is one job"));
    }
    // Returns before the -o and --format checks, which concern only a single image.
    if (!command.batchFile.isEmpty()) {
        // Each line of the batch names its own file and text.
        if (parser.isSet(QStringLiteral("o")))
            return Fail(QStringLiteral("give -o or --batch, not both"));
        // command.text is an optional, so even an empty --text counts as given here.
        if (command.text || !command.textFile.isEmpty())
            return Fail(
                QStringLiteral("a batch gives each image its text: no --text or --text-file"));
        return {command, {}};
    }
    if (command.outputPath.isEmpty())
        return Fail(QStringLiteral("no output file given (-o FILE or --batch FILE)"));
    // Standard output has no extension to tell the picture's type: --format
    // tells it, and only there.
    const bool toStandardOutput = command.outputPath == u"-";
    // Lowered, so "--format PNG" works just as it does for a file's extension.
    const QString format = LastValue(parser, QStringLiteral("format")).toLower();
    if (toStandardOutput && format.isEmpty())
        return Fail(QStringLiteral("-o - writes to standard output: name the picture's type "
                                   "with --format png, jpeg or bmp"));
    if (!toStandardOutput && parser.isSet(QStringLiteral("format")))
        return Fail(QStringLiteral("--format is for -o -: a file's type is its extension"));
    QString problem;
    // For standard output the format is turned into a fake file name: "png" becomes "-.png", whose
    // suffix is "png". An empty or unknown format gives type 0.
    command.exportType =
        OutputTypeOf(toStandardOutput ? QStringLiteral("-.") + format : command.outputPath,
                     command.transparent, problem);
    // For standard output the message names the format, because the problem text speaks of a
    // file's extension.
    if (command.exportType == 0)
        return Fail(toStandardOutput
                        ? QStringLiteral("--format takes png, jpeg or bmp, not \"%1\"").arg(format)
                        : problem);
    return {command, {}};
}

// Each file is read only when the command names it. The first failure returns at once, with error
// set by ReadInput or by the UTF-8 check.
std::optional<RenderInputs> ReadRenderInputs(const RenderCommand& command, QString& error)
{
    RenderInputs inputs;

    if (!command.styleFile.isEmpty()) {
        const auto style = ReadInput(command.styleFile, MaxStyleFileBytes, error, "style file");
        if (!style)
            return std::nullopt;
        inputs.styleFile = style->bytes;
    }
    if (!command.textFile.isEmpty()) {
        const auto text = ReadInput(command.textFile, MaxTextFileBytes, error, "text file");
        if (!text)
            return std::nullopt;
        if (!IsUtf8(text->bytes)) {
            error = QStringLiteral("the text file \"%1\" is not valid UTF-8: the text must be "
                                   "UTF-8")
                        .arg(command.textFile);
            return std::nullopt;
        }
        // Stored with CR LF line breaks, like --text, so the two sources of text reach the
        // renderer in the same form.
        inputs.text = WithCrLf(QString::fromUtf8(text->bytes));
    }
    return inputs;
}

TextStyle StyleOf(const RenderCommand& command, const RenderInputs& inputs,
                  const std::function<QString()>& defaultFont,
                  const std::function<QStringList()>& families)
{
    TextStyle style;
    std::optional<QString> fontName = command.fontName;
    // Unset values start as the window's first-start values; the size starts at "32" points.
    style.FontSizeText = QStringLiteral("32");
    // What the style file lacks or the window would refuse stays as it was.
    if (inputs.styleFile) {
        const StyleFileContent content = ParseStyleFile(*inputs.styleFile);
        // The style file's font is used only when --font is absent, and only then are the
        // installed families listed.
        if (content.fontLine && !fontName) {
            const QStringList installed = families();
            // When no installed family matches, fontName stays empty and the default font is used
            // instead.
            if (const auto entry = ChooseFontEntry(*content.fontLine, installed))
                fontName = installed[*entry];
        }
        // Each value_or keeps the earlier value for anything the style file does not give.
        style.FontSizeText = content.sizeText.value_or(style.FontSizeText);
        for (std::size_t i = 0; i < style.Toggles.size(); ++i)
            style.Toggles[i] = content.toggles[i].value_or(style.Toggles[i]);
        for (std::size_t i = 0; i < style.Colors.size(); ++i)
            style.Colors[i] = content.colors[i].value_or(style.Colors[i]);
        style.Text = content.text.value_or(style.Text);
    }
    // Precedence for the text: --text, then --text-file, then the style file's text, then the
    // default.
    style.Text = command.text.value_or(inputs.text.value_or(style.Text));
    // The default font is resolved only when neither the options nor the style file settle on a
    // font.
    style.FontName = fontName ? *fontName : defaultFont();
    style.FontSizeText = command.sizeText.value_or(style.FontSizeText);
    // Options can only set toggles; a toggle the style file turns on stays on.
    for (std::size_t i = 0; i < style.Toggles.size(); ++i)
        if (command.toggles[i])
            style.Toggles[i] = 1;
    for (std::size_t i = 0; i < style.Colors.size(); ++i)
        style.Colors[i] = command.colors[i].value_or(style.Colors[i]);
    return style;
}
