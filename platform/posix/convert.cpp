// Text conversions through glibc's iconv. Descriptors are opened once per
// thread and direction and kept for the thread's life.
#include <errno.h>
#include <iconv.h>

#include <cstring>

#include "platform/platform.h"

namespace TarnwickLib {
namespace platform {

namespace {

constexpr int kEncodings = 4;
constexpr std::size_t kPieceBytes = 256;  // a multiple of every unit size
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

const char* CharsetName(Encoding e, bool utf8Ansi) {
  switch (e) {
    case Encoding::kAnsi:
      return utf8Ansi ? "UTF-8" : "CP936";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kWide:
      // wchar_t is UTF-32 in the machine's byte order. Named explicitly (not
      // "WCHAR_T"), so values beyond U+10FFFF count as invalid both ways.
      return sizeof(wchar_t) == 2 ? (kLittleEndian ? "UTF-16LE" : "UTF-16BE")
                                  : (kLittleEndian ? "UTF-32LE" : "UTF-32BE");
    case Encoding::kUtf16LE:
      return "UTF-16LE";
  }
  return "UTF-8";
}

std::size_t UnitSize(Encoding e) {
  switch (e) {
    case Encoding::kWide:
      return sizeof(wchar_t);
    case Encoding::kUtf16LE:
      return 2;
    default:
      return 1;
  }
}

class DescriptorCache {
 public:
  DescriptorCache() {
    for (auto& row : cd_)
      for (auto& col : row)
        for (auto& cd : col) cd = reinterpret_cast<iconv_t>(-1);
  }
  ~DescriptorCache();
  DescriptorCache(const DescriptorCache&) = delete;
  DescriptorCache& operator=(const DescriptorCache&) = delete;

  iconv_t Get(Encoding from, Encoding to) {
    const bool utf8 = AnsiCodePage() == kCodePageUtf8;
    iconv_t& cd = cd_[static_cast<int>(from)][static_cast<int>(to)][utf8 ? 1 : 0];
    if (cd == reinterpret_cast<iconv_t>(-1))
      cd = iconv_open(CharsetName(to, utf8), CharsetName(from, utf8));
    return cd;
  }

 private:
  iconv_t cd_[kEncodings][kEncodings][2];
};

thread_local DescriptorCache t_cache;
// Trivially destructible, so it can still be read after t_cache is gone.
thread_local bool t_cacheGone = false;

DescriptorCache::~DescriptorCache() {
  for (auto& row : cd_)
    for (auto& col : row)
      for (auto& cd : col)
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  t_cacheGone = true;
}

// A descriptor for one call, for destructors that run after this thread's
// cache (a later thread-local, or a static at exit).
struct OneOffDescriptor {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  ~OneOffDescriptor() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Where converted bytes go: the caller's buffer while it has room, then only
// counted.
class Sink {
 public:
  Sink(void* out, std::size_t outBytes)
      : out_(static_cast<char*>(out)), left_(out ? outBytes : 0) {}
  std::size_t total() const { return total_; }

  // Runs iconv on [*in, *in + *inLeft) until it stops with an error other
  // than a full output; returns that errno (0 when all input is consumed).
  int Run(iconv_t cd, char** in, std::size_t* inLeft) {
    for (;;) {
      char scratch[256];
      const bool direct = !full_ && left_ > 0;
      char* dst = direct ? out_ : scratch;
      std::size_t room = direct ? left_ : sizeof scratch;
      const std::size_t before = room;
      const std::size_t r = iconv(cd, in, inLeft, &dst, &room);
      const std::size_t produced = before - room;
      total_ += produced;
      if (direct) {
        out_ += produced;
        left_ = room;
      }
      if (r != static_cast<std::size_t>(-1)) return 0;
      if (errno != E2BIG) return errno;
      if (direct) full_ = true;  // the rest is only counted
    }
  }

  void Put(const char* bytes, std::size_t n) {
    if (!full_ && left_ >= n) {
      std::memcpy(out_, bytes, n);
      out_ += n;
      left_ -= n;
    } else {
      full_ = true;
    }
    total_ += n;
  }

 private:
  char* out_;
  std::size_t left_;
  std::size_t total_ = 0;
  bool full_ = false;
};

// The replacement for a character that cannot be converted, in the target
// encoding: '?' for 8-bit ANSI text, U+FFFD for Unicode targets.
void PutReplacement(Sink& sink, Encoding to) {
  static const wchar_t kWideFffd = 0xFFFD;
  switch (to) {
    case Encoding::kAnsi:
      sink.Put("?", 1);
      break;
    case Encoding::kUtf8:
      sink.Put("\xEF\xBF\xBD", 3);
      break;
    case Encoding::kWide:
      sink.Put(reinterpret_cast<const char*>(&kWideFffd), sizeof kWideFffd);
      break;
    case Encoding::kUtf16LE:
      sink.Put("\xFD\xFF", 2);
      break;
  }
}

// How many input bytes one bad character takes: one unit, or a whole
// surrogate pair of UTF-16.
std::size_t SkipLength(Encoding from, const char* in, std::size_t inLeft) {
  const std::size_t unit = UnitSize(from);
  if (inLeft < unit) return inLeft;
  if (from == Encoding::kUtf16LE && inLeft >= 4) {
    const unsigned hi =
        static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
    const unsigned lo =
        static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8);
    if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000) return 4;
  }
  return unit;
}

}  // namespace

std::size_t Convert(Encoding from, Encoding to, const void* in, std::size_t inBytes, void* out,
                    std::size_t outBytes) {
  OneOffDescriptor oneOff;
  iconv_t cd;
  if (t_cacheGone) {
    const bool utf8 = AnsiCodePage() == kCodePageUtf8;
    cd = oneOff.cd = iconv_open(CharsetName(to, utf8), CharsetName(from, utf8));
  } else {
    cd = t_cache.Get(from, to);
  }
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state
  Sink sink(out, outBytes);
  char* src = const_cast<char*>(static_cast<const char*>(in));
  std::size_t left = inBytes;
  while (left > 0) {
    // iconv is fed bounded pieces: after a bad character a multi-step
    // conversion works out how much input it consumed by going over its
    // input again, so one long call would cost time in proportion to the
    // text for every bad character.
    std::size_t pieceLeft = left < kPieceBytes ? left : kPieceBytes;
    const std::size_t piece = pieceLeft;
    const int err = sink.Run(cd, &src, &pieceLeft);
    left -= piece - pieceLeft;
    if (err == 0) continue;
    // A character cut by the end of the piece: the next piece starts at it.
    if (err == EINVAL && left > pieceLeft) continue;
    if (err != EILSEQ && err != EINVAL) return 0;
    PutReplacement(sink, to);
    const std::size_t skip = SkipLength(from, src, left);
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift sequence (none of our encodings has one, but be exact).
  char* end = nullptr;
  std::size_t zero = 0;
  iconv(cd, nullptr, nullptr, &end, &zero);
  return sink.total();
}

}  // namespace platform
}  // namespace TarnwickLib
