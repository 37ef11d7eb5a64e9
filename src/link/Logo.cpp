#include "link/Logo.h"

#include "core/DbFiles.h"
#include "core/Messages.h"
#include "core/RegularFile.h"
#include "link/BlockCodes.h"
#include "link/PagedTransfer.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;  // BITMAPINFOHEADER and its later, longer forms
constexpr int kPageSize = 4096;

quint32 u32(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

qint32 s32(const QByteArray& d, int at)
{
    return qFromLittleEndian<qint32>(d.constData() + at);
}

quint16 u16(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

} // namespace

quint8 LastByteMask(int n)
{
    if (n < 1 || n > 7)
        return 0;
    return quint8(0xFF << (8 - n));
}

QString LoadLogoBmp(const QString& fileName, QByteArray& bitmap, BmpInfo& info)
{
    bitmap.clear();
    info = BmpInfo();
    QFile file;
    if (!OpenRegularFile(file, fileName, OpenDatabaseIdentities(), nullptr))
        return GetMessage(MSG_FILE_NOT_FOUND);
    if (file.size() > LOGO_MAX_FILE_SIZE)
        return QStringLiteral("图片太大! ");
    // Read one byte more than allowed, in case the file grew meanwhile.
    const QByteArray data = file.read(LOGO_MAX_FILE_SIZE + 1);
    if (data.size() > LOGO_MAX_FILE_SIZE)
        return QStringLiteral("图片太大! ");
    info.FileSize = qint32(data.size());

    const QString notBitmap = GetMessage(111215);
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        return notBitmap;
    if (data.size() < kFileHeader + kInfoHeader || u32(data, 14) < quint32(kInfoHeader))
        return notBitmap;
    if (u16(data, 28) != 1)
        return GetMessage(111216);

    const qint32 width = s32(data, 18);
    const qint32 height = s32(data, 22);
    const quint32 compression = u32(data, 30);
    const quint32 dataOffset = u32(data, 10);
    info.ImageSize = s32(data, 34);
    info.Width = width;
    info.Height = height;
    // A top-down bitmap (negative height), a compressed one, or one whose
    // rows do not end exactly at the end of the file cannot be read from its
    // end; such files are refused rather than sent scrambled. A top-down one
    // is a proper bitmap, and the user is told how to save it instead.
    if (height < 0 && width > 0 && compression == 0)
        return AppMessage(MSG_BITMAP_TOP_DOWN);
    if (width <= 0 || height <= 0 || compression != 0)
        return notBitmap;
    const qint64 stride = 4 * ((qint64(width) + 31) / 32);
    const qint64 rowBytes = (qint64(width) + 7) / 8;
    const qint64 pixels = stride * qint64(height);
    if (pixels > data.size() || qint64(dataOffset) < kFileHeader + qint64(u32(data, 14))
        || qint64(dataOffset) + pixels != data.size())
        return notBitmap;
    info.Stride = qint32(stride);

    bitmap.resize(int(rowBytes * height));
    const quint8 mask = LastByteMask(width % 8);
    for (qint64 r = 0; r < height; ++r) {
        // The file's last row is the picture's top row.
        const char* in = data.constData() + data.size() - (r + 1) * stride;
        char* out = bitmap.data() + r * rowBytes;
        for (qint64 j = 0; j < rowBytes; ++j)
            out[j] = char(~quint8(in[j]));
        if (mask)
            out[rowBytes - 1] = char(quint8(out[rowBytes - 1]) & mask);
    }
    return {};
}

QString SendLogo(const QString& fileName, TransferResult* result)
{
    TransferResult local;
    TransferResult& r = result ? *result : local;
    r = TransferResult();
    QByteArray bitmap;
    BmpInfo info;
    const QString error = LoadLogoBmp(fileName, bitmap, info);
    if (!error.isEmpty()) {
        r.outcome = TransferResult::Refused;
        r.error = error;
        return error;
    }
    PagedTransferSpec spec;
    spec.baseCmd = CMD_LOGO;
    // The pages are the bitmap's own: no builder reads the firmware.
    spec.direction = TransferDirection::Send;
    spec.firstPage = 0;
    spec.lastPage = (bitmap.size() + kPageSize - 1) / kPageSize - 1;
    spec.attempts = 1;
    spec.clearEnd = false;
    spec.pageBlock = [&bitmap](int page) { return bitmap.mid(page * kPageSize, kPageSize); };
    // Unlike other blocks, a logo page is filled up with 0x00.
    spec.fill = '\0';
    r = RunPagedTransfer(spec);
    switch (r.outcome) {
    case TransferResult::Completed:
    case TransferResult::PortNotOpened:
        return {};
    case TransferResult::TimedOut:
        return GetMessage(MSG_TRANSFER_TIMEOUT);
    default:
        return r.error;
    }
}
