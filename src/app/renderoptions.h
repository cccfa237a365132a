#pragma once

#include "render/textstyle.h"

#include <QStringList>
#include <optional>

// What quillo-render was asked to do.
struct RenderRequest {
    TextStyle style;
    QString outputPath;
    double dotsPerInch = 96.0;
    bool showHelp = false;
};

struct ParsedArguments {
    std::optional<RenderRequest> request;
    QString error; // set when request is empty
};

// Reads the arguments after the program's name. The style starts from the
// window's first-start values, with the given default font.
ParsedArguments ParseRenderArguments(const QStringList& arguments, const QString& defaultFont);

QString RenderUsage();
