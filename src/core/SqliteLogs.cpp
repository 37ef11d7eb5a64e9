#include "core/SqliteLogs.h"

#include "core/RegularFile.h"

#include <QByteArray>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr quint32 kWalMagic = 0x377f0682;
constexpr int kWalHeader = 32;
constexpr int kJournalHeader = 28;

quint32 bigEndian(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 littleEndian(const unsigned char* p)
{
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}

bool readAt(int fd, unsigned char* buffer, size_t count, off_t at)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, at + off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// As SQLite checks a write-ahead log's header before it recovers any frame:
// its magic, a page size it can use and the header's own checksum.
bool validWalHeader(const unsigned char* h)
{
    const quint32 magic = bigEndian(h);
    const quint32 pageSize = bigEndian(h + 8);
    if ((magic & ~1u) != kWalMagic || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const bool bigEndianSums = magic & 1;
    quint32 s1 = 0, s2 = 0;
    for (int i = 0; i < 24; i += 8) {
        s1 += (bigEndianSums ? bigEndian(h + i) : littleEndian(h + i)) + s2;
        s2 += (bigEndianSums ? bigEndian(h + i + 4) : littleEndian(h + i + 4)) + s1;
    }
    return s1 == bigEndian(h + 24) && s2 == bigEndian(h + 28);
}

} // namespace

LogHeader ReadLogHeader(const QString& path, bool wal, const FileIdentities& openDatabase)
{
    LogHeader log;
    log.played = true;
    const int fd = OpenRegularDescriptor(path, openDatabase);
    if (fd < 0)
        return log;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        unsigned char head[kWalHeader] = {};
        const off_t size = st.st_size;
        if (wal) {
            log.read = true;
            log.played = size >= kWalHeader && readAt(fd, head, kWalHeader, 0) && validWalHeader(head);
        } else if (size == 0) {
            log.read = true;
            log.played = false;
        } else if (readAt(fd, head, 1, 0)) {
            log.read = true;
            log.played = head[0] != 0;
            if (log.played && size >= kJournalHeader && readAt(fd, head, kJournalHeader, 0) &&
                std::memcmp(head, kJournalMagic, 8) == 0) {
                log.initialPages = bigEndian(head + 16);
                log.pageSize = bigEndian(head + 24);
            }
            // A super-journal's record ends the journal with the magic; no
            // other record or header of a journal does.
            unsigned char tail[8];
            if (log.played && size >= 8)
                log.namesSuperJournal = !readAt(fd, tail, 8, size - 8) || std::memcmp(tail, kJournalMagic, 8) == 0;
        }
    }
    ::close(fd);
    return log;
}

bool ClaimsMorePagesThanItHolds(const LogHeader& journal, qint64 fileSize, qint64 journalSize)
{
    const qint64 page = journal.pageSize;
    // Without a usable header SQLite plays nothing and keeps the file's size.
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0)
        return false;
    // A record is the page, its number and its checksum.
    const qint64 records = journalSize / (page + 8);
    const qint64 filePages = (fileSize + page - 1) / page;
    return qint64(journal.initialPages) > filePages + records;
}
