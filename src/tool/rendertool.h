#pragma once

#include "tool/renderoptions.h"

#include <QTextStream>

class TextImageRenderer;

// A rendered image encoded as its type asks, with its report line: the size
// in pixels and millimetres.
struct RenderedFile {
    QByteArray bytes;
    QString report;
};

// The style a parsed command draws, with the window's first font as default.
TextStyle CommandStyle(const RenderCommand& command, const RenderInputs& inputs);

// Renders a style and encodes it, or gives nothing with the reason in error.
std::optional<RenderedFile> RenderFile(TextImageRenderer& renderer, const TextStyle& style,
                                       const AdvancedSettings& settings, int type, QString& error);

// A file's name as it is shown on a terminal: its control characters
// escaped (\x1b, \u009b), so that a name from a list cannot move the cursor,
// recolour the terminal or hide itself.
QString ShownName(const QString& path);

// The message of a file that could not be written.
QString CannotWriteText(const QString& path, const QString& reason);

// Renders and writes the image a parsed command asks for, once the toolkit
// runs; returns the exit status (0 written, 1 not rendered or not written).
int RunRenderTool(const RenderCommand& command, const RenderInputs& inputs, QTextStream& out,
                  QTextStream& err);
