// gzip streams, as console fonts are shipped, through zlib.
#pragma once

#include "formats/bitmap_font.h"

bool isGzip(const Bytes& data);

// Unpacks every member of the stream into `out`, at most `limit` bytes. On a damaged stream
// `out` holds what came out before the damage.
bool gunzip(const Bytes& data, Bytes& out, std::size_t limit, FontError& error);

Bytes gzipBytes(const Bytes& data);
