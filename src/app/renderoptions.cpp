/*
 * Turns quillo-render's command line into a RenderRequest or an error message. A --style file,
 * wherever it stands, is read first and laid over the default font, a size of 32 and the
 * first-start values. The flags are then walked in order, so a later flag overrides an earlier one
 * and every flag overrides the file. Toggle flags take no value; every other option takes the next
 * argument. --help ends parsing at once, and a request without -o is refused.
 */
#include "app/renderoptions.h"

#include "render/fontsetup.h"
#include "stylefile/fontchoice.h"
#include "stylefile/stylefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

namespace
{
// Ties an option's spelling to the index it sets, so each toggle or colour option is matched by
// one lookup in its table.
template <typename Index> struct Flag {
    const char* name;
    Index index;
};
constexpr std::array<Flag<ToggleIndex>, 8> ToggleFlags{{{"--bold", ToggleBold},
                                                        {"--italic", ToggleItalic},
                                                        {"--underline", ToggleUnderline},
                                                        {"--strikeout", ToggleStrikeout},
                                                        {"--shadow", ToggleShadow},
                                                        {"--outline", ToggleOutline},
                                                        {"--vertical", ToggleVertical},
                                                        {"--frame", ToggleFrame}}};

constexpr std::array<Flag<ColorIndex>, 5> ColorFlags{{{"--text-color", ColorText},
                                                      {"--background-color", ColorBackground},
                                                      {"--shadow-color", ColorShadow},
                                                      {"--outline-color", ColorOutline},
                                                      {"--frame-color", ColorFrame}}};

// Accepts only # followed by exactly six hex digits. "#1A2B3C" is read as 0x1A2B3C and passed
// shifted right by 16, 8 and 0 for red, green and blue.
std::optional<ColorRef> ParseColor(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const uint rgb = text.mid(1).toUInt(nullptr, 16);
    return RgbColor(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8), static_cast<int>(rgb));
}

// Existing CRLF pairs become LF first so that they are not doubled, then every LF becomes CRLF:
// "a\r\nb\nc" gives "a\r\nb\r\nc". A lone CR is left as it is.
QString WithCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

ParsedArguments Fail(const QString& message)
{
    return {std::nullopt, message};
}

// The style a style file holds, over the first-start values: what the file
// lacks or the window would refuse stays as it was.
void ApplyStyleFile(const StyleFileContent& content, TextStyle& style)
{
    // The file's font line counts only when ChooseFontEntry matches it to one of the screen's
    // families; otherwise the font stays as it was.
    if (content.fontLine) {
        const QStringList families = ScreenFontFamilies();
        if (const auto entry = ChooseFontEntry(*content.fontLine, families))
            style.FontName = families[*entry];
    }
    if (content.sizeText)
        style.FontSizeText = *content.sizeText;
    // A toggle or colour the file leaves unset keeps its current value.
    for (std::size_t i = 0; i < style.Toggles.size(); ++i)
        style.Toggles[i] = content.toggles[i].value_or(style.Toggles[i]);
    for (std::size_t i = 0; i < style.Colors.size(); ++i)
        style.Colors[i] = content.colors[i].value_or(style.Colors[i]);
    if (content.text)
        style.Text = *content.text;
}
} // namespace

QString RenderUsage()
{
    return QStringLiteral(
        "Usage: quillo-render [options] -o FILE\n"
        "Renders one text image and writes it as PNG, JPEG or BMP, chosen by FILE's extension.\n"
        "\n"
        "  --text TEXT          the text; a newline in it is a line break\n"
        "  --text-file FILE     the text, read from a UTF-8 file\n"
        "  --style FILE         a style file; the other options override its values\n"
        "  --font NAME          the font (default: the window's first font)\n"
        "  --size TEXT          the size in points, read as the size field reads it (default 32)\n"
        "  --bold --italic --underline --strikeout --shadow --outline --vertical --frame\n"
        "                       the style toggles\n"
        "  --text-color, --background-color, --shadow-color, --outline-color, --frame-color "
        "#RRGGBB\n"
        "  --dpi N              the display resolution for millimetres (default 96)\n"
        "  -o FILE              the image file to write\n"
        "  --help               this text\n");
}

ParsedArguments ParseRenderArguments(const QStringList& arguments, const QString& defaultFont)
{
    RenderRequest request;
    request.style.FontName = defaultFont;
    request.style.FontSizeText = QStringLiteral("32");
    // The style file first, wherever it stands, so that every flag overrides it.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--style")); at >= 0) {
        if (at + 1 >= arguments.size())
            return Fail(QStringLiteral("--style needs a value"));
        QFile file(arguments[at + 1]);
        // Directories and other non-files are refused before opening, and at most
        // MaxStyleFileBytes are read.
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read the style file \"%1\"").arg(arguments[at + 1]));
        ApplyStyleFile(ParseStyleFile(file.read(MaxStyleFileBytes)), request.style);
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& flag = arguments[i];
        // value() moves i past the value it returns, so the loop never treats that value as a
        // flag. At the last argument it returns nothing and leaves i alone.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Returns the request as built so far, without checking -o or looking at any later
        // argument.
        if (flag == u"--help") {
            request.showHelp = true;
            return {request, {}};
        }
        const auto toggle =
            std::find_if(ToggleFlags.begin(), ToggleFlags.end(),
                         [&](const Flag<ToggleIndex>& t) { return flag == QLatin1String(t.name); });
        if (toggle != ToggleFlags.end()) {
            // A flag can only switch a toggle on, so a toggle the style file set cannot be turned
            // off here.
            request.style.Toggles[toggle->index] = 1;
            continue;
        }
        const auto color =
            std::find_if(ColorFlags.begin(), ColorFlags.end(),
                         [&](const Flag<ColorIndex>& c) { return flag == QLatin1String(c.name); });
        // Any option that is neither a toggle nor named here is refused. --style is named so that
        // its value is skipped.
        const bool takesValue = color != ColorFlags.end() || flag == u"--text" ||
                                flag == u"--style" || flag == u"--text-file" || flag == u"--font" ||
                                flag == u"--size" || flag == u"--dpi" || flag == u"-o";
        if (!takesValue)
            return Fail(QStringLiteral("unknown option \"%1\"").arg(flag));
        const std::optional<QString> argument = value();
        if (!argument)
            return Fail(QStringLiteral("%1 needs a value").arg(flag));
        if (color != ColorFlags.end()) {
            const auto parsed = ParseColor(*argument);
            if (!parsed)
                return Fail(QStringLiteral("%1 takes a colour as #RRGGBB, not \"%2\"")
                                .arg(flag, *argument));
            request.style.Colors[color->index] = *parsed;
        } else if (flag == u"--text") {
            request.style.Text = WithCrLf(*argument);
        } else if (flag == u"--text-file") {
            QFile file(*argument);
            if (!file.open(QIODevice::ReadOnly))
                return Fail(QStringLiteral("cannot read the text file \"%1\": %2")
                                .arg(*argument, file.errorString()));
            // The whole file is read and decoded as UTF-8.
            request.style.Text = WithCrLf(QString::fromUtf8(file.readAll()));
        } else if (flag == u"--style") {
            // Read before the other options.
        } else if (flag == u"--font") {
            request.style.FontName = *argument;
        } else if (flag == u"--size") {
            request.style.FontSizeText = *argument;
        } else if (flag == u"--dpi") {
            bool ok = false;
            const double dpi = argument->toDouble(&ok);
            // The negated range test also refuses NaN, which compares false with both bounds: "0",
            // "-5" and "nan" all fail.
            if (!ok || !(dpi >= 1.0 && dpi <= 10000.0))
                return Fail(QStringLiteral("--dpi takes a resolution from 1 to 10000, not \"%1\"")
                                .arg(*argument));
            request.dotsPerInch = dpi;
        } else {
            // Only -o reaches this branch; when -o is repeated, the last path wins.
            request.outputPath = *argument;
        }
    }
    // Checked after the loop, so -o may stand anywhere among the arguments.
    if (request.outputPath.isEmpty())
        return Fail(QStringLiteral("no output file given (-o FILE)"));
    return {request, {}};
}
