/*
 * Keeps one opener for each name: registering a name again replaces its opener, and an unknown
 * name gives an empty function.
 */
#include "platform/WindowRegistry.h"

#include <QHash>

namespace WindowRegistry {
namespace {
QHash<QString, Opener>& openers()
{
    static QHash<QString, Opener> map;
    return map;
}
} // namespace

void Register(const QString& name, Opener opener)
{
    openers().insert(name, std::move(opener));
}

Opener Find(const QString& name)
{
    return openers().value(name);
}

void Clear()
{
    openers().clear();
}

} // namespace WindowRegistry
