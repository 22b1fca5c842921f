// Writes a small sample image for the demo: a header with junk in its
// reserved bytes, 2 PRG pages, 1 CHR page and a short footer.

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> image = {'N', 'E', 'S', 0x1A, 2, 1, 0x11, 0x0E,
                                      'J', 'U', 'N', 'K', 0, 0, 0, 0};
  for (int i = 0; i < 2 * 16384; ++i) image.push_back(static_cast<unsigned char>(i * 7));
  for (int i = 0; i < 8192; ++i) image.push_back(static_cast<unsigned char>(i >> 5));
  for (const char* footer = "Dumped by the Quarvo demo"; *footer; ++footer) image.push_back(*footer);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
