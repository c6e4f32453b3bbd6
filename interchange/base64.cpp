/*
 * Converts bytes to and from base64 and wraps or unwraps them as data URIs. MakeDataUri writes the
 * base64 form, while DecodeDataUri also takes percent-encoded text and chooses by how the header
 * before the first comma ends. Both base64 directions pass three bytes against four characters
 * through a 24-bit integer, and no state is kept between calls.
 */
#include "interchange/base64.h"

#include "interchange/uri.h"

namespace tarnwick_interchange {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. Any other character gives -1, '=' included, which is how DecodeBase64
// refuses padding in the wrong place.
int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64(const unsigned char* data, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    // Missing bytes stay zero bits: a lone 0x4D gives n = 0x4D0000, whose top sextets are 19 and
    // 16, so the group becomes "TQ==".
    unsigned n = static_cast<unsigned>(data[i]) << 16;
    if (i + 1 < size) n |= static_cast<unsigned>(data[i + 1]) << 8;
    if (i + 2 < size) n |= data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[n & 63] : '=';
  }
  return out;
}

bool DecodeBase64(const std::string& text, std::string* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  out->reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // Only the last group may be padded, and its padded positions count as zero bits. "TQ==" has
    // pad 2 and rebuilds n = 0x4D0000, of which just the top byte is kept.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    unsigned n = 0;
    for (int k = 0; k < 4; ++k) {
      int v = k >= 4 - pad ? 0 : ValueOf(text[i + k]);
      if (v < 0) return false;
      n = (n << 6) | static_cast<unsigned>(v);
    }
    out->push_back(static_cast<char>((n >> 16) & 0xFF));
    if (pad < 2) out->push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out->push_back(static_cast<char>(n & 0xFF));
  }
  return true;
}

bool IsDataUri(const std::string& uri) {
  static const char kScheme[] = "data:";
  if (uri.size() < 5) return false;
  for (int i = 0; i < 5; ++i) {
    char c = uri[static_cast<std::size_t>(i)];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

bool DecodeDataUri(const std::string& uri, std::string* bytes, std::string* error) {
  std::size_t comma = uri.find(',');
  if (!IsDataUri(uri) || comma == std::string::npos) {
    *error = "a data URI without ','";
    return false;
  }
  // The first five characters matched "data:", so the comma is at index 5 or later and the length
  // cannot wrap; "data:,hi" has an empty header.
  std::string header = uri.substr(5, comma - 5);
  std::string payload = uri.substr(comma + 1);
  if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0) {
    // Base64 in a URI may itself be percent-encoded ("%2B" for '+').
    if (!DecodeBase64(PercentDecode(payload), bytes)) {
      *error = "the data URI is not valid base64";
      return false;
    }
    return true;
  }
  *bytes = PercentDecode(payload);
  return true;
}

std::string MakeDataUri(const std::string& bytes, const std::string& mediaType) {
  return "data:" + mediaType + ";base64," +
         EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace tarnwick_interchange
