// Memory that files are read into.
//
// The system copies a file's cached bytes to the program with one long
// string move, which on some processors (AMD's Zen among them) runs several
// times slower when the destination lies a few bytes past the source within
// a 4 KiB page. A plain heap block of this size starts 16 bytes into a
// page, right in that band, for every read from a page boundary of the
// file. A ReadBlock starts on a page boundary instead; readers keep the
// bytes they read at the place within a page that they have in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gambix {

inline constexpr std::size_t pageSize = 4096;

class ReadBlock {
  public:
    ReadBlock() = default;
    explicit ReadBlock(std::size_t size)
        : storage_(std::make_unique_for_overwrite<char[]>(size + pageSize)), size_(size) {
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
        data_ = storage_.get() + (pageSize - address % pageSize) % pageSize;
    }
    char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    std::unique_ptr<char[]> storage_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Where bytes read from a file offset go within a ReadBlock: at the same
// place within a page.
inline std::size_t pageOffset(std::int64_t fileOffset) {
    return static_cast<std::size_t>(fileOffset) % pageSize;
}

}  // namespace gambix
