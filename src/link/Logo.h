#pragma once
#include <QByteArray>
#include <QString>

struct TransferResult;

// The receipt logo: a 1-bit Windows bitmap file turned into the register's
// bitmap (rows top to bottom, no padding, set bit = black dot) and sent in
// pages of 4096 bytes, block codes 0x1020 + page.

constexpr int LOGO_MAX_FILE_SIZE = 12288;

// What the reader found in the file.
struct BmpInfo {
    qint32 FileSize = 0;
    qint32 ImageSize = 0;  // the header's own figure, not used further
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 Stride = 0;  // bytes per row in the file
};

// Reads and converts the file into `bitmap`; empty text on success, else
// the text to show. A file is read only when every size and offset in its
// header fits the file.
QString LoadLogoBmp(const QString& fileName, QByteArray& bitmap, BmpInfo& info);
// Converts the file and sends its pages through the paged run (which opens
// and closes the port), one attempt a page; empty text when every page was
// acknowledged, else the text to show. Stops at the first page that is
// refused or not answered. `result` tells a port that did not open (already
// reported: the text is empty then too) or a run already under way.
QString SendLogo(const QString& fileName, TransferResult* result = nullptr);
// The byte whose leftmost n bits are set (n 1 to 7), else 0.
quint8 LastByteMask(int n);
