// Reads a package file with the library's stream and prints one line per
// value: package_dump FILE CODE..., where CODE is a typed read (1 2 3 4 5 7 8
// 9 10), s (a string, printed as "s:" and its bytes in hex) or dN (a raw
// block of N bytes, as hex). A read that fails prints "fail" and ends the run
// with status 1. The Python tests check with it that files written from
// Python read in C++; like the Python module it runs in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarnwick/package.h"

namespace {

using TarnwickLib::IPackageReadWrite;

std::string Hex(const char* bytes, std::size_t size) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
    out += two;
  }
  return out;
}

bool ReadOne(IPackageReadWrite* s, const std::string& code) {
  if (code == "s") {
    TarnwickLib::CString text;
    if (!s->ReadString(text)) return false;
    std::printf("s:%s\n", Hex(text, static_cast<std::size_t>(text.GetLength())).c_str());
    return true;
  }
  if (code[0] == 'd') {
    std::vector<char> block(static_cast<std::size_t>(std::atoi(code.c_str() + 1)));
    if (!s->ReadData(block.data(), static_cast<int>(block.size()))) return false;
    std::printf("%s\n", Hex(block.data(), block.size()).c_str());
    return true;
  }
  int i = 0;
  unsigned char byte = 0;
  float f = 0;
  double d = 0;
  unsigned int u = 0;
  long long ll = 0;
  char c = 0;
  switch (std::atoi(code.c_str())) {
    case 1:
      return s->ReadValue1(&i) && std::printf("%d\n", i) > 0;
    case 2:
      return s->ReadValue2(&byte) && std::printf("%u\n", byte) > 0;
    case 3:
      return s->ReadValue3(&f) && std::printf("%.9g\n", f) > 0;
    case 4:
      return s->ReadValue4(&d) && std::printf("%.17g\n", d) > 0;
    case 5:
      return s->ReadValue5(&i) && std::printf("%d\n", i) > 0;
    case 7:
      return s->ReadValue7(&u) && std::printf("%u\n", u) > 0;
    case 8:
      return s->ReadValue8(&ll) && std::printf("%lld\n", ll) > 0;
    case 9:
      return s->ReadValue9(&c) && std::printf("%d\n", static_cast<signed char>(c)) > 0;
    case 10:
      return s->ReadValue10(&i) && std::printf("%d\n", i) > 0;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  TarnwickLib::SetAnsiCodePage(65001);
  TarnwickLib::ITarnwick* tools = TarnwickLib::_Tarnwick(nullptr);
  IPackageReadWrite* stream = tools->Open(argv[1], false);
  if (stream == nullptr) return 2;
  int status = 0;
  for (int i = 2; i < argc && status == 0; ++i) {
    if (!ReadOne(stream, argv[i])) {
      std::printf("fail\n");
      status = 1;
    }
  }
  tools->Close(stream);
  delete stream;
  return status;
}
