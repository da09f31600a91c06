// gzip streams, as console fonts are shipped, through zlib.
#pragma once

#include "formats/bitmap_font.h"

bool isGzip(ByteView data);

// A gzip stream unpacked a piece at a time, so that a reader can stop before the rest comes
// out: every member one after another, and zero bytes after the last one (as tapes and some
// archivers pad a file) taken for the end, as gzip takes them.
class GzipReader {
  public:
    explicit GzipReader(ByteView data);
    ~GzipReader();
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    // Appends up to `most` more unpacked bytes to out; false when none came, at the end of
    // the stream or at damage (failed(), with the reason in error()).
    bool read(Bytes& out, std::size_t most);
    bool failed() const { return broken; }
    const FontError& error() const { return why; }
    std::size_t unpacked() const { return total; }
    std::size_t consumed() const; // bytes of the stream read so far

  private:
    bool damaged(const char* what);
    ByteView data;
    struct Stream;
    Stream* z;
    bool ended = false, broken = false;
    std::size_t total = 0;
    FontError why;
};

// The error for a stream that unpacks to more than `limit` bytes.
FontError unpacksTooLarge(const GzipReader& z, std::size_t limit);

// The whole stream unpacked, when it is whole and no more than `limit` bytes.
bool gunzip(const Bytes& data, std::size_t limit, Bytes& out, FontError& error);

Bytes gzipBytes(const Bytes& data);
