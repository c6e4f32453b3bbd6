/*
 * Converts between bytes and text by packing three bytes into a 24-bit number and cutting it into
 * four 6-bit values, or the reverse. Padding stands for the bytes missing from the last group.
 */
#include "base64.h"

namespace tarnwick_tool {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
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
    // Only the final group may be padded; an '=' anywhere else reaches ValueOf, whose -1 fails the
    // decode. "TQ==" has pad 2: T and Q are 19 and 16, n becomes 19 << 18 | 16 << 12, and only its
    // top byte, 77 ('M'), is kept.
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

}  // namespace tarnwick_tool
