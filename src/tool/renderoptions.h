#pragma once

#include "render/advancedsettings.h"
#include "render/textstyle.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// What quillo-render's command line asks for, before any file is read: the
// command line is parsed before the toolkit exists, which would otherwise
// take options such as --style and -reverse for its own.
struct RenderCommand {
    std::optional<QString> text; // --text, its line breaks as CR LF
    QString textFile;
    QString styleFile;
    std::optional<QString> fontName;
    std::optional<QString> sizeText;
    std::array<bool, 8> toggles{};
    std::array<std::optional<ColorRef>, 5> colors;
    double dotsPerInch = 96.0;
    AdvancedSettings settings; // --tcy, --outline-width, --outline2-*, --shadow-blur, --scale
    QString outputPath;
    bool transparent = false; // --transparent: PNG with a transparent background
    int exportType = 0;       // by the output file's extension
    QString batchFile;        // --batch: one image a line; "-" is standard input
    int jobs = 0;             // --jobs: threads that draw a batch; 0 for one a core
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedArguments {
    std::optional<RenderCommand> command;
    QString error; // set when command is empty
};

// Reads the arguments after the program's name; reads no file.
ParsedArguments ParseRenderArguments(const QStringList& arguments);

// The files a command names, read before the toolkit starts. Each is read up
// to its limit; a larger text file is refused rather than read in part.
struct RenderInputs {
    std::optional<QByteArray> styleFile;
    std::optional<QString> text; // from --text-file, its line breaks as CR LF
};
inline constexpr qint64 MaxTextFileBytes = 16 * 1024 * 1024;
std::optional<RenderInputs> ReadRenderInputs(const RenderCommand& command, QString& error);

// The style to draw: the window's first-start values, the style file over
// them (its font chosen among the families as the window chooses it), and the
// options over that. The families are listed only for a style file that
// names a font the options do not, and the default font is resolved only
// when neither names one.
TextStyle StyleOf(const RenderCommand& command, const RenderInputs& inputs,
                  const std::function<QString()>& defaultFont,
                  const std::function<QStringList()>& families);

// The export type that a file's extension asks for (.png, .jpg, .jpeg or
// .bmp in any case), the transparent PNG when transparent is set; or 0 with
// the reason in problem.
int OutputTypeOf(const QString& path, bool transparent, QString& problem);

// A text's line breaks as CR LF, whichever it came with.
QString WithCrLf(QString text);

QString RenderUsage();
