#include "platform/zip_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/descriptor_io.h"

namespace gambix::platform {

namespace {

// The records at the end of an archive, all little-endian:
//
//   end of central directory (22 bytes, then a comment of up to 65535):
//     0 signature "PK\5\6"     4 this disk (2)      6 disk of the directory (2)
//     8 entries on this disk (2)   10 entries in all (2)
//     12 directory size (4)    16 directory offset (4)   20 comment length (2)
//   ZIP64 locator (20 bytes, right before the end record):
//     0 signature "PK\6\7"     4 disk of the ZIP64 record (4)
//     8 offset of the ZIP64 record (8)   16 disks in all (4)
//   ZIP64 end of central directory (56 bytes and more):
//     0 signature "PK\6\6"     4 size of the rest (8) ...
//     24 entries on this disk (8)   32 entries in all (8)
//     40 directory size (8)    48 directory offset (8)
//   a directory record (46 bytes, then the name, extra field and comment):
//     0 signature "PK\1\2"     5 system that made it (1; 3 is Unix)
//     28 name length (2)       30 extra length (2)   32 comment length (2)
//     38 external attributes (4; a Unix mode in the high half)
//
// A field that does not fit the classic record holds all ones there and
// its value in the ZIP64 record.
constexpr std::size_t endRecordSize = 22;
constexpr std::size_t maxCommentSize = 0xFFFF;
constexpr std::size_t locatorSize = 20;
constexpr std::size_t zip64RecordSize = 56;
constexpr std::size_t directoryRecordSize = 46;

std::uint64_t littleEndian(const unsigned char* p, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t k = bytes; k-- > 0;) value = (value << 8) | p[k];
    return value;
}

bool hasSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

bool readAt(int fd, std::vector<unsigned char>& bytes, std::int64_t offset, int& error) {
    const Transfer t = readFullyAt(fd, bytes.data(), bytes.size(), offset);
    if (t.failure) {
        error = t.failure->error;
        return false;
    }
    if (t.bytes != bytes.size()) {
        error = EILSEQ;
        return false;
    }
    return true;
}

// The names of the FIFOs, sockets and devices among the directory's
// records, as far as the records can be read; a record that is not one
// ends the walk (libarchive finds the damage when it reads them).
std::vector<std::string> specialNames(const std::vector<unsigned char>& records) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at + directoryRecordSize <= records.size() && hasSignature(&records[at], 1, 2)) {
        const unsigned char* record = &records[at];
        const std::size_t nameSize = littleEndian(record + 28, 2);
        const std::size_t next = at + directoryRecordSize + nameSize +
                                 littleEndian(record + 30, 2) + littleEndian(record + 32, 2);
        if (next > records.size()) break;
        const auto mode = static_cast<unsigned>(littleEndian(record + 38, 4) >> 16);
        const unsigned kind = mode & S_IFMT;
        if (record[5] == 3 &&
            (kind == S_IFIFO || kind == S_IFSOCK || kind == S_IFCHR || kind == S_IFBLK)) {
            names.emplace_back(reinterpret_cast<const char*>(record + directoryRecordSize),
                               nameSize);
        }
        at = next;
    }
    return names;
}

bool readZipDirectoryInto(int fd, ZipDirectory& directory, int& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // Only a file can be read from its end; a pipe or a device cannot.
        error = S_ISDIR(st.st_mode) ? EISDIR : ESPIPE;
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, endRecordSize + maxCommentSize));
    std::vector<unsigned char> tail(tailSize);
    const auto tailStart = static_cast<std::int64_t>(size - tailSize);
    if (!readAt(fd, tail, tailStart, error)) return false;

    // The last signature whose comment fits in the file is the record.
    std::size_t at = tailSize >= endRecordSize ? tailSize - endRecordSize + 1 : 0;
    while (at-- > 0) {
        if (hasSignature(&tail[at], 5, 6) &&
            at + endRecordSize + littleEndian(&tail[at] + 20, 2) <= tailSize)
            break;
    }
    if (at == static_cast<std::size_t>(-1)) {
        error = EILSEQ;
        return false;
    }
    const unsigned char* record = &tail[at];
    std::uint64_t count = littleEndian(record + 10, 2);
    std::uint64_t directorySize = littleEndian(record + 12, 4);
    std::uint64_t directoryStart = littleEndian(record + 16, 4);

    // A field of all ones may defer to the ZIP64 record, when a locator
    // stands before the end record.
    const std::int64_t recordStart = tailStart + static_cast<std::int64_t>(at);
    if ((count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryStart == 0xFFFFFFFF) &&
        recordStart >= static_cast<std::int64_t>(locatorSize)) {
        std::vector<unsigned char> locator(locatorSize);
        if (!readAt(fd, locator, recordStart - static_cast<std::int64_t>(locatorSize), error))
            return false;
        if (hasSignature(locator.data(), 6, 7)) {
            const std::uint64_t zip64At = littleEndian(locator.data() + 8, 8);
            std::vector<unsigned char> zip64(zip64RecordSize);
            if (size < zip64RecordSize || zip64At > size - zip64RecordSize) {
                error = EILSEQ;
                return false;
            }
            if (!readAt(fd, zip64, static_cast<std::int64_t>(zip64At), error)) return false;
            if (!hasSignature(zip64.data(), 6, 6)) {
                error = EILSEQ;
                return false;
            }
            count = littleEndian(zip64.data() + 32, 8);
            directorySize = littleEndian(zip64.data() + 40, 8);
            directoryStart = littleEndian(zip64.data() + 48, 8);
        }
    }
    directory.announcedEntries = count;
    directory.specialNames.clear();
    if (directoryStart <= size && directorySize <= size - directoryStart) {
        std::vector<unsigned char> records(static_cast<std::size_t>(directorySize));
        if (!readAt(fd, records, static_cast<std::int64_t>(directoryStart), error)) return false;
        directory.specialNames = specialNames(records);
    }
    return true;
}

}  // namespace

Result<ZipDirectory> readZipDirectory(int fd) {
    ZipDirectory directory;
    int error = 0;
    if (!readZipDirectoryInto(fd, directory, error)) return systemFailure(error, "read", "");
    return directory;
}

}  // namespace gambix::platform
