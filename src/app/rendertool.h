#pragma once

#include "app/renderoptions.h"

#include <QTextStream>

// Renders and writes the image a parsed command asks for, once the toolkit
// runs; returns the exit status (0 written, 1 not rendered or not written).
int RunRenderTool(const RenderCommand& command, const RenderInputs& inputs, QTextStream& out,
                  QTextStream& err);
