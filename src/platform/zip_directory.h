// What the central directory of a ZIP archive says about its entries, read
// straight from the file: how many its end record announces, and which are
// FIFOs, sockets or devices. The entries themselves are read by libarchive;
// the count is what tells a central directory read whole from one that is
// damaged, cut short or missing, and the kinds are the ones libarchive
// hands on as plain files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace gambix::platform {

struct ZipDirectory {
    std::uint64_t announcedEntries = 0;
    // The stored names of the entries whose Unix mode makes them a FIFO, a
    // socket or a device.
    std::vector<std::string> specialNames;
};

// Reads the end record of the archive open on fd (a file that can be read
// at any offset), the ZIP64 one when the classic record defers to it, and
// the records of the directory it points to, as far as they can be read.
// A failure (no path: the file is known by its descriptor) when the file
// cannot be read (the system's error; ESPIPE for a pipe or a device) or
// holds no end record (EILSEQ).
Result<ZipDirectory> readZipDirectory(int fd);

}  // namespace gambix::platform
