// Prints the state of a Linux virtual console that a program must leave as
// it found it: the keyboard mode, the text or graphics mode, the colour
// palette and the font with its Unicode map (as checksums), one line.
//
//   zavro-console-state /dev/ttyN
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint32_t Fnv(const void* data, size_t size) {
  uint32_t h = 2166136261u;
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zavro-console-state /dev/ttyN\n");
    return 2;
  }
  int fd = open(argv[1], O_RDWR | O_NOCTTY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  long kbMode = -1, kdMode = -1;
  int mode = 0;
  if (ioctl(fd, KDGKBMODE, &mode) == 0) kbMode = mode;
  if (ioctl(fd, KDGETMODE, &mode) == 0) kdMode = mode;
  unsigned char cmap[48] = {};
  bool haveCmap = ioctl(fd, GIO_CMAP, cmap) == 0;

  std::vector<unsigned char> glyphs(512 * 32 * 4);
  console_font_op op{};
  op.op = KD_FONT_OP_GET;
  op.width = 32;
  op.height = 32;
  op.charcount = 512;
  op.data = glyphs.data();
  bool haveFont = ioctl(fd, KDFONTOP, &op) == 0;

  std::vector<unipair> pairs(65535);
  unimapdesc desc{static_cast<unsigned short>(pairs.size()), pairs.data()};
  bool haveMap = ioctl(fd, GIO_UNIMAP, &desc) == 0;

  std::printf("kbmode=%ld kdmode=%ld palette=", kbMode, kdMode);
  if (haveCmap) {
    for (unsigned char c : cmap) std::printf("%02x", c);
  } else {
    std::printf("none");
  }
  std::printf(" font=%ux%ux%u:%08x", op.width, op.height, op.charcount,
              haveFont ? Fnv(glyphs.data(), glyphs.size()) : 0u);
  std::printf(" unimap=%u:%08x\n", haveMap ? desc.entry_ct : 0u,
              haveMap ? Fnv(pairs.data(), desc.entry_ct * sizeof(unipair)) : 0u);
  close(fd);
  return haveCmap && haveFont && haveMap ? 0 : 1;
}
