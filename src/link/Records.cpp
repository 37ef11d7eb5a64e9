#include "link/Records.h"

// Placeholder until the data kinds are written: blocks stay empty.
QByteArray BuildBlock(int, int)
{
    return QByteArray(4096, char(0xFF));
}

QString StoreBlock(int, int, const QByteArray&)
{
    return {};
}
