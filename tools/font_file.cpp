#include "tools/font_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tools {

namespace {

// Large enough for any console font; a bigger file is not one.
constexpr size_t kMaxFontFile = 1 << 20;

}  // namespace

bool ReadFontFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
      error = std::string("cannot open: ") + std::strerror(errno);
      return false;
    }
  }
  // gzread passes a file that is not gzip'd through unchanged.
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open";
    return false;
  }
  uint8_t buf[8192];
  for (;;) {
    int n = gzread(f, buf, sizeof buf);
    if (n < 0) {
      int code = 0;
      const char* msg = gzerror(f, &code);
      error = std::string("cannot decompress: ") + (msg ? msg : "read error");
      gzclose(f);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > kMaxFontFile) {
      error = "too large for a console font";
      gzclose(f);
      return false;
    }
  }
  gzclose(f);
  return true;
}

}  // namespace tools
