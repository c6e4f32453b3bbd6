// Base64 (RFC 4648, standard alphabet, '=' padding) for glTF data URIs.
#ifndef TARNWICK_TOOLS_BASE64_H_
#define TARNWICK_TOOLS_BASE64_H_

#include <string>

namespace tarnwick_tool {

std::string EncodeBase64(const unsigned char* data, std::size_t size);
// False for a character outside the alphabet, a bad length or misplaced
// padding; `out` is then unspecified.
bool DecodeBase64(const std::string& text, std::string* out);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_BASE64_H_
