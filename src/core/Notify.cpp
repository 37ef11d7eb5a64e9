/*
 * Hands each message to one process-wide handler, or prints title and text to stderr while none is
 * set.
 */
#include "core/Notify.h"

#include <cstdio>

namespace Notify {
namespace {
Handler& handler()
{
    static Handler h;
    return h;
}
} // namespace

void SetHandler(Handler h)
{
    handler() = std::move(h);
}

void Show(Icon icon, const QString& text, const QString& title)
{
    if (handler())
        handler()(icon, text, title);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

} // namespace Notify
