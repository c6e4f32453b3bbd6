// Base64 (RFC 4648, standard alphabet, '=' padding) and the data URIs
// (RFC 2397) that glTF buffers and images are embedded as.
#ifndef TARNWICK_INTERCHANGE_BASE64_H_
#define TARNWICK_INTERCHANGE_BASE64_H_

#include <cstddef>
#include <string>

namespace tarnwick_interchange {

std::string EncodeBase64(const unsigned char* data, std::size_t size);
// False for a character outside the alphabet, a bad length or misplaced
// padding; `out` is then unspecified.
bool DecodeBase64(const std::string& text, std::string* out);

// True when `uri` starts with the scheme "data:" (in any case).
bool IsDataUri(const std::string& uri);
// The bytes of a data URI: base64 when its media type part ends in
// ";base64", else percent-decoded text. False with `error` set when there
// is no comma or the base64 is broken.
bool DecodeDataUri(const std::string& uri, std::string* bytes, std::string* error);
// "data:application/octet-stream;base64,..." for `bytes`.
std::string MakeDataUri(const std::string& bytes,
                        const std::string& mediaType = "application/octet-stream");

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_BASE64_H_
