// The package stream over a file made of the input bytes. The stream drives
// itself: each step reads one byte with ReadValue9 and lets it choose the next
// read (a typed value of 1, 4 or 8 bytes, a string, a raw block whose size
// comes from the file, a rewind or a length query), until a read fails.
//
// Every value read is written again through the matching write into a second
// package file; the bytes written must be exactly the bytes the reads
// consumed. A string takes part in that comparison when it is in its own
// canonical form (flag 0, ASCII text, one NUL at the end), which is the form
// WriteString writes. A failed read must leave its variable unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "check.h"
#include "tarnwick/package.h"

using TarnwickLib::CString;
using TarnwickLib::IPackageReadWrite;

namespace {

typedef std::vector<unsigned char> Bytes;

std::string g_inPath, g_outPath;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  CHECK(f != nullptr);
  CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
  CHECK(std::fclose(f) == 0);
}

bool CanonicalString(const Bytes& raw) {
  // raw: flag, n (4 bytes), n bytes.
  if (raw.size() < 6 || raw[0] != 0 || raw.back() != 0) return false;
  for (std::size_t k = 5; k + 1 < raw.size(); ++k) {
    if (raw[k] == 0 || raw[k] >= 0x80) return false;
  }
  return true;
}

class Replay {
 public:
  Replay(IPackageReadWrite* in, IPackageReadWrite* out, const std::uint8_t* data, std::size_t size)
      : in_(in), out_(out), data_(data), size_(size) {}

  void Run() {
    int rewinds = 0;
    for (int steps = 0; steps < 4096; ++steps) {
      char op;
      if (!Typed(&IPackageReadWrite::ReadValue9, &IPackageReadWrite::WriteValue9, &op, 1)) break;
      if (!Step(static_cast<unsigned char>(op) % 14, &rewinds)) break;
    }
    CHECK(out_->GetLength() == expected_.size());
  }

  const Bytes& Expected() const { return expected_; }

 private:
  // The bytes of the input file from the current position, as read so far.
  void Consumed(std::size_t n) {
    CHECK(pos_ + n <= size_);
    expected_.insert(expected_.end(), data_ + pos_, data_ + pos_ + n);
    pos_ += n;
  }

  template <class T, class W>
  bool Typed(bool (IPackageReadWrite::*read)(T*), bool (IPackageReadWrite::*write)(W), T* v,
             std::size_t width) {
    T before;
    std::memset(&before, 0x5A, sizeof before);
    *v = before;
    if (!(in_->*read)(v)) {
      CHECK(std::memcmp(&before, v, sizeof before) == 0);
      CHECK(size_ - pos_ < width);
      pos_ = size_;
      return false;
    }
    Consumed(width);
    CHECK((out_->*write)(static_cast<W>(*v)));
    return true;
  }

  bool Step(int op, int* rewinds) {
    int i32;
    unsigned int u32;
    float f;
    double d;
    long long i64;
    unsigned char u8;
    char c;
    switch (op) {
      case 0:
        return Typed(&IPackageReadWrite::ReadValue1, &IPackageReadWrite::WriteValue1, &i32, 4);
      case 1:  // the 1-byte read of the second pair, written back as one byte
        return Typed(&IPackageReadWrite::ReadValue2, &IPackageReadWrite::WriteValue9, &u8, 1);
      case 2:
        return Typed(&IPackageReadWrite::ReadValue3, &IPackageReadWrite::WriteValue3, &f, 4);
      case 3:
        return Typed(&IPackageReadWrite::ReadValue4, &IPackageReadWrite::WriteValue4, &d, 8);
      case 4:
        return Typed(&IPackageReadWrite::ReadValue5, &IPackageReadWrite::WriteValue5, &i32, 4);
      case 5:
        return Typed(&IPackageReadWrite::ReadValue7, &IPackageReadWrite::WriteValue7, &u32, 4);
      case 6:
        return Typed(&IPackageReadWrite::ReadValue8, &IPackageReadWrite::WriteValue8, &i64, 8);
      case 7:
        return Typed(&IPackageReadWrite::ReadValue9, &IPackageReadWrite::WriteValue9, &c, 1);
      case 8:
        return Typed(&IPackageReadWrite::ReadValue10, &IPackageReadWrite::WriteValue10, &i32, 4);
      case 9:
      case 10:
        return String();
      case 11:
        return Block();
      case 12: {
        CHECK(in_->GetLength() == size_);
        return true;
      }
      default:
        // A rewind starts the replay over; a few are enough to reach states
        // that only a second pass shows.
        if (++*rewinds > 3) return false;
        CHECK(in_->SeekToBegin() == 0);
        pos_ = 0;
        return true;
    }
  }

  bool String() {
    const CString sentinel("unchanged");
    CString text = sentinel;
    const std::size_t start = pos_;
    if (!in_->ReadString(text)) {
      CHECK(text == sentinel);
      return false;  // the position after a failed string is not modelled
    }
    CHECK(size_ - start >= 6);
    std::uint32_t n = 0;
    std::memcpy(&n, data_ + start + 1, 4);
    CHECK(n >= 1 && n <= size_ - start - 5);
    const Bytes raw(data_ + start, data_ + start + 5 + n);
    pos_ = start + 5 + n;
    // The 8-bit text is the bytes before the first NUL (all n of them when
    // the terminator is missing); wide text converts to a few bytes a unit.
    if (raw[0] == 0) {
      CHECK(text.GetLength() <= static_cast<int>(n));
    } else {
      CHECK(text.GetLength() <= 4 * static_cast<int>(n));
    }
    if (!CanonicalString(raw)) {
      // Not replayed: neither side of the comparison gets it.
      return true;
    }
    CHECK(text.GetLength() == static_cast<int>(n) - 1);
    expected_.insert(expected_.end(), raw.begin(), raw.end());
    CHECK(out_->WriteString(text));
    return true;
  }

  // A raw block whose size is the next 4-byte value of the file.
  bool Block() {
    int size;
    if (!Typed(&IPackageReadWrite::ReadValue1, &IPackageReadWrite::WriteValue1, &size, 4))
      return false;
    const std::size_t left = size_ - pos_;
    if (size < 0) {
      char dummy;
      CHECK(!in_->ReadData(&dummy, size));
      return true;
    }
    // Sizes beyond the file read what is there and report false.
    const std::size_t want =
        static_cast<std::size_t>(size) < left + 16 ? static_cast<std::size_t>(size) : left + 16;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[want + 1]);
    const bool ok = in_->ReadData(buffer.get(), static_cast<int>(want));
    CHECK(ok == (want <= left));
    if (!ok) {
      CHECK(std::memcmp(buffer.get(), data_ + pos_, left) == 0);
      pos_ = size_;
      return false;
    }
    CHECK(want == 0 || std::memcmp(buffer.get(), data_ + pos_, want) == 0);
    Consumed(want);
    CHECK(out_->WriteData(buffer.get(), static_cast<int>(want)));
    return true;
  }

  IPackageReadWrite* in_;
  IPackageReadWrite* out_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  Bytes expected_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A name of this process's own (fuzzing jobs run side by side), in
  // memory-backed files where the system has them and lets us write: every
  // input is written and read back twice.
  std::random_device random;
  const std::string name =
      "tarnwick-fuzz-package-" + std::to_string(random()) + std::to_string(random());
  std::error_code error;
  for (const std::filesystem::path& dir :
       {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path(error)}) {
    const std::string stem = (dir / name).string();
    if (std::ofstream(stem + "-in.bin", std::ios::binary)) {
      g_inPath = stem + "-in.bin";
      g_outPath = stem + "-out.bin";
      return 0;
    }
  }
  std::fprintf(stderr, "no writable folder for the package files\n");
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteFile(g_inPath, data, size);
  TarnwickLib::ITarnwick* tools = TarnwickLib::_Tarnwick(nullptr);
  std::unique_ptr<IPackageReadWrite> in(tools->Open(g_inPath.c_str(), false));
  std::unique_ptr<IPackageReadWrite> out(tools->Open(g_outPath.c_str(), true));
  CHECK(in && out);
  CHECK(in->GetLength() == size);
  Replay replay(in.get(), out.get(), data, size);
  replay.Run();
  CHECK(tools->Close(out.get()));
  CHECK(tools->Close(in.get()));
  CHECK(ReadFile(g_outPath) == replay.Expected());
  std::error_code error;
  std::filesystem::remove(g_inPath, error);
  std::filesystem::remove(g_outPath, error);
  return 0;
}
