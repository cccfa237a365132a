#pragma once

#include "app/renderoptions.h"

#include <QTextStream>

class TextImageRenderer;

// Renders a style and writes it as the type asks: its report line (the size
// in pixels and millimetres), or nothing with the reason in error.
std::optional<QString> RenderAndWrite(TextImageRenderer& renderer, const TextStyle& style,
                                      const QString& path, int type, QString& error);

// Renders and writes the image a parsed command asks for, once the toolkit
// runs; returns the exit status (0 written, 1 not rendered or not written).
int RunRenderTool(const RenderCommand& command, const RenderInputs& inputs, QTextStream& out,
                  QTextStream& err);
