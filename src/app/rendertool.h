#pragma once

#include <QStringList>
#include <QTextStream>

// quillo-render without its process: renders as the arguments ask and returns
// the exit status (0 written, 1 failed to render or write, 2 bad arguments).
int RunRenderTool(const QStringList& arguments, QTextStream& out, QTextStream& err);
