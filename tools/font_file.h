// Reads a font file, gzip'd or plain, for the build's font tool and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The whole (decompressed) contents of the file at path. On failure returns
// false and says why in error.
bool ReadFontFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace tools
