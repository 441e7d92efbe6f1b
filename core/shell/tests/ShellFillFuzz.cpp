#include "shell/CommandRunner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes as a command template and a value (the first line is the value,
// the rest the template, its tokens {{v}}): reading and filling must neither
// crash nor read out of bounds, and a refusal leaves no command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString value = lineEnd < 0 ? QString() : text.left(lineEnd);
    const QString command = lineEnd < 0 ? text : text.mid(lineEnd + 1);
    const ShellFill fill = FillShellValues(command, {{QStringLiteral("{{v}}"), QStringLiteral("tembra_v"), value}});
    if (fill.refusal != ShellRefusal::None && !fill.command.isEmpty())
        std::abort();
    if (fill.refusal == ShellRefusal::None && fill.environment.size() != 1)
        std::abort();
    return 0;
}
